#pragma once
#include "frontend/dialogs/uVlrPrompt.h"

// Quantity: "QUANT.:", three places unless the caller sets others (edtQtd->DefineDecimais).
class TfQuant : public TDlgValor {
  public:
    explicit TfQuant(QWidget* pai = nullptr);
    TEdtNum* edtQtd;
    double Valor() const { return edtQtd->Valor(); }

  protected:
    void noEnter() override;
};
