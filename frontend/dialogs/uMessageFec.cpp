#include "frontend/dialogs/uMessageFec.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

TFMessageFec::TFMessageFec(QWidget* pai) : TDlgBase(pai) {
    setObjectName("TFMessageFec");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(40, 32, 40, 32);
    lay->setSpacing(12);
    labTit = Visual::Titulo("Confirmação de  Fechamento de Caixa", this);
    labLi1 = Visual::Rotulo("Confirma esta operação ", 20, this);
    labLi2 = Visual::Rotulo("para operador de caixa ?", 20, this);
    labTit->setObjectName("labTit");
    labLi1->setObjectName("labLi1");
    labLi2->setObjectName("labLi2");
    lay->addWidget(labTit);
    for (QLabel* l : {labLi1, labLi2}) {
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(520);
        lay->addWidget(l);
    }
    auto* dica = Visual::Rotulo("S = SIM     N = NÃO", Visual::kRotulo, this);
    dica->setAlignment(Qt::AlignCenter);
    lay->addWidget(dica);
}

bool TFMessageFec::teclaEm(QObject*, QKeyEvent* e) {
    if (e->key() == Qt::Key_S || e->key() == Qt::Key_N) {
        Resultado = e->key() == Qt::Key_S ? "S" : "N";
        fecha();
        return true;
    }
    return false;
}
