#include "frontend/dialogs/uMsgQPara.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TfMessQPara::TfMessQPara(QWidget* pai) : TDlgBase(pai) {
    setObjectName("TfMessQPara");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(40, 36, 40, 36);
    lay->setSpacing(14);
    labLin1 = Visual::Rotulo("", 22, this);
    labLin2 = Visual::Rotulo("", 22, this);
    for (QLabel* l : {labLin1, labLin2}) {
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(560);
        l->setWordWrap(true);
        lay->addWidget(l);
    }
    labLin1->setObjectName("labLin1");
    labLin2->setObjectName("labLin2");
    // The cashier is never left guessing which key takes the message away.
    labTecla = Visual::Rotulo("Esc - fecha a mensagem", 12, this);
    labTecla->setObjectName("labTecla");
    labTecla->setAlignment(Qt::AlignCenter);
    labTecla->setStyleSheet("color: #505050; background: transparent;");
    lay->addWidget(labTecla);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { fecha(); });
    connect(this, &QDialog::finished, timer_, &QTimer::stop);
}

void TfMessQPara::tempo(int segundos) { timer_->start(segundos * 1000); }

bool TfMessQPara::teclaEm(QObject*, QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        fecha();
        return true;
    }
    if (EhTeclaDeLeitura(e)) {
        // A code scanned while the message is up is not taken: a beep, and the key that
        // closes the message stands out.
        aviso_.Recusada();
        labTecla->setStyleSheet("color: #FFFFFF; background: #C00000;");
        return true;
    }
    return false;
}
