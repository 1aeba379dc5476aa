#include "frontend/dialogs/uVlrPrompt.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

TDlgValor::TDlgValor(const QString& titulo, const QString& rotulo, int decimais, QWidget* pai)
    : TDlgBase(pai) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(36, 30, 36, 30);
    lay->setSpacing(14);
    labTit = Visual::Titulo(titulo, this);
    labTit->setObjectName("labTit");
    labTit->setVisible(!titulo.isEmpty());
    lay->addWidget(labTit);
    auto* l = new QHBoxLayout;
    labVlr = Visual::Rotulo(rotulo, 20, this);
    labVlr->setObjectName("labVlr");
    campo_ = new TEdtNum(decimais, true, this);
    campo_->setMinimumWidth(260);
    l->addWidget(labVlr);
    l->addWidget(campo_, 1);
    lay->addLayout(l);
    setMinimumWidth(440);
    vigia(campo_);
}

void TDlgValor::aoMostrar() {
    campo_->DefineValor(0.0);
    campo_->setFocus();
    campo_->selectAll();
}

bool TDlgValor::teclaEm(QObject* campo, QKeyEvent* e) {
    if (campo != campo_) return false;
    const int k = e->key();
    if (k == Qt::Key_Escape) {
        campo_->DefineValor(0.0);
        fecha();
        return true;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        noEnter();
        fecha();
        return true;
    }
    return false;
}
