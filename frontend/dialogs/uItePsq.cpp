#include "frontend/dialogs/uItePsq.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "common/FormatFloat.h"
#include "entities/tavri.controller.entity.factory.h"
#include "frontend/dialogs/logic/RegrasDialogos.h"

TFItePsq::TFItePsq(QWidget* pai)
    : TDlgBase(pai),
      FEntityProdutos(TControllerEntityFactory::New()->Produtos()),
      pesquisa_(FEntityProdutos) {
    setObjectName("TFItePsq");
    setWindowTitle("Pesquisar Cadastro");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(28, 24, 28, 24);
    lay->setSpacing(10);
    lay->addWidget(Visual::Titulo("Pesquisar Cadastro", this));
    edtIte = new QLineEdit(this);
    edtIte->setObjectName("edtIte");
    edtIte->setFont(Visual::Fonte(Visual::kCampo));
    edtIte->setMaxLength(30);
    lay->addWidget(edtIte);
    grdIte = new QTableWidget(0, 5, this);
    grdIte->setObjectName("grdIte");
    Visual::PreparaGrade(grdIte);
    grdIte->setHorizontalHeaderLabels({"Codigo", "Descrição", "Preço", "UN", "Observações"});
    const int larguras[] = {160, 380, 110, 60, 200};
    for (int i = 0; i < 5; ++i) grdIte->setColumnWidth(i, larguras[i]);
    grdIte->horizontalHeader()->setStretchLastSection(true);
    grdIte->setMinimumSize(920, 440);
    lay->addWidget(grdIte);
    vigia(edtIte);
    vigia(grdIte);
    connect(edtIte, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int c = edtIte->cursorPosition();
        const QString m = QString::fromStdString(RegrasDialogos::Maiusculas(t.toStdString()));
        if (m != t) {
            edtIte->setText(m);
            edtIte->setCursorPosition(c);
        }
        edtIteChange();
    });
    connect(grdIte, &QTableWidget::cellDoubleClicked, this, [this](int, int) { grdIteEscolhe(); });
}

void TFItePsq::aoMostrar() {
    IteCod.clear();
    desliga();
    edtIte->setFocus();
    if (RegrasDialogos::Caracteres(edtIte->text().toStdString()) == 1) {
        edtIte->setText(QString::fromStdString(RegrasDialogos::Maiusculas(edtIte->text().toStdString())));
        edtIte->deselect();
        edtIte->setCursorPosition(int(edtIte->text().size()));
        cursorNoFim_ = true;
    } else {
        edtIte->clear();
    }
}

bool TFItePsq::eventFilter(QObject* o, QEvent* e) {
    if (o == edtIte && e->type() == QEvent::FocusIn && cursorNoFim_) {
        // The field selects its text when it gets the focus; the letter must
        // not be replaced by the next key.
        cursorNoFim_ = false;
        QTimer::singleShot(0, edtIte, [this] {
            edtIte->deselect();
            edtIte->setCursorPosition(int(edtIte->text().size()));
        });
    }
    return TDlgBase::eventFilter(o, e);
}

void TFItePsq::desliga() {
    grdIte->clearContents();
    grdIte->setRowCount(0);
}

void TFItePsq::liga(const TResultSetPtr& rs) {
    desliga();
    if (!rs) return;  // a failing query leaves the grid empty
    grdIte->setRowCount(rs->RecordCount());
    int i = 0;
    for (rs->First(); !rs->Eof(); rs->Next(), ++i) {
        const QString cels[] = {
            QString::fromStdString(rs->FieldByName("IteCod").AsString()),
            QString::fromStdString(rs->FieldByName("IteDsc").AsString()),
            QString::fromStdString(FormatFloat("###,##0.00", rs->FieldByName("IteVnd").AsCurrency())),
            QString::fromStdString(rs->FieldByName("IteUnd").AsString()),
            QString::fromStdString(rs->FieldByName("IteDsd").AsString())};
        for (int c = 0; c < 5; ++c) {
            auto* it = new QTableWidgetItem(cels[c]);
            if (c == 2) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdIte->setItem(i, c, it);
        }
    }
    if (grdIte->rowCount() > 0) grdIte->setCurrentCell(0, 0);
}

void TFItePsq::edtIteChange() {
    const std::string t = edtIte->text().toStdString();
    switch (AcaoDigitacao(t)) {
        case TAcaoDigitacao::Desliga:
            desliga();
            break;
        case TAcaoDigitacao::ListaInicio:
            liga(pesquisa_.ListaInicio(t));
            break;
        case TAcaoDigitacao::Nada:
            break;
    }
}

void TFItePsq::edtIteKeyPress(QKeyEvent* e, bool& tratada) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        tratada = true;
        const auto rs = pesquisa_.ListaContendo(edtIte->text().toStdString());
        liga(rs);
        if (!rs || grdIte->rowCount() > 0) grdIte->setFocus();
    } else if (e->key() == Qt::Key_Down) {
        tratada = true;
        grdIte->setFocus();
    }
}

void TFItePsq::grdIteEscolhe() {
    const int r = grdIte->currentRow();
    QTableWidgetItem* it = r >= 0 ? grdIte->item(r, 0) : nullptr;
    IteCod = it ? it->text().toStdString() : std::string();
    fecha();
}

bool TFItePsq::teclaEm(QObject* campo, QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        IteCod.clear();
        fecha();
        return true;
    }
    if (campo == edtIte) {
        bool tratada = false;
        edtIteKeyPress(e, tratada);
        return tratada;
    }
    if (campo == grdIte && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        grdIteEscolhe();
        return true;
    }
    return false;
}
