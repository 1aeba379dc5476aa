#pragma once
#include "frontend/dialogs/uVlrPrompt.h"

// Unit price: "Captura Preço de Venda", "VENDA :" (callers may relabel it).
class TFPegVnd : public TDlgValor {
  public:
    explicit TFPegVnd(QWidget* pai = nullptr);
    TEdtNum* edtVnd;
    Currency Valor() const { return edtVnd->ValorCur(); }

  protected:
    void noEnter() override;
};
