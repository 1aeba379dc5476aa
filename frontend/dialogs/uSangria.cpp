#include "frontend/dialogs/uSangria.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

#include "common/ports/IOperador.h"

namespace {
// The two sentences of a message with a line break go on the two lines of the box.
void mensagem(const std::string& texto) {
    const auto quebra = texto.find("\r\n");
    if (quebra == std::string::npos)
        Operador().TfMessQPara(texto, "");
    else
        Operador().TfMessQPara(texto.substr(0, quebra), texto.substr(quebra + 2));
}
}  // namespace

TFPegSng::TFPegSng(QWidget* pai, TIdentificador id) : TDlgBase(pai, true), senha_(std::move(id)) {
    setObjectName("TFPegSng");
    auto* g = new QGridLayout(this);
    g->setContentsMargins(36, 30, 36, 30);
    g->setHorizontalSpacing(16);
    g->setVerticalSpacing(12);
    labTit = Visual::Titulo("RETIRADA DE VALORES", this);
    labTit->setObjectName("labTit");
    g->addWidget(labTit, 0, 0, 1, 2);
    labMot = Visual::Rotulo("MOTIVO DA RETIRADA", Visual::kRotulo, this);
    edtMot = new QLineEdit(this);
    edtMot->setObjectName("edtMot");
    edtMot->setFont(Visual::Fonte(Visual::kCampo));
    edtMot->setMaxLength(30);
    edtMot->setMinimumWidth(QFontMetrics(edtMot->font()).horizontalAdvance(QString(30, 'M')) * 2 / 3);
    edtMot->setText("SANGRIA EM DINHEIRO");
    connect(edtMot, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int c = edtMot->cursorPosition();
        edtMot->setText(t.toUpper());
        edtMot->setCursorPosition(c);
    });
    edtVnd = new TEdtNum(2, true, this);
    edtVnd->setObjectName("edtVnd");
    edtUsu = new QLineEdit(this);
    edtUsu->setObjectName("edtUsu");
    edtUsu->setFont(Visual::Fonte(Visual::kCampo));
    edtUsu->setEchoMode(QLineEdit::Password);
    edtUsu->setMaxLength(6);
    g->addWidget(labMot, 1, 0);
    g->addWidget(edtMot, 1, 1);
    g->addWidget(Visual::Rotulo("VALOR", Visual::kRotulo, this), 2, 0);
    g->addWidget(edtVnd, 2, 1);
    g->addWidget(Visual::Rotulo("RESPONSAVEL", Visual::kRotulo, this), 3, 0);
    g->addWidget(edtUsu, 3, 1);
    for (QWidget* w :
         {static_cast<QWidget*>(edtMot), static_cast<QWidget*>(edtVnd), static_cast<QWidget*>(edtUsu)})
        vigia(w);
    setTabOrder(edtMot, edtVnd);
    setTabOrder(edtVnd, edtUsu);
}

void TFPegSng::DefineMotivo(const QString& rotulo) {
    labMot->setText(rotulo);
    if (rotulo.contains("SUPRIMENTO"))
        labTit->setText("SUPRIMENTO DE VALORES");
    else if (rotulo.contains("DEVOLU"))
        labTit->setText("DEVOLUÇÃO DE VALORES");
    else
        labTit->setText("RETIRADA DE VALORES");
}

void TFPegSng::aoMostrar() {
    senha_.Reinicia();
    aut = {};
    edtUsu->clear();
    edtVnd->DefineValor(0.0);
    edtMot->selectAll();
    edtMot->setFocus();
}

void TFPegSng::abandona() { edtVnd->DefineValor(0.0); }

void TFPegSng::descartaTeclasPendentes() { DescartaTeclasPendentes(); }

bool TFPegSng::teclaEm(QObject* campo, QKeyEvent* e) {
    if (campo == edtUsu) {
        edtUsuKeyPress(e);
        return e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    }
    if ((campo == edtMot || campo == edtVnd) && e->key() == Qt::Key_Escape) {
        abandona();
        fecha();
        return true;
    }
    return false;
}

void TFPegSng::edtUsuKeyPress(QKeyEvent* e) {
    if (edtVnd->ValorCur() <= Currency()) edtVnd->DefineValor(0.0);
    if (e->key() == Qt::Key_Escape) {
        abandona();
        descartaTeclasPendentes();
        fecha();
        return;
    }
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return;
    switch (senha_.Confere(edtUsu->text().toStdString())) {
        case TRespSenha::Aceito:
            aut = senha_.aut();
            break;
        case TRespSenha::Vazio:
            mensagem(MsgSenha::kNaoConhecido);
            abandona();
            break;
        case TRespSenha::Invalido:
            mensagem(MsgSenha::kInvalidos);
            edtUsu->clear();
            edtUsu->setFocus();
            return;
        case TRespSenha::Desconsiderada:
            mensagem(MsgSenha::kInvalidos);
            mensagem(MsgSenha::kDesconsiderada);
            edtUsu->clear();
            abandona();
            break;
    }
    descartaTeclasPendentes();
    fecha();
}
