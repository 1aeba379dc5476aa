#pragma once
// Asks for the consumer's identity document before alcoholic drinks are sold.
#include "frontend/dialogs/uDlgBase.h"

class QLabel;

class TFMessPegDocAlcool : public TDlgBase {
  public:
    explicit TFMessPegDocAlcool(QWidget* pai = nullptr);

    QLabel* imgAlc = nullptr;
    QLineEdit* edtDoc = nullptr;  // empty when abandoned

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void aoMostrar() override;
};
