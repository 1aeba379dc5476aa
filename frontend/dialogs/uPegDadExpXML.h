#pragma once
// Asks for the first and last date of the XML export, then S or N.
#include "common/DateTime.h"
#include "frontend/dialogs/uPegDad.h"

class TFPegDadExpXML : public TDlgBase {
public:
    explicit TFPegDadExpXML(QWidget* pai = nullptr);

    bool OK = true;
    TDateTime dti = 0;
    TDateTime dtf = 0;

    TEdtData* edtDti = nullptr;
    TEdtData* edtDtf = nullptr;
    TSimNao* simNao = nullptr;

protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void aoMostrar() override;

private:
    void responde(bool sim);
};
