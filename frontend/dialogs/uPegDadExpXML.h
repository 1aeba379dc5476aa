#pragma once
// Asks for the first and last date of the XML export, then S or N.
#include "common/DateTime.h"
#include "frontend/dialogs/uPegDad.h"

class TFPegDadExpXML : public TDlgPeriodo {
  public:
    explicit TFPegDadExpXML(QWidget* pai = nullptr);

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
};
