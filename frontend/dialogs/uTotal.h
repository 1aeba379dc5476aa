#pragma once
#include "frontend/dialogs/uVlrPrompt.h"

// Line total: "Capturando Total do ítem", "TOTAL :".
class TFTotal : public TDlgValor {
  public:
    explicit TFTotal(QWidget* pai = nullptr);
    TEdtNum* edtTot;
    Currency Valor() const { return edtTot->ValorCur(); }

  protected:
    void noEnter() override;
};
