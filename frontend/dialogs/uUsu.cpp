#include "frontend/dialogs/uUsu.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "common/ports/IOperador.h"

TFUsu::TFUsu(QWidget* pai, TIdentificador id) : TDlgBase(pai), id_(std::move(id)) {
    setObjectName("TFUsu");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(36, 30, 36, 30);
    lay->setSpacing(12);
    lay->addWidget(Visual::Titulo("IDENTIFICAÇÃO DO OPERADOR", this));
    lay->addWidget(Visual::Rotulo("USUARIO", Visual::kRotulo, this));
    edtUsu = new QLineEdit(this);
    edtUsu->setObjectName("edtUsu");
    edtUsu->setFont(Visual::Fonte(Visual::kCampo));
    edtUsu->setEchoMode(QLineEdit::Password);
    edtUsu->setMaxLength(6);
    edtUsu->setMinimumWidth(320);
    lay->addWidget(edtUsu);
    vigia(edtUsu);
}

void TFUsu::aoMostrar() {
    edtUsu->clear();
    usu = {};
    edtUsu->setFocus();
}

bool TFUsu::teclaEm(QObject* campo, QKeyEvent* e) {
    if (campo != edtUsu) return false;
    bool tratada = false;
    edtUsuKeyPress(e, tratada);
    return tratada;
}

void TFUsu::edtUsuKeyPress(QKeyEvent* e, bool& tratada) {
    if (e->key() == Qt::Key_Escape) {
        tratada = true;
        edtUsu->clear();
        fecha();
    } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        tratada = true;
        const std::string senha = edtUsu->text().toStdString();
        if (!senha.empty()) {
            if (auto quem = id_(senha)) {
                usu = *quem;
            } else {
                Operador().TfMessQPara(MsgSenha::kInvalidos, "");
                edtUsu->clear();
            }
        }
        fecha();  // one attempt per showing
    }
}
