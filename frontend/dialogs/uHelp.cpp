#include "frontend/dialogs/uHelp.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TFHelp::TFHelp(QWidget* pai) : TDlgBase(pai) {
    setObjectName("TFHelp");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(36, 28, 36, 28);
    lay->setSpacing(6);
    lay->addWidget(Visual::Titulo("AJUDA", this));
    QLabel** linhas[] = {&labF1, &labF2, &labF3, &labF4,  &labF5,  &labF6,  &labF7,
                         &labF8, &labF9, &labF0, &labF11, &labF12, &labAF12};
    const char* nomes[] = {"labF1", "labF2", "labF3", "labF4",  "labF5",  "labF6",  "labF7",
                           "labF8", "labF9", "labF0", "labF11", "labF12", "labAF12"};
    for (int i = 0; i < 13; ++i) {
        *linhas[i] = Visual::Rotulo("", 15, this);
        (*linhas[i])->setObjectName(nomes[i]);
        (*linhas[i])->setMinimumWidth(520);
        lay->addWidget(*linhas[i]);
    }
}

QPoint TFHelp::posicao() const {
    const QRect r = Visual::AreaPrincipal(this);
    return {r.left() + 30, r.top() + 80};
}

bool TFHelp::teclaEm(QObject*, QKeyEvent* e) {
    const int k = e->key();
    if (k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter) {
        fecha();
        return true;
    }
    return false;
}
