#include "frontend/dialogs/uPegDadExpXML.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TFPegDadExpXML::TFPegDadExpXML(QWidget* pai) : TDlgPeriodo(pai, true) {
    setObjectName("TFPegDadExpXML");
    auto* g = new QGridLayout(this);
    g->setContentsMargins(36, 30, 36, 30);
    g->setVerticalSpacing(14);
    g->setHorizontalSpacing(16);
    g->addWidget(Visual::Titulo("EXPORTAÇÃO DE XML", this), 0, 0, 1, 2);
    edtDti = new TEdtData(this);
    edtDti->setObjectName("edtDti");
    edtDtf = new TEdtData(this);
    edtDtf->setObjectName("edtDtf");
    g->addWidget(Visual::Rotulo("DATA INICIAL", Visual::kRotulo, this), 1, 0);
    g->addWidget(edtDti, 1, 1);
    g->addWidget(Visual::Rotulo("DATA FINAL", Visual::kRotulo, this), 2, 0);
    g->addWidget(edtDtf, 2, 1);
    simNao = new TSimNao(this);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(simNao->btnSim);
    b->addSpacing(24);
    b->addWidget(simNao->btnNao);
    b->addStretch();
    g->addLayout(b, 3, 0, 1, 2);
    connect(simNao->btnSim, &QPushButton::clicked, this, [this] { responde(true); });
    connect(simNao->btnNao, &QPushButton::clicked, this, [this] { responde(false); });
    setTabOrder(edtDti, edtDtf);
    for (QWidget* w : {static_cast<QWidget*>(edtDti), static_cast<QWidget*>(edtDtf),
                       static_cast<QWidget*>(simNao->btnSim), static_cast<QWidget*>(simNao->btnNao)})
        vigia(w);
}

bool TFPegDadExpXML::teclaEm(QObject* campo, QKeyEvent* e) {
    const int k = e->key();
    if (k == Qt::Key_Escape) {
        OK = false;
        fecha();
        return true;
    }
    if (campo == edtDtf && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
        simNao->Libera();
        return true;
    }
    if (k == Qt::Key_S || k == Qt::Key_N) {
        if (simNao->liberado) responde(k == Qt::Key_S);
        return true;
    }
    return false;
}
