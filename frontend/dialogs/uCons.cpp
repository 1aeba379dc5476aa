#include "frontend/dialogs/uCons.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QTimer>

#include "common/ports/IOperador.h"
#include "frontend/dialogs/logic/RegrasDialogos.h"

TFCons::TFCons(QWidget* pai) : TDlgBase(pai, true) {
    setObjectName("TFCons");
    auto* g = new QGridLayout(this);
    g->setContentsMargins(36, 30, 36, 30);
    g->setVerticalSpacing(12);
    g->setHorizontalSpacing(16);
    g->addWidget(Visual::Titulo("IDENTIFICAÇÃO DO CONSUMIDOR", this), 0, 0, 1, 2);
    auto campo = [this](const char* nome, int max) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setFont(Visual::Fonte(Visual::kCampo));
        e->setMaxLength(max);
        vigia(e);
        return e;
    };
    edtCpf = campo("edtCpf", 14);
    edtCpf->setValidator(new QRegularExpressionValidator(QRegularExpression("^\\d*$"), edtCpf));
    edtNom = campo("edtNom", 60);
    edtEnd = campo("edtEnd", 60);
    edtNom->setMinimumWidth(560);
    for (QLineEdit* e : {edtNom, edtEnd})
        connect(e, &QLineEdit::textEdited, this, [e](const QString& t) {
            const int c = e->cursorPosition();
            const QString m = QString::fromStdString(RegrasDialogos::Maiusculas(t.toStdString()));
            if (m != t) {
                e->setText(m);
                e->setCursorPosition(c);
            }
        });
    g->addWidget(Visual::Rotulo("CPF / CNPJ", Visual::kRotulo, this), 1, 0);
    g->addWidget(edtCpf, 1, 1);
    g->addWidget(Visual::Rotulo("NOME DO CLIENTE", Visual::kRotulo, this), 2, 0);
    g->addWidget(edtNom, 2, 1);
    g->addWidget(Visual::Rotulo("ENDERECO ", Visual::kRotulo, this), 3, 0);
    g->addWidget(edtEnd, 3, 1);
    setTabOrder(edtCpf, edtNom);
    setTabOrder(edtNom, edtEnd);
}

void TFCons::aoMostrar() {
    edtCpf->clear();
    edtNom->clear();
    edtEnd->clear();
    edtCpf->setFocus();
}

void TFCons::limpaEFecha() {
    edtCpf->clear();
    edtNom->clear();
    edtEnd->clear();
    fecha();
}

bool TFCons::edtCpfExit() {
    if (edtCpf->text().isEmpty()) {
        limpaEFecha();
        return true;
    }
    if (!RegrasDialogos::DocConsumidorValido(edtCpf->text().toStdString())) {
        Operador().TfMessQPara(RegrasDialogos::kDocInvalido, "");
        // Back to the document once the focus change in progress is over.
        QTimer::singleShot(0, edtCpf, [this] {
            edtCpf->setFocus();
            edtCpf->selectAll();
        });
        edtCpf->setFocus();
        return false;
    }
    return true;
}

void TFCons::saiuDe(QObject* campo) {
    if (campo == edtCpf)
        edtCpfExit();
    else if (campo == edtEnd)
        fecha();
}

bool TFCons::teclaEm(QObject* campo, QKeyEvent* e) {
    const int k = e->key();
    if (k == Qt::Key_Escape) {
        limpaEFecha();
        return true;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        // Enter leaves the field as Tab would; the checks run on leaving.
        if (campo == edtCpf) {
            if (edtCpfExit() && isVisible()) edtNom->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (campo == edtEnd) {
            fecha();
            return true;
        }
    }
    return false;
}
