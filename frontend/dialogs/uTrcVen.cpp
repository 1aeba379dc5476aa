#include "frontend/dialogs/uTrcVen.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "frontend/dialogs/logic/ListasDialogos.h"

TFTrcVen::TFTrcVen(QWidget* pai) : TDlgBase(pai, true) {
    setObjectName("TFTrcVen");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(28, 24, 28, 24);
    lay->addWidget(Visual::Titulo("VENDEDORES", this));
    grdVen = new QTableWidget(0, 1, this);
    grdVen->setObjectName("grdVen");
    Visual::PreparaGrade(grdVen);
    grdVen->setHorizontalHeaderLabels({"VENDEDOR"});
    grdVen->horizontalHeader()->setStretchLastSection(true);
    grdVen->setMinimumSize(420, 360);
    lay->addWidget(grdVen);
    vigia(grdVen);
}

void TFTrcVen::aoMostrar() {
    cod.clear();
    nom.clear();
    vendedores_ = ListaVendedores();
    grdVen->setRowCount(int(vendedores_.size()));
    for (int i = 0; i < int(vendedores_.size()); ++i)
        grdVen->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(vendedores_[size_t(i)].nom)));
    if (!vendedores_.empty()) grdVen->selectRow(0);
    grdVen->setFocus();
}

bool TFTrcVen::teclaEm(QObject*, QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        fecha();
        return true;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        const int r = grdVen->currentRow();
        if (r >= 0 && r < int(vendedores_.size())) {
            cod = vendedores_[size_t(r)].cod;
            nom = vendedores_[size_t(r)].nom;
        }
        fecha();
        return true;
    }
    return false;
}
