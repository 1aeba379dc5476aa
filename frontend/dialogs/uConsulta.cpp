#include "frontend/dialogs/uConsulta.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>

#include "common/FormatFloat.h"
#include "frontend/common/uRecurso.h"

TFConsult::TFConsult(QWidget* pai, IConsultaItemPtr item)
    : TDlgBase(pai, true), FProduto(item ? std::move(item) : std::make_shared<TConsultaCadastro>()) {
    setObjectName("TFConsult");
    auto* g = new QGridLayout(this);
    g->setContentsMargins(36, 30, 36, 30);
    g->setVerticalSpacing(14);
    g->setHorizontalSpacing(16);
    g->addWidget(Visual::Titulo("CONSULTA A PREÇOS", this), 0, 0, 1, 3);
    imgLogo = new QLabel(this);
    try {
        CarregaRecursoPNG("rd_bt_hor", imgLogo);
    } catch (const ERecurso&) {
    }
    g->addWidget(imgLogo, 1, 2, 2, 1, Qt::AlignRight | Qt::AlignTop);
    g->addWidget(Visual::Rotulo("CÓDIGO", Visual::kRotulo, this), 1, 0);
    edtCod = new QLineEdit(this);
    edtCod->setObjectName("edtCod");
    edtCod->setFont(Visual::Fonte(Visual::kCampo));
    edtCod->setMaxLength(20);
    edtCod->setValidator(new QRegularExpressionValidator(QRegularExpression("^\\d*$"), edtCod));
    edtCod->setMinimumWidth(300);
    g->addWidget(edtCod, 1, 1);
    labDsc = Visual::Rotulo("", 20, this);
    labDsc->setObjectName("labDsc");
    labDsc->setMinimumWidth(640);
    g->addWidget(labDsc, 3, 0, 1, 3);
    g->addWidget(Visual::Rotulo("PREÇO R$", Visual::kRotulo, this), 4, 0);
    labVnd = Visual::Rotulo("", 30, this);
    labVnd->setObjectName("labVnd");
    labVnd->setStyleSheet("color: #C00000; background: transparent;");
    g->addWidget(labVnd, 4, 1);
    labUnd = Visual::Rotulo("", 20, this);
    labUnd->setObjectName("labUnd");
    g->addWidget(labUnd, 4, 2);
    vigia(edtCod);
    connect(edtCod, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) {
            labDsc->clear();
            labVnd->clear();
            labUnd->clear();
        }
    });
}

void TFConsult::aoMostrar() {
    edtCod->clear();
    edtCod->setFocus();
}

void TFConsult::edtCodExit() {
    const int r = FProduto->busca(edtCod->text().toStdString());
    if (r != 0) {
        labDsc->setText(QString::fromStdString(FProduto->TraduzErroProduto(r)));
        labVnd->clear();
        labUnd->clear();
    } else {
        labDsc->setText(QString::fromStdString(FProduto->dsc()));
        labUnd->setText(QString::fromStdString(FProduto->und()));
        labVnd->setText(QString::fromStdString(FormatFloat("###,###,##0.00", FProduto->vnd())));
        QCoreApplication::processEvents();
        if (FalaCons && aoFalar) aoFalar(FProduto->vnd());
    }
    edtCod->setFocus();
    edtCod->selectAll();
}

void TFConsult::saiuDe(QObject* campo) {
    if (campo == edtCod && !edtCod->text().isEmpty()) edtCodExit();
}

bool TFConsult::teclaEm(QObject* campo, QKeyEvent* e) {
    const int k = e->key();
    if (k == Qt::Key_Escape) {
        fecha();
        return true;
    }
    if (campo == edtCod && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
        edtCodExit();
        return true;
    }
    return false;
}
