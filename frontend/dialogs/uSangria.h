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

    QLabel* labMot = nullptr;   // "MOTIVO DA RETIRADA" unless the caller changes it
    QLineEdit* edtMot = nullptr;  // reason text, upper case, at most 30
    TEdtNum* edtVnd = nullptr;    // amount; 0 = abandoned
    QLineEdit* edtUsu = nullptr;  // password of the person responsible
    TIdOper aut;                  // the person responsible (any level)

protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void aoMostrar() override;

private:
    void edtUsuKeyPress(QKeyEvent* e);
    void abandona();
    void descartaTeclasPendentes();
    TSenhaResponsavel senha_;
};
