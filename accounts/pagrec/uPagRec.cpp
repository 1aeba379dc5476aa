#include "accounts/pagrec/uPagRec.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "common/ports/IOperador.h"
#include "frontend/common/uRecurso.h"
#include "frontend/dialogs/uDlgBase.h"
#include "frontend/pagamento/ecf/uEcfPag.h"
#include "frontend/pagamento/uPagVnd.h"

namespace {
QLabel* Rot(QWidget* pai, const char* nome, int pontos, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter,
            const QColor& cor = Qt::black) {
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    l->setFont(Visual::Fonte(pontos));
    l->setAlignment(a);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, cor);
    l->setPalette(p);
    return l;
}
void RetemEspaco(QWidget* w) {
    QSizePolicy sp = w->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    w->setSizePolicy(sp);
}
}  // namespace

TfPagRec::TfPagRec(IEcfPag& ecf, QWidget* pai, IDialogosPag* dlg) : QDialog(pai) {
    setObjectName("TfPagRec");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    if (!dlg) {
        FDlgProprio = std::make_unique<TDialogosPagQt>(this);
        dlg = FDlgProprio.get();
    }
    FCore = std::make_unique<TPagRecCore>(ecf, *dlg);
    try {
        CarregaRecursoJPG("IMG_MOLDURA", FMoldura);
    } catch (const std::exception&) {
    }
    auto* fora = new QVBoxLayout(this);
    panRec = new QFrame(this);
    panRec->setObjectName("panRec");
    panRec->setFocusPolicy(Qt::StrongFocus);
    panRec->setMinimumWidth(760);
    panRec->setMaximumWidth(980);
    fora->addWidget(panRec, 0, Qt::AlignCenter);

    auto* g = new QGridLayout(panRec);
    g->setContentsMargins(30, 24, 30, 24);
    g->setHorizontalSpacing(20);
    g->setVerticalSpacing(6);
    const QColor azul(0, 0, 0x80);
    g->addWidget(labRecCliCod = Rot(panRec, "labRecCliCod", 16, Qt::AlignLeft | Qt::AlignVCenter, azul), 0, 0,
                 1, 2);
    g->addWidget(labRecCliNom = Rot(panRec, "labRecCliNom", 16, Qt::AlignLeft | Qt::AlignVCenter, azul), 1, 0,
                 1, 2);
    g->addWidget(labRecCliend = Rot(panRec, "labRecCliend", 16, Qt::AlignLeft | Qt::AlignVCenter, azul), 2, 0,
                 1, 2);
    g->addWidget(
        labAviso = Rot(panRec, "labAviso", 12, Qt::AlignLeft | Qt::AlignVCenter, QColor(0xC0, 0x60, 0)), 3, 0,
        1, 2);
    const auto dir = Qt::AlignRight | Qt::AlignVCenter;
    labPagar = Visual::Rotulo("PAGAR", 22, panRec);
    g->addWidget(labPagar, 4, 0);
    edtRecTotCup = new TEdtNum(2, false, panRec);
    edtRecTotCup->setObjectName("edtRecTotCup");
    edtRecTotCup->setFont(Visual::Fonte(30));
    edtRecTotCup->setAlignment(dir);
    auto* celula = new QVBoxLayout;
    labRecTotCup = Rot(panRec, "labRecTotCup", 32, dir);
    celula->addWidget(edtRecTotCup);
    celula->addWidget(labRecTotCup);
    g->addLayout(celula, 4, 1);
    g->addWidget(Visual::Rotulo("PAGO", 22, panRec), 5, 0);
    g->addWidget(labRecTotPag = Rot(panRec, "labRecTotPag", 32, dir), 5, 1);
    labRecRst = Visual::Rotulo("RESTA", 22, panRec);
    labRecRst->setObjectName("labRecRst");
    g->addWidget(labRecRst, 6, 0);
    g->addWidget(labRecRstVal = Rot(panRec, "labRecRstVal", 38, dir, QColor(0xC0, 0, 0)), 6, 1);
    memRecPag = new QPlainTextEdit(panRec);
    memRecPag->setObjectName("memRecPag");
    memRecPag->setReadOnly(true);
    memRecPag->setFocusPolicy(Qt::NoFocus);
    memRecPag->setLineWrapMode(QPlainTextEdit::NoWrap);
    memRecPag->setFont(QFont("DejaVu Sans Mono", 14, QFont::Bold));
    memRecPag->setMinimumHeight(170);
    g->addWidget(memRecPag, 7, 0, 1, 2);
    auto* linha = new QHBoxLayout;
    labRecEsp = Rot(panRec, "labRecEsp", 28, Qt::AlignCenter);
    labRecEsp->setFrameStyle(QFrame::Box | QFrame::Plain);
    labRecEsp->setLineWidth(3);
    labRecEsp->setMinimumWidth(130);
    edtRecVal = new TEdtNum(2, false, panRec);
    edtRecVal->setObjectName("edtRecVal");
    edtRecVal->setFont(Visual::Fonte(30));
    edtRecVal->setAlignment(dir);
    edtRecVal->setMinimumWidth(300);
    RetemEspaco(labRecEsp);
    RetemEspaco(edtRecVal);
    linha->addWidget(labRecEsp);
    linha->addStretch();
    linha->addWidget(edtRecVal);
    g->addLayout(linha, 8, 0, 1, 2);
    labTeclas = new QLabel(panRec);
    labTeclas->setObjectName("labTeclas");
    labTeclas->setFont(Visual::Fonte(13));
    labTeclas->setAlignment(Qt::AlignCenter);
    labTeclas->setStyleSheet("color: #FFFFFF; background: #0D4A8C; border-radius: 4px; padding: 4px 8px;");
    // All the keys on show: a strip too narrow for them wraps to a second line.
    labTeclas->setWordWrap(true);
    labTeclas->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    g->addWidget(labTeclas, 9, 0, 1, 2);
    limbo = new QLineEdit(this);
    limbo->setObjectName("limbo");
    limbo->setFixedSize(0, 0);
    for (QWidget* w : {static_cast<QWidget*>(edtRecTotCup), static_cast<QWidget*>(edtRecVal),
                       static_cast<QWidget*>(limbo), static_cast<QWidget*>(panRec)})
        w->installEventFilter(this);
    labRecEsp->hide();
    edtRecVal->hide();
}

TfPagRec::~TfPagRec() = default;

void TfPagRec::showEvent(QShowEvent* e) {
    QRect tela = parentWidget() ? QRect(parentWidget()->mapToGlobal(QPoint(0, 0)), parentWidget()->size())
                                : QGuiApplication::primaryScreen()->geometry();
    setGeometry(tela.x() + 15, tela.y() + 75, tela.width() - 30, tela.height() - 95);
    QDialog::showEvent(e);
    if (!FAberto) {
        FAberto = true;
        QTimer::singleShot(0, this, [this] {
            if (!FCore->Abre()) {
                FFechando = true;
                done(QDialog::Rejected);
                return;
            }
            desenha();
            edtRecTotCup->setFocus();
            edtRecTotCup->selectAll();
        });
    }
}

void TfPagRec::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF4, 0xF4, 0xEC));
    if (!FMoldura.isNull()) p.drawPixmap(panRec->geometry().adjusted(-12, -12, 12, 12), FMoldura);
    QDialog::paintEvent(e);
}

void TfPagRec::desenha() {
    const auto& s = FCore->Estado();
    labRecCliCod->setText(QString::fromStdString(s.labRecCliCod));
    labRecCliNom->setText(QString::fromStdString(s.labRecCliNom));
    labRecCliend->setText(QString::fromStdString(s.labRecCliend));
    labAviso->setText(QString::fromStdString(s.aviso));
    edtRecTotCup->setVisible(s.edtRecTotCupVisivel);
    labRecTotCup->setVisible(!s.edtRecTotCupVisivel);
    if (s.edtRecTotCupVisivel && edtRecTotCup->ValorCur() != s.edtRecTotCup)
        edtRecTotCup->DefineValor(s.edtRecTotCup);
    labRecTotCup->setText(QString::fromStdString(s.labRecTotCup));
    labRecTotPag->setText(QString::fromStdString(s.labRecTotPag));
    labRecRst->setText(QString::fromStdString(s.labRecRst));
    labRecRstVal->setText(QString::fromStdString(s.labRecRstVal));
    QStringList l;
    for (auto& x : s.memRecPag) l << QString::fromStdString(x);
    if (memRecPag->toPlainText() != l.join('\n')) {
        memRecPag->setPlainText(l.join('\n'));
        memRecPag->moveCursor(QTextCursor::End);
    }
    QStringList teclas;
    for (auto& t : FCore->TeclasAtivas()) teclas << QString::fromStdString(t);
    labTeclas->setText(teclas.join("   "));
    const bool entrada = !s.labRecEsp.empty();
    const bool mudou = labRecEsp->isVisible() != entrada || labRecEsp->text().toStdString() != s.labRecEsp;
    labRecEsp->setText(QString::fromStdString(s.labRecEsp));
    labRecEsp->setVisible(entrada);
    edtRecVal->setVisible(entrada);
    if (mudou) {
        if (entrada) {
            edtRecVal->DefineValor(Currency());
            edtRecVal->setFocus();
            edtRecVal->selectAll();
        } else if (!s.edtRecTotCupVisivel) {
            panRec->setFocus();
        }
    }
    if (!FFechando && s.resultado != TPagRecEstado::Nenhum) {
        FFechando = true;
        done(s.resultado == TPagRecEstado::OK ? QDialog::Accepted : QDialog::Rejected);
    }
}

bool TfPagRec::FormKeyDown(QObject* campo, QKeyEvent* e) {
    if (e->key() == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier)) return true;  // Alt+F4 swallowed
    const int t = TeclaDe(e);
    if (t == 0) return false;
    if (t == Tecla::Enter) {
        if (campo == edtRecTotCup && FCore->Estado().edtRecTotCupVisivel) {
            if (!edtRecTotCup->Confere()) return true;
            const Currency v = edtRecTotCup->ValorCur();
            limbo->setFocus();
            if (!FCore->ConfirmaValor(v)) {
                desenha();
                edtRecTotCup->setFocus();
                edtRecTotCup->selectAll();
                return true;
            }
            panRec->setFocus();
        } else if (campo == edtRecVal && !FCore->Estado().labRecEsp.empty()) {
            if (!edtRecVal->Confere()) return true;
            const Currency v = edtRecVal->ValorCur();
            limbo->setFocus();
            FCore->Enter(v);
        }
        desenha();
        return true;
    }
    const bool tratou = FCore->Tecla(t);
    desenha();
    return tratou;
}

bool TfPagRec::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && FormKeyDown(o, static_cast<QKeyEvent*>(e))) return true;
    return QDialog::eventFilter(o, e);
}

void TfPagRec::keyPressEvent(QKeyEvent* e) {
    if (FormKeyDown(this, e)) return;
    QDialog::keyPressEvent(e);
}

void TfPagRec::reject() {
    if (FFechando) {
        QDialog::reject();
        return;
    }
    FCore->Tecla(Tecla::Escape);
    desenha();
}

int AbreRecebimento(TEcf& ecf, QWidget* pai) {
    TEcfPag porta(ecf);
    TfPagRec f(porta, pai);
    return f.exec();
}
