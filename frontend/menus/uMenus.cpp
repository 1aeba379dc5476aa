/*
 * Qt dialogs for the two command menus and the cash-closing summary, plus the functions the main
 * screen calls to open them. TFMenuCmd builds a TMenuCmd from the fiscal core, the data module,
 * the system port and the core's folders. It lists what FazSubMenu returns and hands the chosen
 * row's text to Executa on Enter or double click. TFFechamento shows the summary read-only under
 * NÃO/OK buttons. Each opener runs its dialog modally and turns the outcome into a bool.
 */
#include "frontend/menus/uMenus.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ports/ISistema.h"
#include "fiscal/uEcf.h"
#include "frontend/carga/uCrgIni.h"
#include "frontend/dialogs/uDlgBase.h"
#include "store/uDM.h"

TFMenuCmd::TFMenuCmd(TEcf& ecf, IMenuTela& tela, int oque, QWidget* pai)
    : QDialog(pai), FMenu(ecf, tela, DM(), Sistema(), ecf.Pastas()), FTela(tela) {
    setObjectName("TFMenuCmd");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 14);
    // Only oque 2 gets the technical title; any other value shows the operation menu's title.
    auto* tit = Visual::Titulo(oque == 2 ? "MENU TÉCNICO" : "MENU DE OPERAÇÕES", this);
    tit->setAlignment(Qt::AlignCenter);
    v->addWidget(tit);
    lstCmd = new QListWidget(this);
    lstCmd->setObjectName("lstCmd");
    lstCmd->setFont(QFont("DejaVu Sans Mono", 16, QFont::Bold));
    lstCmd->setStyleSheet(
        "QListWidget{background:#0b2e5a;color:white;border:2px solid #7fa7d9;}"
        "QListWidget::item{padding:3px 10px;}"
        "QListWidget::item:selected{background:#ffd23f;color:black;}");
    lstCmd->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->addWidget(lstCmd);
    // The entries are computed once, from the screen's mode at construction. Separator rows get no
    // flags, so they can be neither selected nor executed.
    FItens = FMenu.FazSubMenu(oque, tela.Modo());
    for (auto& s : FItens) {
        auto* it = new QListWidgetItem(QString::fromStdString(s), lstCmd);
        if (s == TMenuCmd::kSeparador) it->setFlags(Qt::NoItemFlags);
    }
    // Selects the first usable row so Enter works at once. When every row is a separator, no row
    // is current and lstCmdDblClick returns at its guard.
    for (int i = 0; i < lstCmd->count(); ++i)
        if (lstCmd->item(i)->flags() & Qt::ItemIsEnabled) {
            lstCmd->setCurrentRow(i);
            break;
        }
    lstCmd->installEventFilter(this);
    connect(lstCmd, &QListWidget::itemDoubleClicked, this, [this] { lstCmdDblClick(); });
}

void TFMenuCmd::showEvent(QShowEvent* e) {
    // Height is at least four rows, each the font height plus 8, plus 90 for the title and
    // margins. For example, 10 rows with a 24-px font give 10*32+90 = 410. It is capped at the
    // parent's height minus 40, or 700 without a parent.
    const int linhas = std::max(4, lstCmd->count());
    const int alto = std::min(linhas * (QFontMetrics(lstCmd->font()).height() + 8) + 90,
                              parentWidget() ? parentWidget()->height() - 40 : 700);
    // As wide as the separator line, so no entry is cut.
    const int largo = QFontMetrics(lstCmd->font()).horizontalAdvance(QString(TMenuCmd::kSeparador)) + 70;
    resize(largo, alto);
    if (auto* p = parentWidget())
        move(p->mapToGlobal(QPoint((p->width() - width()) / 2, (p->height() - alto) / 2)));
    lstCmd->setFocus();
    QDialog::showEvent(e);
}

void TFMenuCmd::lstCmdDblClick() {
    auto* it = lstCmd->currentItem();
    if (!it || !(it->flags() & Qt::ItemIsEnabled)) return;
    // True means the entry ran to its end, so the dialog is accepted and closes. False keeps the
    // menu open for another choice.
    if (FMenu.Executa(it->text().toStdString())) {
        accept();
        return;
    }
    // The entry's dialogs are gone and the menu stays: it takes the keys again.
    // Without a window manager nobody gives the focus back to it.
    raise();
    activateWindow();
    lstCmd->setFocus(Qt::OtherFocusReason);
}

bool TFMenuCmd::eventFilter(QObject* o, QEvent* e) {
    // The filter sits on the list itself, so Enter runs the entry instead of reaching the list's
    // own handling. Esc closes the menu without running anything. Returning true consumes the key.
    if (o == lstCmd && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            lstCmdDblClick();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

TFFechamento::TFFechamento(const std::string& texto, QWidget* pai) : QDialog(pai) {
    setObjectName("TFFechamento");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet("QDialog{background:#f4f4ec;border:3px solid #0b2e5a;}");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 20, 24, 20);
    memTexto = new QPlainTextEdit(this);
    memTexto->setObjectName("memTexto");
    memTexto->setReadOnly(true);
    memTexto->setFont(QFont("DejaVu Sans Mono", 14, QFont::Bold));
    memTexto->setPlainText(QString::fromStdString(texto));
    memTexto->setLineWrapMode(QPlainTextEdit::NoWrap);
    memTexto->setFocusPolicy(Qt::NoFocus);
    v->addWidget(memTexto);
    auto* b = new QHBoxLayout;
    btnNO = Visual::Botao("NÃO", this);
    btnOK = Visual::Botao("OK", this);
    b->addStretch();
    b->addWidget(btnNO);
    b->addWidget(btnOK);
    v->addLayout(b);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnNO, &QPushButton::clicked, this, &QDialog::reject);
    // Height allows one line per text block plus 2 px, then adds 130 for the buttons and margins,
    // capped at 740.
    const int linhas = memTexto->document()->blockCount();
    resize(620, std::min(linhas * (QFontMetrics(memTexto->font()).height() + 2) + 130, 740));
    // OK is the default and has the focus, so a plain Enter chooses printing.
    btnOK->setDefault(true);
    btnOK->setFocus();
}

void TFFechamento::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        // O and N match the button labels. Escape counts as NÃO.
        case Qt::Key_O:
            accept();
            return;
        case Qt::Key_Escape:
        case Qt::Key_N:
            reject();
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}

void AbreMenuOperacoes(TEcf& ecf, IMenuTela& tela, QWidget* pai) {
    // exec blocks until the menu closes; the dialog lives on this stack frame.
    TFMenuCmd m(ecf, tela, 1, pai);
    m.exec();
}

void AbreMenuTecnico(TEcf& ecf, IMenuTela& tela, QWidget* pai) {
    TFMenuCmd m(ecf, tela, 2, pai);
    m.exec();
}

bool MostraFechamentoQt(const std::string& texto, QWidget* pai) {
    TFFechamento f(texto, pai);
    // Only acceptance (OK, Enter or O) returns true.
    return f.exec() == QDialog::Accepted;
}

bool FazCrgIni(TEcf& ecf, int crg, QWidget* pai) {
    // Passes DspFiscal, ecf and Fil from the fiscal core, plus the load kind, to the window.
    // Success is a Resultado of 0 once the modal run ends.
    TFCrgIni w(pai);
    w.DspFiscal = QString::fromStdString(ecf.DspFiscal());
    w.ecf = ecf.ecf();
    w.fil = ecf.Fil();
    w.crg = crg;
    w.exec();
    return w.Resultado() == 0;
}
