#pragma once
// Asks for one date (the fiscal file of a day), then S or N.
#include "common/DateTime.h"
#include "frontend/dialogs/uDlgBase.h"

class QPushButton;

// The SIM / NÃO pair of the date dialogs, hidden until the last field was confirmed.
class TSimNao : public QObject {
  public:
    TSimNao(QWidget* pai);
    QPushButton* btnSim;
    QPushButton* btnNao;
    bool liberado = false;
    void Trava();
    void Libera();
};

class TFPegDat : public TDlgBase {
  public:
    explicit TFPegDat(QWidget* pai = nullptr);

    bool OK = true;
    TDateTime dat = 0;

    TEdtData* edtDat = nullptr;
    TSimNao* simNao = nullptr;

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void aoMostrar() override;

  private:
    void responde(bool sim);
};

// A dialog asking for a period (first and last date) and then S or N: the
// fields, the opening (both dates today, focus on the first day) and the answer.
class TDlgPeriodo : public TDlgBase {
  public:
    using TDlgBase::TDlgBase;

    bool OK = true;
    TDateTime dti = 0;
    TDateTime dtf = 0;

    TEdtData* edtDti = nullptr;
    TEdtData* edtDtf = nullptr;
    TSimNao* simNao = nullptr;

  protected:
    void aoMostrar() override;
    void responde(bool sim);
};
