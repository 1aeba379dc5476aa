/*
 * Implements the sale payment screen as a Qt view over TPagVndCore, which holds the payment logic
 * and state. Keys from the value field, the hidden limbo field, the panel and the dialog itself
 * all go through FormKeyDown. There they are mapped to Tecla codes and handed to the core, and
 * then desenha copies the core's state into the labels, list, key strip and entry field. The core
 * also triggers a redraw itself through Pinta. Sub-dialogs for card, cheque, customer search,
 * account confirmation and help open through TDialogosPagQt unless another IDialogosPag is
 * supplied. The screen closes from desenha once the core reports a result.
 */
#include "frontend/pagamento/uPagVnd.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "accounts/clipsq/UCliPsq.h"
#include "common/FormatFloat.h"
#include "common/ports/IOperador.h"
#include "frontend/common/uRecurso.h"
#include "frontend/dialogs/uDlgBase.h"
#include "frontend/dialogs/uHelp.h"
#include "frontend/pagamento/uChq.h"
#include "frontend/pagamento/uCrt.h"
#include "frontend/pagamento/uMessageCli.h"
#include "store/uDM.h"

// Maps Qt keys to the core's Tecla codes; any other key gives 0, which FormKeyDown leaves
// unhandled so it reaches the focused field.
int TeclaDe(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape:
            return Tecla::Escape;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return Tecla::Enter;
        case Qt::Key_F1:
            return Tecla::F1;
        case Qt::Key_F2:
            return Tecla::F2;
        case Qt::Key_F3:
            return Tecla::F3;
        case Qt::Key_F4:
            return Tecla::F4;
        case Qt::Key_F5:
            return Tecla::F5;
        case Qt::Key_F6:
            return Tecla::F6;
        case Qt::Key_F7:
            return Tecla::F7;
        case Qt::Key_F8:
            return Tecla::F8;
        case Qt::Key_F9:
            return Tecla::F9;
        case Qt::Key_F10:
            return Tecla::F10;
        case Qt::Key_F11:
            return Tecla::F11;
        case Qt::Key_F12:
            return Tecla::F12;
        default:
            return 0;
    }
}

// ---- the dialogs of the tenders ---------------------------------------------------------

TCrt TDialogosPagQt::PegaCartao(const std::string& crtObr) {
    // The returned FCrt has Cod -1 when the operator abandoned the card dialog.
    TFPegCrt d(FPai);
    d.CrtObr = crtObr;
    d.exec();
    return d.FCrt;
}

TChq TDialogosPagQt::PegaCheque() {
    TFPegChq d(FPai);
    d.exec();
    return d.Resposta();
}

TCliEscolhido TDialogosPagQt::PesquisaCliente(const std::string& mstQual, const std::string& psqNumCli) {
    TFCliPsq d(FPai);
    d.mstQual = mstQual;
    d.PsqNumCli = psqNumCli;
    d.exec();
    return TCliEscolhido{d.CodCli, d.NomCli, d.EndCli, d.BaiCli, d.CpfCli, d.LimCli};
}

std::string TDialogosPagQt::ConfirmaCli(const std::string& cpf, const std::string& nom,
                                        const std::string& ender, Currency, Currency, bool autorizar) {
    TFMessageCli d(FPai);
    d.Autorizar = autorizar ? "S" : "N";
    d.Mostra(cpf, nom, ender);
    d.exec();
    return d.Resultado;
}

void TDialogosPagQt::Ajuda(const std::vector<std::string>& linhas) {
    TFHelp h(FPai);
    // Thirteen labels in key order: help line i goes to label i, extra lines are dropped, and
    // missing lines leave labels empty. For example, three lines fill only labF1 to labF3.
    QLabel* l[] = {h.labF1, h.labF2, h.labF3, h.labF4,  h.labF5,  h.labF6,  h.labF7,
                   h.labF8, h.labF9, h.labF0, h.labF11, h.labF12, h.labAF12};
    for (auto* x : l) x->clear();
    for (size_t i = 0; i < linhas.size() && i < std::size(l); ++i)
        l[i]->setText(QString::fromStdString(linhas[i]));
    h.exec();
}

// ---- the screen -------------------------------------------------------------------------

namespace {
QLabel* RotValor(QWidget* pai, const char* nome, int pontos, const QColor& cor = Qt::black) {
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    l->setFont(Visual::Fonte(pontos));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, cor);
    l->setPalette(p);
    return l;
}
}  // namespace

TfPagVnd::TfPagVnd(IEcfPag& ecf, QWidget* pai, int topo, IDialogosPag* dlg) : QDialog(pai), FTopo(topo) {
    setObjectName("TfPagVnd");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    // Without an injected dialog provider the screen builds and owns a Qt one, and FDlgProprio
    // keeps it alive as long as the core that refers to it.
    if (!dlg) {
        FDlgProprio = std::make_unique<TDialogosPagQt>(this);
        dlg = FDlgProprio.get();
    }
    FCore = std::make_unique<TPagVndCore>(ecf, *dlg, DM());
    // Lets the core refresh the screen in the middle of its own steps; repaint paints immediately
    // instead of waiting for the event loop.
    FCore->Pinta = [this] {
        desenha();
        repaint();
    };
    // A missing frame image is ignored; paintEvent then skips drawing the frame.
    try {
        CarregaRecursoJPG("IMG_MOLDURA", FMoldura);
    } catch (const std::exception&) {
    }

    auto* fora = new QVBoxLayout(this);
    panPag = new QFrame(this);
    panPag->setObjectName("panPag");
    panPag->setFocusPolicy(Qt::StrongFocus);
    panPag->setMinimumWidth(680);
    panPag->setMaximumWidth(900);
    fora->addWidget(panPag, 0, Qt::AlignCenter);

    auto* g = new QGridLayout(panPag);
    g->setContentsMargins(30, 24, 30, 24);
    g->setHorizontalSpacing(24);
    g->setVerticalSpacing(8);
    auto rot = [&](const char* t) { return Visual::Rotulo(t, 22, panPag); };
    g->addWidget(rot("TOTAL"), 0, 0);
    g->addWidget(labPagTot = RotValor(panPag, "labPagTot", 34), 0, 1);
    g->addWidget(rot("PAGO"), 1, 0);
    g->addWidget(labPagPag = RotValor(panPag, "labPagPag", 34), 1, 1);
    labLabRst = rot("RESTA");
    labLabRst->setObjectName("labLabRst");
    g->addWidget(labLabRst, 2, 0);
    g->addWidget(labPagRst = RotValor(panPag, "labPagRst", 40, QColor(0xC0, 0, 0)), 2, 1);

    memPag = new QPlainTextEdit(panPag);
    memPag->setObjectName("memPag");
    memPag->setReadOnly(true);
    memPag->setFocusPolicy(Qt::NoFocus);
    QFont mono("DejaVu Sans Mono", 15, QFont::Bold);
    memPag->setFont(mono);
    memPag->setMinimumHeight(180);
    memPag->setLineWrapMode(QPlainTextEdit::NoWrap);
    g->addWidget(memPag, 3, 0, 1, 2);

    auto* linha = new QHBoxLayout;
    labPagEsp = new QLabel(panPag);
    labPagEsp->setObjectName("labPagEsp");
    labPagEsp->setFont(Visual::Fonte(28));
    labPagEsp->setAlignment(Qt::AlignCenter);
    labPagEsp->setFrameStyle(QFrame::Box | QFrame::Plain);
    labPagEsp->setLineWidth(3);
    labPagEsp->setMinimumWidth(130);
    edtPagVal = new TEdtNum(2, false, panPag);
    edtPagVal->setObjectName("edtPagVal");
    edtPagVal->setFont(Visual::Fonte(30));
    edtPagVal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtPagVal->setMinimumWidth(300);
    // The entry keeps its room while hidden, so the panel does not jump.
    for (QWidget* w : {static_cast<QWidget*>(labPagEsp), static_cast<QWidget*>(edtPagVal)}) {
        QSizePolicy sp = w->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        w->setSizePolicy(sp);
    }
    linha->addWidget(labPagEsp);
    linha->addStretch();
    linha->addWidget(edtPagVal);
    g->addLayout(linha, 4, 0, 1, 2);

    labTeclas = new QLabel(panPag);
    labTeclas->setObjectName("labTeclas");
    labTeclas->setFont(Visual::Fonte(13));
    labTeclas->setAlignment(Qt::AlignCenter);
    labTeclas->setStyleSheet("color: #FFFFFF; background: #0D4A8C; border-radius: 4px; padding: 4px 8px;");
    // All the keys on show: a strip too narrow for them wraps to a second line.
    labTeclas->setWordWrap(true);
    labTeclas->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    g->addWidget(labTeclas, 5, 0, 1, 2);

    // A zero-size field that takes focus while the core handles an Enter; if focus is still there
    // after the redraw, the core kept the entry open.
    limbo = new QLineEdit(this);
    limbo->setObjectName("limbo");
    limbo->setFixedSize(0, 0);

    edtPagVal->installEventFilter(this);
    limbo->installEventFilter(this);
    panPag->installEventFilter(this);
    desenha();
}

TfPagVnd::~TfPagVnd() = default;

void TfPagVnd::showEvent(QShowEvent* e) {
    if (auto* p = parentWidget()) {
        QPoint o = p->mapToGlobal(QPoint(0, 0));
        int top = FTopo;
        // Covers the parent below topo, with 15 px margins at the sides and 20 px at the bottom.
        // Example: a 1024x768 parent with topo 200 gives a width of 994 and a height of 548.
        setGeometry(o.x() + 15, o.y() + top, p->width() - 30, p->height() - top - 20);
    }
    // The core is activated before the first draw, so desenha shows the state for this sale.
    FCore->Ativa();
    desenha();
    QDialog::showEvent(e);
}

void TfPagVnd::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF4, 0xF4, 0xEC));
    if (!FMoldura.isNull()) p.drawPixmap(panPag->geometry().adjusted(-12, -12, 12, 12), FMoldura);
    QDialog::paintEvent(e);
}

void TfPagVnd::desenha() {
    const auto& s = FCore->Estado();
    labPagTot->setText(QString::fromStdString(s.labPagTot));
    labPagPag->setText(QString::fromStdString(s.labPagPag));
    labPagRst->setText(QString::fromStdString(s.labPagRst));
    labLabRst->setText(QString::fromStdString(s.labLabRst));
    QStringList l;
    for (auto& x : s.memPag) l << QString::fromStdString(x);
    // The text is replaced only when it changed, so the scroll position does not jump on every
    // redraw.
    if (memPag->toPlainText() != l.join('\n')) {
        memPag->setPlainText(l.join('\n'));
        memPag->moveCursor(QTextCursor::End);
    }
    QStringList teclas;
    for (auto& t : FCore->TeclasAtivas()) teclas << QString::fromStdString(t);
    labTeclas->setText(teclas.join("   "));
    const bool entrada = !s.labPagEsp.empty();
    // Focus moves only when the entry appears, disappears or changes tender, so redraws while
    // typing leave the field alone.
    const bool mudou = labPagEsp->isVisible() != entrada || labPagEsp->text().toStdString() != s.labPagEsp;
    labPagEsp->setText(QString::fromStdString(s.labPagEsp));
    labPagEsp->setVisible(entrada);
    edtPagVal->setVisible(entrada);
    if (mudou) {
        if (entrada) {
            edtPagVal->DefineValor(Currency());
            edtPagVal->setFocus();
            edtPagVal->selectAll();
        } else {
            panPag->setFocus();
        }
    }
    // FFechando makes done run once, even though desenha keeps being called after closing starts.
    if (!FFechando && s.resultado != TPagVndEstado::Nenhum) {
        FFechando = true;
        done(s.resultado == TPagVndEstado::OK ? QDialog::Accepted : QDialog::Rejected);
    }
}

bool TfPagVnd::FormKeyDown(QObject* campo, QKeyEvent* e) {
    const int t = TeclaDe(e);
    if (t == 0) return false;
    // Enter is always consumed here, whichever branch runs.
    if (t == Tecla::Enter) {
        if (campo == edtPagVal && !FCore->Estado().labPagEsp.empty()) {
            // A value that Confere refuses keeps the entry open and does not reach the core.
            if (!edtPagVal->Confere()) return true;
            Currency v = edtPagVal->ValorCur();
            limbo->setFocus();
            FCore->Enter(v);
            desenha();
            // The amount was refused (above the ceiling, more than the rest):
            // the same entry stays open, emptied, for the correction.
            if (!FFechando && edtPagVal->isVisible() && !FCore->Estado().labPagEsp.empty() &&
                focusWidget() == limbo) {
                edtPagVal->clear();
                edtPagVal->setFocus();
            }
        } else if (FCore->Estado().fechamentoPendente) {
            FCore->Tecla(t);  // tries the closing again
            desenha();
        }
        return true;
    }
    // Other keys return whatever the core answers, so keys it does not handle continue to Qt.
    const bool tratou = FCore->Tecla(t);
    desenha();
    return tratou;
}

bool TfPagVnd::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && FormKeyDown(o, static_cast<QKeyEvent*>(e))) return true;
    return QDialog::eventFilter(o, e);
}

void TfPagVnd::keyPressEvent(QKeyEvent* e) {
    if (FormKeyDown(this, e)) return;
    QDialog::keyPressEvent(e);
}

// The window manager's close: only as Escape would.
void TfPagVnd::reject() {
    // Once closing has begun the normal reject goes ahead; before that, a close request is turned
    // into Escape and the core decides what happens.
    if (FFechando) {
        QDialog::reject();
        return;
    }
    FCore->Tecla(Tecla::Escape);
    desenha();
}
