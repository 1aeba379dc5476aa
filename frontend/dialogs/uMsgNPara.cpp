#include "frontend/dialogs/uMsgNPara.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>

#include "frontend/common/uRecurso.h"

TfMessNPara::TfMessNPara(QWidget* pai) : TDlgBase(pai) {
    setObjectName("TfMessNPara");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);
    auto* g = new QGridLayout(this);
    g->setContentsMargins(24, 20, 28, 20);
    g->setHorizontalSpacing(16);
    imgExc = new QLabel(this);
    try {
        CarregaRecursoPNG("exclamac", imgExc);
    } catch (const ERecurso&) {
    }
    g->addWidget(imgExc, 0, 0, 3, 1, Qt::AlignCenter);
    labTit = Visual::Rotulo("", 16, this);
    labLi1 = Visual::Rotulo("", Visual::kRotulo, this);
    labLi2 = Visual::Rotulo("", Visual::kRotulo, this);
    labTit->setObjectName("labTit");
    labLi1->setObjectName("labLi1");
    labLi2->setObjectName("labLi2");
    // A long reason (the scale's, a device's) wraps inside the box instead of running past
    // the screen's right edge.
    for (QLabel* l : {labLi1, labLi2}) l->setWordWrap(true);
    g->addWidget(labTit, 0, 1);
    g->addWidget(labLi1, 1, 1);
    g->addWidget(labLi2, 2, 1);
    setMinimumWidth(420);
}

QPoint TfMessNPara::posicao() const {
    const QRect r = Visual::AreaPrincipal(this);
    return {r.right() + 1 - 8 - width(), r.top() + 70};
}

void TfMessNPara::configura(const QString& titulo, const QString& linha1, const QString& linha2) {
    labTit->setText(titulo);
    labLi1->setText(linha1);
    labLi2->setText(linha2);
    setMaximumWidth(std::max(420, Visual::AreaPrincipal(this).width() - 16));
    adjustSize();
    if (!isVisible())
        show();
    else
        move(posicao());
    QCoreApplication::processEvents();
}

void TfMessNPara::fechar() { fecha(); }
