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
