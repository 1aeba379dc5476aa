#include "accounts/clipsq/UCliPsq.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frontend/common/uRecurso.h"
#include "frontend/dialogs/uDlgBase.h"

namespace {
constexpr int kLargura = 394;
constexpr int kAltura = 547;
constexpr int kMaxBusca = 30;
constexpr int kColCodigo = 0;
constexpr int kColCliente = 1;

bool ehEnter(int k) { return k == Qt::Key_Return || k == Qt::Key_Enter; }
}  // namespace

void TEdtMaiusculas::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    if (!t.isEmpty() && t != t.toUpper()) {
        QKeyEvent maiuscula(e->type(), e->key(), e->modifiers(), t.toUpper(), e->isAutoRepeat(), e->count());
        QLineEdit::keyPressEvent(&maiuscula);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

TFCliPsq::TFCliPsq(QWidget* pai, TSQLiteConexaoPtr conexao) : QDialog(pai), FBusca(std::move(conexao)) {
    setWindowTitle("Pesquisar Clientes");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kLargura, kAltura);
    try {
        CarregaRecursoJPG("IMG_MOLDURA", FMoldura);
    } catch (const ERecurso&) {
        FMoldura = QPixmap();  // a plain frame is painted instead
    }

    auto* titulo = new QLabel("Pesquisar Clientes", this);
    titulo->setAlignment(Qt::AlignCenter);
    QFont ft = titulo->font();
    ft.setPointSize(15);
    ft.setBold(true);
    titulo->setFont(ft);
    titulo->setStyleSheet("color: #FFFFFF; background: #0D4A8C; border-radius: 6px; padding: 4px;");

    edtCli = new TEdtMaiusculas(this);
    edtCli->setObjectName("edtCli");
    edtCli->setMaxLength(kMaxBusca);
    QFont fc = edtCli->font();
    fc.setPointSize(14);
    fc.setBold(true);
    edtCli->setFont(fc);

    dbgCli = new QTableWidget(0, 2, this);
    dbgCli->setObjectName("dbgCli");
    dbgCli->setHorizontalHeaderLabels({"Codigo", "Cliente"});
    dbgCli->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgCli->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgCli->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgCli->setTabKeyNavigation(false);
    dbgCli->setWordWrap(false);
    dbgCli->verticalHeader()->setVisible(false);
    dbgCli->horizontalHeader()->setSectionResizeMode(kColCodigo, QHeaderView::Fixed);
    dbgCli->horizontalHeader()->setStretchLastSection(true);
    dbgCli->setColumnWidth(kColCodigo, 64);
    dbgCli->setStyleSheet(
        "QTableWidget { background: #FFFFFF; }"
        "QTableWidget::item:selected { background: #C0C0C0; color: #000000; }");

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(22, 22, 22, 30);
    lay->setSpacing(8);
    lay->addWidget(titulo);
    lay->addWidget(edtCli);
    lay->addWidget(dbgCli, 1);

    connect(edtCli, &QLineEdit::textChanged, this, [this] { edtCliChange(); });
    // Pasted text goes in upper case too.
    connect(edtCli, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int cursor = edtCli->cursorPosition();
            edtCli->setText(t.toUpper());
            edtCli->setCursorPosition(cursor);
        }
    });
    connect(dbgCli, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { escolhe(linha); });
    edtCli->installEventFilter(this);
    dbgCli->installEventFilter(this);
}

void TFCliPsq::showEvent(QShowEvent* e) {
    NomCli.clear();
    EndCli.clear();
    BaiCli.clear();
    LimCli = Currency();
    CodCli = 0;
    FBusca.mstQual = mstQual;
    FBusca.PsqNumCli = PsqNumCli;
    move(Visual::AreaPrincipal(this).center() - rect().center());
    QDialog::showEvent(e);
    // The letter that opened the search stays, with the cursor after it.
    if (edtCli->text().size() == 1) {
        FCursorDepoisDaLetra = true;
        edtCli->setCursorPosition(1);
    } else {
        edtCli->clear();
    }
    edtCli->setFocus();
}

void TFCliPsq::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (FMoldura.isNull()) {
        p.fillRect(rect(), QColor(0xE8, 0xEE, 0xF6));
        p.setPen(QPen(QColor(0x0D, 0x4A, 0x8C), 4));
        p.drawRect(rect().adjusted(2, 2, -2, -2));
        return;
    }
    p.drawPixmap(rect(), FMoldura);
}

void TFCliPsq::edtCliChange() {
    FBusca.TextoMudou(edtCli->text().toStdString());
    mostraLinhas();
}

void TFCliPsq::mostraLinhas() {
    const auto& linhas = FBusca.Linhas();
    dbgCli->clearContents();
    dbgCli->setRowCount(int(linhas.size()));
    for (int i = 0; i < int(linhas.size()); ++i) {
        auto* cod = new QTableWidgetItem(QString::number(linhas[i].CliCod));
        cod->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dbgCli->setItem(i, kColCodigo, cod);
        dbgCli->setItem(i, kColCliente, new QTableWidgetItem(QString::fromStdString(linhas[i].CliPsq)));
    }
    if (!linhas.empty()) dbgCli->setCurrentCell(0, kColCliente);
}

bool TFCliPsq::edtCliKeyDown(QKeyEvent* e) {
    const int k = e->key();
    if (ehEnter(k)) {
        const bool achou = FBusca.Enter(edtCli->text().toStdString());
        mostraLinhas();
        if (achou) dbgCli->setFocus();
        return true;
    }
    if (k == Qt::Key_Down) {
        dbgCli->setFocus();
        return true;
    }
    return false;
}

bool TFCliPsq::dbgCliKeyDown(QKeyEvent* e) {
    if (ehEnter(e->key())) {
        if (dbgCli->currentRow() >= 0) escolhe(dbgCli->currentRow());
        return true;
    }
    return false;
}

void TFCliPsq::escolhe(int linha) {
    const auto& linhas = FBusca.Linhas();
    if (linha < 0 || linha >= int(linhas.size())) return;
    const TCliPsqLinha& l = linhas[size_t(linha)];
    CodCli = l.CliCod;
    NomCli = l.CliNom;
    EndCli = l.CliEnd;
    BaiCli = l.CliBai;
    CpfCli = l.CliCpf;
    LimCli = l.CliLim;
    accept();
}

void TFCliPsq::sai() {
    CodCli = 0;
    QDialog::reject();
}

void TFCliPsq::reject() { sai(); }

bool TFCliPsq::eventFilter(QObject* o, QEvent* e) {
    if (o == edtCli && e->type() == QEvent::FocusIn && FCursorDepoisDaLetra) {
        // The box selects its text when the window brings the focus to it; the
        // letter is kept unselected, so the next key adds to it.
        FCursorDepoisDaLetra = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                edtCli->deselect();
                edtCli->setCursorPosition(int(edtCli->text().size()));
            },
            Qt::QueuedConnection);
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) {
            sai();
            return true;
        }
        if (o == edtCli) return edtCliKeyDown(k);
        if (o == dbgCli) return dbgCliKeyDown(k);
    }
    return QDialog::eventFilter(o, e);
}

void TFCliPsq::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        sai();
        return;
    }
    // Enter on the dialog itself does not close it (QDialog's default button rule).
    if (ehEnter(e->key())) return;
    QDialog::keyPressEvent(e);
}
