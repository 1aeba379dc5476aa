#pragma once
// Operator login by password: one attempt per showing.
#include "common/uStructs.h"
#include "frontend/dialogs/logic/SenhaOperador.h"
#include "frontend/dialogs/uDlgBase.h"

class TFUsu : public TDlgBase {
  public:
    explicit TFUsu(QWidget* pai = nullptr, TIdentificador id = IdentificaPeloCadastro());

    TIdOper usu;  // empty code and name, level 0 when nobody was identified
    QLineEdit* edtUsu = nullptr;

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void aoMostrar() override;

  private:
    void edtUsuKeyPress(QKeyEvent* e, bool& tratada);
    TIdentificador id_;
};
