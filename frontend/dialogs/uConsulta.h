#pragma once
// Price check: a code, and the item's description, unit price and unit.
#include <functional>

#include "common/Currency.h"
#include "frontend/dialogs/logic/ConsultaPreco.h"
#include "frontend/dialogs/uDlgBase.h"

class QLabel;

class TFConsult : public TDlgBase {
  public:
    explicit TFConsult(QWidget* pai = nullptr, IConsultaItemPtr item = nullptr);

    QLineEdit* edtCod = nullptr;  // digits only
    QLabel* labDsc = nullptr;
    QLabel* labVnd = nullptr;
    QLabel* labUnd = nullptr;
    QLabel* imgLogo = nullptr;

    // The fiscal core's spoken-price setting, and who speaks: called with the
    // price of an item found when the setting is on (the speech component
    // chooses its voice folder with RegrasDialogos::PastaVoz).
    bool FalaCons = false;
    std::function<void(Currency)> aoFalar;

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void saiuDe(QObject* campo) override;
    void aoMostrar() override;

  private:
    void edtCodExit();
    IConsultaItemPtr FProduto;
};
