#include "frontend/dialogs/uPegDadLMF.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

TFPegDadLMF::TFPegDadLMF(QWidget* pai) : TDlgPeriodo(pai, true) {
    setObjectName("TFPegDadLMF");
    auto* g = new QGridLayout(this);
    g->setContentsMargins(36, 30, 36, 30);
    g->setVerticalSpacing(14);
    g->setHorizontalSpacing(16);
    g->addWidget(Visual::Titulo("LEITURA DA MEMÓRIA FISCAL", this), 0, 0, 1, 2);
    edtDti = new TEdtData(this);
    edtDti->setObjectName("edtDti");
    edtDtf = new TEdtData(this);
    edtDtf->setObjectName("edtDtf");
    g->addWidget(Visual::Rotulo("DATA INICIAL", Visual::kRotulo, this), 1, 0);
    g->addWidget(edtDti, 1, 1);
    g->addWidget(Visual::Rotulo("DATA FINAL", Visual::kRotulo, this), 2, 0);
    g->addWidget(edtDtf, 2, 1);

    auto grupo = [this](const QString& titulo, QRadioButton*& a, const QString& ta, QRadioButton*& b,
                        const QString& tb) {
        auto* box = new QGroupBox(titulo, this);
        box->setFont(Visual::Fonte(Visual::kRotulo));
        box->setStyleSheet("QGroupBox { color: #000080; }");
        auto* l = new QHBoxLayout(box);
        a = new QRadioButton(ta, box);
        b = new QRadioButton(tb, box);
        for (QRadioButton* r : {a, b}) {
            r->setFont(Visual::Fonte(Visual::kRotulo, false));
            r->setStyleSheet("QRadioButton::indicator { width: 22px; height: 22px; }");
            l->addWidget(r);
        }
        auto* bg = new QButtonGroup(box);
        bg->addButton(a);
        bg->addButton(b);
        return box;
    };
    g->addWidget(grupo("TIPO DE RELATÓRIO", rdbSimpl, "Simplificado", rdbCompl, "Completo"), 3, 0, 1, 2);
    g->addWidget(grupo("GERAR EM ARQUIVO", rdbArq, "Gerar Em Arquivo", rdbImp, "Imprimir na ECF"), 4, 0, 1,
                 2);
    rdbSimpl->setObjectName("rdbSimpl");
    rdbCompl->setObjectName("rdbCompl");
    rdbArq->setObjectName("rdbArq");
    rdbImp->setObjectName("rdbImp");
    rdbCompl->setChecked(true);
    rdbArq->setChecked(true);

    simNao = new TSimNao(this);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(simNao->btnSim);
    b->addSpacing(24);
    b->addWidget(simNao->btnNao);
    b->addStretch();
    g->addLayout(b, 5, 0, 1, 2);
    connect(simNao->btnSim, &QPushButton::clicked, this, [this] { responde(true); });
    connect(simNao->btnNao, &QPushButton::clicked, this, [this] { responde(false); });
    for (QWidget* w :
         {static_cast<QWidget*>(edtDti), static_cast<QWidget*>(edtDtf), static_cast<QWidget*>(rdbSimpl),
          static_cast<QWidget*>(rdbCompl), static_cast<QWidget*>(rdbArq), static_cast<QWidget*>(rdbImp),
          static_cast<QWidget*>(simNao->btnSim), static_cast<QWidget*>(simNao->btnNao)})
        vigia(w);
}

bool TFPegDadLMF::teclaEm(QObject* campo, QKeyEvent* e) {
    const int k = e->key();
    if (k == Qt::Key_Escape) {
        OK = false;
        fecha();
        return true;
    }
    if ((campo == rdbArq || campo == rdbImp) && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
        simNao->Libera();
        return true;
    }
    if (k == Qt::Key_S || k == Qt::Key_N) {
        if (simNao->liberado) responde(k == Qt::Key_S);
        return true;
    }
    return false;
}
