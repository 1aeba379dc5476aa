#include "frontend/dialogs/uConfCncCup.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "entities/tavri.controller.entity.factory.h"

TfConfCncCup::TfConfCncCup(QWidget* pai, iControllerEntityMotivosPtr motivos)
    : TDlgBase(pai, true),
      FMotivos(motivos ? std::move(motivos) : TControllerEntityFactory::New()->Motivos()) {
    setObjectName("TfConfCncCup");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(36, 30, 36, 30);
    lay->setSpacing(14);
    lay->addWidget(Visual::Titulo("Confirmação de Cancelamento de Cupom", this));
    auto* l = new QHBoxLayout;
    l->addWidget(Visual::Rotulo("Motivo :", Visual::kRotulo, this));
    cbxMot = new QComboBox(this);
    cbxMot->setObjectName("cbxMot");
    cbxMot->setFont(Visual::Fonte(Visual::kRotulo, false));
    cbxMot->setMinimumWidth(460);
    l->addWidget(cbxMot, 1);
    lay->addLayout(l);
    auto* b = new QHBoxLayout;
    btnSim = Visual::Botao("SIM", this);
    btnNao = Visual::Botao("NÃO", this);
    b->addStretch();
    b->addWidget(btnSim);
    b->addSpacing(24);
    b->addWidget(btnNao);
    b->addStretch();
    lay->addLayout(b);
    connect(btnSim, &QPushButton::clicked, this, [this] { responde(true); });
    connect(btnNao, &QPushButton::clicked, this, [this] { responde(false); });
    connect(cbxMot, QOverload<int>::of(&QComboBox::activated), this, [this](int) { libera(); });
    for (QWidget* w :
         {static_cast<QWidget*>(cbxMot), static_cast<QWidget*>(btnSim), static_cast<QWidget*>(btnNao)})
        vigia(w);
}

void TfConfCncCup::aoMostrar() {
    Resultado = "N";
    motivo = 0;
    cbxMot->clear();
    const TMotivosCnc m = MotivosCancelamento(*FMotivos, PedirMotivo);
    for (const auto& it : m.itens) cbxMot->addItem(QString::fromStdString(it.dsc), it.cod);
    cbxMot->setCurrentIndex(0);
    if (m.escolher) {
        cbxMot->setEnabled(true);
        btnSim->setVisible(false);
        btnNao->setVisible(false);
        liberado_ = false;
        cbxMot->setFocus();
    } else {
        cbxMot->setEnabled(false);
        libera();
    }
}

void TfConfCncCup::libera() {
    liberado_ = true;
    btnSim->setVisible(true);
    btnNao->setVisible(true);
}

void TfConfCncCup::responde(bool sim) {
    if (sim) {
        motivo = cbxMot->currentData().toInt();
        Resultado = "S";
    } else {
        Resultado = "N";
    }
    fecha();
}

void TfConfCncCup::saiuDe(QObject* campo) {
    if (campo == cbxMot) libera();
}

bool TfConfCncCup::teclaEm(QObject* campo, QKeyEvent* e) {
    const int k = e->key();
    if (k == Qt::Key_Escape) {
        Resultado = "N";
        fecha();
        return true;
    }
    if (campo == cbxMot && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
        libera();
        btnSim->setFocus();
        return true;
    }
    if (k == Qt::Key_S || k == Qt::Key_N) {
        // Before the reason was looked at, the letters do nothing (a cashier
        // answering too fast must not cancel under the wrong reason).
        if (liberado_) responde(k == Qt::Key_S);
        return true;
    }
    return false;
}
