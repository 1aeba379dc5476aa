#include "frontend/dialogs/uMessageSan.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

TFMessageSan::TFMessageSan(QWidget* pai) : TDlgBase(pai) {
    setObjectName("TFMessageSan");
    auto* g = new QGridLayout(this);
    g->setContentsMargins(40, 32, 40, 32);
    g->setVerticalSpacing(12);
    g->setHorizontalSpacing(16);
    labMens = Visual::Titulo("Confirmação de  Retirada de Valores", this);
    labMens->setObjectName("labMens");
    g->addWidget(labMens, 0, 0, 1, 2);
    labMot = Visual::Rotulo("", 18, this);
    labRsp = Visual::Rotulo("", 18, this);
    labDin = Visual::Rotulo("", 18, this);
    labMot->setObjectName("labMot");
    labRsp->setObjectName("labRsp");
    labDin->setObjectName("labDin");
    g->addWidget(Visual::Rotulo("Motivo :", Visual::kRotulo, this), 1, 0);
    g->addWidget(labMot, 1, 1);
    g->addWidget(Visual::Rotulo("Responsável :", Visual::kRotulo, this), 2, 0);
    g->addWidget(labRsp, 2, 1);
    g->addWidget(Visual::Rotulo("Valor em Dinheiro :", Visual::kRotulo, this), 3, 0);
    g->addWidget(labDin, 3, 1);
    auto* dica = Visual::Rotulo("S = SIM     N = NÃO", Visual::kRotulo, this);
    dica->setAlignment(Qt::AlignCenter);
    g->addWidget(dica, 4, 0, 1, 2);
    setMinimumWidth(600);
}

bool TFMessageSan::teclaEm(QObject*, QKeyEvent* e) {
    if (e->key() == Qt::Key_S || e->key() == Qt::Key_N) {
        Resultado = e->key() == Qt::Key_S ? "S" : "N";
        fecha();
        return true;
    }
    return false;
}
