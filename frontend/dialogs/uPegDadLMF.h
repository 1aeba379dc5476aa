#pragma once
// Asks for the period, the kind and the output of the fiscal memory reading.
#include "common/DateTime.h"
#include "frontend/dialogs/uPegDad.h"

class QRadioButton;

class TFPegDadLMF : public TDlgPeriodo {
  public:
    explicit TFPegDadLMF(QWidget* pai = nullptr);

    QRadioButton* rdbSimpl = nullptr;
    QRadioButton* rdbCompl = nullptr;  // preselected
    QRadioButton* rdbArq = nullptr;    // preselected
    QRadioButton* rdbImp = nullptr;

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
};
