#include "frontend/dialogs/uPsqRmp.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "common/FormatFloat.h"
#include "entities/tavri.controller.entity.factory.h"
#include "frontend/dialogs/logic/RegrasDialogos.h"

TfPsqRmp::TfPsqRmp(QWidget* pai) : TDlgBase(pai) {
    setObjectName("TfPsqRmp");
    FEntityCupons = TControllerEntityFactory::New()->Cupons();
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(28, 24, 28, 24);
    lay->addWidget(Visual::Titulo("TRANSAÇÕES DO CAIXA", this));
    grdTrn = new QTableWidget(0, 3, this);
    grdTrn->setObjectName("grdTrn");
    Visual::PreparaGrade(grdTrn);
    grdTrn->setHorizontalHeaderLabels({"HORA", "CONSUMIDOR", "TOTAL"});
    grdTrn->setColumnWidth(0, 100);
    grdTrn->setColumnWidth(1, 380);
    grdTrn->horizontalHeader()->setStretchLastSection(true);
    grdTrn->setMinimumSize(620, 380);
    lay->addWidget(grdTrn);
    vigia(grdTrn);
}

bool TfPsqRmp::TemCupom() {
    trn = 0;
    return !ListaTransacoes(*FEntityCupons, DHA, mod_ecf, "CNC").empty();
}

void TfPsqRmp::aoMostrar() {
    trn = 0;
    payloads_.clear();
    grdTrn->setRowCount(0);
    const auto linhas = ListaTransacoes(*FEntityCupons, DHA, mod_ecf, operacao);
    grdTrn->setRowCount(int(linhas.size()));
    int i = 0;
    for (const auto& l : linhas) {
        payloads_.push_back(std::make_unique<TGener>(TGener{l.trn, l.sta}));
        const QColor cor = QColor::fromRgb(RegrasDialogos::CorDoEstado(l.sta));
        const QColor fundo = i % 2 ? QColor::fromRgb(RegrasDialogos::kCorAlternada) : QColor(Qt::white);
        auto* h = new QTableWidgetItem(QString::fromStdString(l.hor));
        auto* n = new QTableWidgetItem(QString::fromStdString(l.nom));
        auto* t = new QTableWidgetItem(QString::fromStdString(FormatFloat("###,##0.00", l.tot)));
        t->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (auto* it : {h, n, t}) {
            it->setForeground(cor);
            it->setBackground(fundo);
        }
        grdTrn->setItem(i, 0, h);
        grdTrn->setItem(i, 1, n);
        grdTrn->setItem(i, 2, t);
        ++i;
    }
    vazio_ = linhas.empty();
    if (!vazio_) grdTrn->selectRow(0);
    grdTrn->setFocus();
}

void TfPsqRmp::showEvent(QShowEvent* e) {
    TDlgBase::showEvent(e);
    // Nothing to choose from: the picker goes away at once.
    if (vazio_) QTimer::singleShot(0, this, [this] { fecha(); });
}

bool TfPsqRmp::teclaEm(QObject*, QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const int r = grdTrn->currentRow();
            if (r >= 0 && r < int(payloads_.size())) trn = payloads_[size_t(r)]->trn;
            fecha();
            return true;
        }
        case Qt::Key_Escape:
            trn = 0;
            fecha();
            return true;
        default:
            return false;
    }
}
