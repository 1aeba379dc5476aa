#include "frontend/dialogs/uPegDad.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TSimNao::TSimNao(QWidget* pai) : QObject(pai) {
    btnSim = Visual::Botao("SIM", pai);
    btnNao = Visual::Botao("NÃO", pai);
    btnSim->setObjectName("btnSim");
    btnNao->setObjectName("btnNao");
    Trava();
}

void TSimNao::Trava() {
    liberado = false;
    // Hidden but still holding their place, so the dialog does not jump.
    for (QPushButton* b : {btnSim, btnNao}) {
        QSizePolicy sp = b->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        b->setSizePolicy(sp);
        b->setVisible(false);
    }
}

void TSimNao::Libera() {
    liberado = true;
    btnSim->setVisible(true);
    btnNao->setVisible(true);
}

TFPegDat::TFPegDat(QWidget* pai) : TDlgBase(pai, true) {
    setObjectName("TFPegDat");
    auto* g = new QGridLayout(this);
    g->setContentsMargins(36, 30, 36, 30);
    g->setVerticalSpacing(14);
    g->addWidget(Visual::Titulo("GERAÇÃO ARQUIVO FISCAL", this), 0, 0, 1, 2);
    g->addWidget(Visual::Rotulo("DATA", Visual::kRotulo, this), 1, 0);
    edtDat = new TEdtData(this);
    edtDat->setObjectName("edtDat");
    g->addWidget(edtDat, 1, 1);
    simNao = new TSimNao(this);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(simNao->btnSim);
    b->addSpacing(24);
    b->addWidget(simNao->btnNao);
    b->addStretch();
    g->addLayout(b, 2, 0, 1, 2);
    connect(simNao->btnSim, &QPushButton::clicked, this, [this] { responde(true); });
    connect(simNao->btnNao, &QPushButton::clicked, this, [this] { responde(false); });
    vigia(edtDat);
    vigia(simNao->btnSim);
    vigia(simNao->btnNao);
}

void TFPegDat::aoMostrar() {
    OK = true;
    dat = Now();
    edtDat->DefineData(dat);
    simNao->Trava();
    edtDat->setFocus();
    edtDat->setSelectedSection(QDateTimeEdit::DaySection);
}

void TFPegDat::responde(bool sim) {
    OK = sim;
    dat = edtDat->Data();
    fecha();
}

bool TFPegDat::teclaEm(QObject* campo, QKeyEvent* e) {
    const int k = e->key();
    if (k == Qt::Key_Escape) {
        OK = false;
        if (campo == edtDat) dat = edtDat->Data();
        fecha();
        return true;
    }
    if (campo == edtDat && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
        simNao->Libera();
        return true;
    }
    if (k == Qt::Key_S || k == Qt::Key_N) {
        if (simNao->liberado) responde(k == Qt::Key_S);
        return true;
    }
    return false;
}

void TDlgPeriodo::aoMostrar() {
    OK = true;
    dti = dtf = Now();
    edtDti->DefineData(dti);
    edtDtf->DefineData(dtf);
    simNao->Trava();
    edtDti->setFocus();
    edtDti->setSelectedSection(QDateTimeEdit::DaySection);
}

void TDlgPeriodo::responde(bool sim) {
    OK = sim;
    dti = edtDti->Data();
    dtf = edtDtf->Data();
    fecha();
}
