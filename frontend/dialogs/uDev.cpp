#include "frontend/dialogs/uDev.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "common/FormatFloat.h"
#include "entities/tavri.controller.entity.factory.h"

TEscDev::TEscDev(QWidget* pai) : TDlgBase(pai) {
    setObjectName("TEscDev");
    FEntityCupons = TControllerEntityFactory::New()->Cupons();
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(28, 24, 28, 24);
    lay->addWidget(Visual::Titulo("CANCELAMENTO DE ÍTEM", this));
    grdIte = new QTableWidget(0, 6, this);
    grdIte->setObjectName("grdIte");
    Visual::PreparaGrade(grdIte);
    grdIte->setHorizontalHeaderLabels({"QUANT", "UND", "DESCRIÇÃO DO ÍTEM", "Obs", "VENDA", "TOTAL"});
    const int larguras[] = {90, 60, 330, 140, 110, 110};
    for (int i = 0; i < 6; ++i) grdIte->setColumnWidth(i, larguras[i]);
    grdIte->horizontalHeader()->setStretchLastSection(true);
    grdIte->setMinimumSize(880, 400);
    lay->addWidget(grdIte);
    vigia(grdIte);
}

void TEscDev::aoMostrar() {
    seqItem = 0;
    totItem = {};
    linhas_ = ListaItens(*FEntityCupons, PDV, DHA, Trn);
    grdIte->setRowCount(int(linhas_.size()));
    int i = 0;
    for (const auto& l : linhas_) {
        const QString cels[] = {QString::fromStdString(FormatFloat("0.###", l.qtd)),
                                QString::fromStdString(l.und),
                                QString::fromStdString(l.dsc),
                                QString::fromStdString(l.dsd),
                                QString::fromStdString(FormatFloat("###,###,##0.00", l.vnd)),
                                QString::fromStdString(FormatFloat("###,###,##0.00", l.tot))};
        for (int c = 0; c < 6; ++c) {
            auto* it = new QTableWidgetItem(cels[c]);
            if (c == 0 || c >= 4) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (l.dev) it->setForeground(QColor(255, 0, 0));
            grdIte->setItem(i, c, it);
        }
        ++i;
    }
    if (!linhas_.empty()) grdIte->selectRow(0);
    grdIte->setFocus();
}

bool TEscDev::teclaEm(QObject*, QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        seqItem = 0;
        totItem = {};
        fecha();
        return true;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        const int r = grdIte->currentRow();
        if (r >= 0 && r < int(linhas_.size()) && !linhas_[size_t(r)].dev) {
            seqItem = linhas_[size_t(r)].seq;
            totItem = linhas_[size_t(r)].tot;
            fecha();
        }
        return true;
    }
    return false;
}
