#pragma once
// Chooses the sales person of the sale.
#include <string>
#include <vector>

#include "common/uStructs.h"
#include "frontend/dialogs/uDlgBase.h"

class TFTrcVen : public TDlgBase {
  public:
    explicit TFTrcVen(QWidget* pai = nullptr);

    std::string cod;  // empty when none was chosen
    std::string nom;

    QTableWidget* grdVen = nullptr;

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void aoMostrar() override;

  private:
    std::vector<TIdOper> vendedores_;
};
