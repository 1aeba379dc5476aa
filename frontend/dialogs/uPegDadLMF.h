#pragma once
// Asks for the period, the kind and the output of the fiscal memory reading.
#include "common/DateTime.h"
#include "frontend/dialogs/uPegDad.h"

class QRadioButton;

class TFPegDadLMF : public TDlgBase {
public:
    explicit TFPegDadLMF(QWidget* pai = nullptr);

    bool OK = true;
    TDateTime dti = 0;
    TDateTime dtf = 0;

    TEdtData* edtDti = nullptr;
    TEdtData* edtDtf = nullptr;
    QRadioButton* rdbSimpl = nullptr;
    QRadioButton* rdbCompl = nullptr;  // preselected
    QRadioButton* rdbArq = nullptr;    // preselected
    QRadioButton* rdbImp = nullptr;
    TSimNao* simNao = nullptr;

protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void aoMostrar() override;

private:
    void responde(bool sim);
};
