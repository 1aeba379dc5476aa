#include "frontend/dialogs/uDesc.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

#include "common/FormatFloat.h"

TFDesc::TFDesc(QWidget* pai) : TDlgBase(pai) {
    setObjectName("TFDesc");
    auto* g = new QGridLayout(this);
    g->setContentsMargins(36, 30, 36, 30);
    g->setVerticalSpacing(12);
    g->setHorizontalSpacing(16);
    g->addWidget(Visual::Titulo("DESCONTO", this), 0, 0, 1, 3);
    labTot = Visual::Rotulo("", Visual::kCampo, this);
    labTot->setObjectName("labTot");
    labTot->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtPrc = new TEdtNum(3, false, this);
    edtPrc->setObjectName("edtPrc");
    labPrc = Visual::Rotulo("", Visual::kCampo, this);
    labPrc->setObjectName("labPrc");
    labPrc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtDes = new TEdtNum(2, true, this);
    edtDes->setObjectName("edtDes");
    g->addWidget(Visual::Rotulo("TOTAL DA VENDA", Visual::kRotulo, this), 1, 0);
    g->addWidget(labTot, 1, 1);
    g->addWidget(Visual::Rotulo("PERCENTUAL", Visual::kRotulo, this), 2, 0);
    g->addWidget(edtPrc, 2, 1);
    g->addWidget(Visual::Rotulo("%", Visual::kCampo, this), 2, 2);
    g->addWidget(Visual::Rotulo("DESCONTO", Visual::kRotulo, this), 3, 0);
    g->addWidget(labPrc, 3, 1);
    g->addWidget(Visual::Rotulo("VALOR A PAGAR", Visual::kRotulo, this), 4, 0);
    g->addWidget(edtDes, 4, 1);
    g->setColumnMinimumWidth(1, 240);
    vigia(edtPrc);
    vigia(edtDes);
    setTabOrder(edtPrc, edtDes);
}

void TFDesc::aoMostrar() {
    vDes = {};
    labTot->setText(QString::fromStdString(FormatFloat("###,###0.00", vTot)));
    labPrc->clear();
    edtPrc->DefineValor(0.0);
    edtDes->DefineValor(0.0);
    edtPrc->setFocus();
    edtPrc->selectAll();
}

void TFDesc::saiuDe(QObject* campo) {
    if (campo == edtPrc && edtPrc->Valor() > 100)
        edtPrc->DefineValor(TCalcDesconto::LimitaPercentual(edtPrc->Valor()));
}

bool TFDesc::teclaEm(QObject* campo, QKeyEvent* e) {
    const int k = e->key();
    if (k == Qt::Key_Escape && (campo == edtPrc || campo == edtDes)) {
        vDes = {};
        fecha();
        return true;
    }
    if (k != Qt::Key_Return && k != Qt::Key_Enter) return false;
    const TCalcDesconto calc(vTot);
    if (campo == edtPrc) {
        const auto r = calc.PorPercentual(edtPrc->Valor());
        edtDes->DefineValor(r.aPagar);
        labPrc->setText(QString::fromStdString(FormatFloat("###,##0.00", r.desconto)));
        vDes = r.vDes;
        edtDes->setFocus(Qt::TabFocusReason);
        edtDes->selectAll();
        return true;
    }
    if (campo == edtDes) {
        const Currency aPagar = calc.AjustaAPagar(edtDes->ValorCur());
        edtDes->DefineValor(aPagar);
        vDes = vTot - aPagar;
        fecha();
        return true;
    }
    return false;
}
