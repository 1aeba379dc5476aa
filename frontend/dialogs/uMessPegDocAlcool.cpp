#include "frontend/dialogs/uMessPegDocAlcool.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "frontend/common/uRecurso.h"
#include "frontend/dialogs/logic/RegrasDialogos.h"

TFMessPegDocAlcool::TFMessPegDocAlcool(QWidget* pai) : TDlgBase(pai) {
    setObjectName("TFMessPegDocAlcool");
    auto* g = new QGridLayout(this);
    g->setContentsMargins(36, 30, 36, 30);
    g->setHorizontalSpacing(20);
    g->setVerticalSpacing(10);
    g->addWidget(Visual::Titulo("Verificação de idade do consumidor", this), 0, 0, 1, 2);
    imgAlc = new QLabel(this);
    try {
        CarregaRecursoJPG("ANTIALCO", imgAlc);
    } catch (const ERecurso&) {
    }
    g->addWidget(imgAlc, 1, 0, Qt::AlignTop);
    auto* texto = new QVBoxLayout;
    for (const char* l :
         {"De acordo com a lei estadual 14.592,  III,   § 3,  nas",
          "vendas de bebidas alcoolicas , o consumidor deverá",
          "ter sua idade comprovada através da apresentação", "de um documento de identidade."})
        texto->addWidget(Visual::Rotulo(l, Visual::kRotulo, this));
    texto->addStretch();
    g->addLayout(texto, 1, 1);
    g->addWidget(Visual::Rotulo("DOC IDENTIDADE :", 16, this), 2, 0, Qt::AlignRight);
    edtDoc = new QLineEdit(this);
    edtDoc->setObjectName("edtDoc");
    edtDoc->setFont(Visual::Fonte(Visual::kCampo));
    edtDoc->setMaxLength(30);
    g->addWidget(edtDoc, 2, 1);
    vigia(edtDoc);
    connect(edtDoc, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int c = edtDoc->cursorPosition();
        const QString m = QString::fromStdString(RegrasDialogos::Maiusculas(t.toStdString()));
        if (m != t) {
            edtDoc->setText(m);
            edtDoc->setCursorPosition(c);
        }
    });
}

void TFMessPegDocAlcool::aoMostrar() {
    edtDoc->clear();
    edtDoc->setFocus();
}

bool TFMessPegDocAlcool::teclaEm(QObject*, QKeyEvent* e) {
    const int k = e->key();
    if (k == Qt::Key_Escape) {
        edtDoc->clear();
        fecha();
        return true;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (RegrasDialogos::DocAlcoolAceito(edtDoc->text().toStdString())) fecha();
        return true;
    }
    return false;
}
