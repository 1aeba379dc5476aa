#pragma once
// The value prompts: one number, opened with 0 selected. Escape answers 0;
// Enter answers the value, 0 or less becoming 0 (price, total) or 1 (quantity).
#include "common/Currency.h"
#include "frontend/dialogs/uDlgBase.h"

class QLabel;

class TDlgValor : public TDlgBase {
  public:
    TDlgValor(const QString& titulo, const QString& rotulo, int decimais, QWidget* pai);
    QLabel* labTit = nullptr;
    QLabel* labVlr = nullptr;

  protected:
    TEdtNum* campo_ = nullptr;
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void aoMostrar() override;
    // What Enter leaves in the field.
    virtual void noEnter() = 0;
};
