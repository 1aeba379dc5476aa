#pragma once
// Cash withdrawal ("sangria") or supply: reason, amount and the password of the
// person responsible, who gets three attempts.
#include "common/uStructs.h"
#include "frontend/dialogs/logic/SenhaOperador.h"
#include "frontend/dialogs/uDlgBase.h"

class QLabel;

class TFPegSng : public TDlgBase {
  public:
    explicit TFPegSng(QWidget* pai = nullptr, TIdentificador id = IdentificaPeloCadastro());

    QLabel* labTit = nullptr;     // "RETIRADA DE VALORES", or "SUPRIMENTO DE VALORES" for a supply
    QLabel* labMot = nullptr;     // "MOTIVO DA RETIRADA" unless DefineMotivo changes it
    QLineEdit* edtMot = nullptr;  // reason text, upper case, at most 30
    TEdtNum* edtVnd = nullptr;    // amount; 0 = abandoned
    QLineEdit* edtUsu = nullptr;  // password of the person responsible
    TIdOper aut;                  // the person responsible (any level)

    // The caption of the reason ("MOTIVO DO SUPRIMENTO"); the title follows it.
    void DefineMotivo(const QString& rotulo);

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void aoMostrar() override;

  private:
    void edtUsuKeyPress(QKeyEvent* e);
    void abandona();
    void descartaTeclasPendentes();
    TSenhaResponsavel senha_;
};
