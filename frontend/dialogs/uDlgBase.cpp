#include "frontend/dialogs/uDlgBase.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTimer>

#include "common/FormatFloat.h"
#include "frontend/common/uRecurso.h"
#include "frontend/dialogs/uMsgQPara.h"

namespace {
// A selected row keeps the text colour of its cells (the state of a sale, a
// cancelled line): only the background turns grey.
class TDelegadoCor : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        const QVariant cor = i.data(Qt::ForegroundRole);
        const QColor texto = cor.isValid() ? cor.value<QBrush>().color() : QColor(Qt::black);
        o->palette.setColor(QPalette::HighlightedText, texto);
        o->palette.setColor(QPalette::Highlight, QColor(0xC0, 0xC0, 0xC0));
    }
};
}  // namespace

namespace {
// Eats every key event until the event loop has gone round once.
class TComeTeclas : public QObject {
  public:
    TComeTeclas() {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { deleteLater(); });
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        return e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease ||
               e->type() == QEvent::ShortcutOverride;
    }
};
}  // namespace

void DescartaTeclasPendentes() {
    QCoreApplication::removePostedEvents(nullptr, QEvent::KeyPress);
    QCoreApplication::removePostedEvents(nullptr, QEvent::KeyRelease);
    new TComeTeclas;
}

namespace Visual {

QFont Fonte(int pontos, bool negrito) {
    QFont f(QApplication::font());
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

QLabel* Rotulo(const QString& texto, int pontos, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    l->setFont(Fonte(pontos));
    l->setStyleSheet("color: #000080; background: transparent;");
    return l;
}

QLabel* Titulo(const QString& texto, QWidget* pai) {
    auto* l = Rotulo(texto, kTitulo, pai);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet("color: #FFFFFF; background: #0D4A8C; border-radius: 6px; padding: 6px 12px;");
    return l;
}

QPushButton* Botao(const QString& texto, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setFont(Fonte(kRotulo));
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setMinimumSize(120, 44);
    return b;
}

void PreparaGrade(QTableWidget* g) {
    g->setFont(Fonte(kGrade, false));
    g->horizontalHeader()->setFont(Fonte(kGrade));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(QFontMetrics(g->font()).height() + 10);
    g->setTabKeyNavigation(false);
    g->setWordWrap(false);
    g->setItemDelegate(new TDelegadoCor(g));
    QPalette p = g->palette();
    p.setColor(QPalette::Highlight, QColor(0xC0, 0xC0, 0xC0));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    g->setPalette(p);
}

QDate ParaQDate(TDateTime d) {
    int a, m, dd;
    DecodeDate(d, a, m, dd);
    return QDate(a, m, dd);
}

TDateTime DeQDate(const QDate& d) { return EncodeDate(d.year(), d.month(), d.day()); }

QRect AreaPrincipal(const QWidget* dialogo) {
    const QWidget* w = dialogo ? dialogo->parentWidget() : nullptr;
    while (w && w->parentWidget()) w = w->parentWidget();
    if (!w || !w->isVisible()) {
        w = nullptr;
        QWidget* ativa = QApplication::activeWindow();
        while (ativa && ativa->parentWidget()) ativa = ativa->parentWidget();
        if (ativa && ativa != dialogo && ativa->isVisible()) w = ativa;
        if (!w)
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t != dialogo && t->isVisible() && !qobject_cast<QDialog*>(t) &&
                    t->windowType() == Qt::Window)
                    w = t;
    }
    if (w) return w->geometry();
    QScreen* s = dialogo && dialogo->screen() ? dialogo->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace Visual

// ---- TEdtNum ------------------------------------------------------------------

TEdtNum::TEdtNum(int decimais, bool negativo, QWidget* pai)
    : QLineEdit(pai), decimais_(decimais), negativo_(negativo) {
    setFont(Visual::Fonte(Visual::kCampo));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMaxLength(18);
    validador();
    DefineValor(0.0);
}

void TEdtNum::DefineDecimais(int decimais) {
    decimais_ = decimais < 0 ? 0 : decimais;
    validador();
    DefineValor(Valor());
}

void TEdtNum::validador() {
    // Only the characters of an amount, and no more places than the field
    // keeps after its one comma; whether the grouping points sit right is read
    // on Enter, so a misplaced point is told to the cashier, not dropped.
    QString re = negativo_ ? "-?" : "";
    re += "[0-9.]{0,20}";
    if (decimais_ > 0) re += QString("(,[0-9]{0,%1})?").arg(decimais_);
    setValidator(new QRegularExpressionValidator(QRegularExpression("^" + re + "$"), this));
}

static bool vazio(const std::string& t) { return t.find_first_not_of(' ') == std::string::npos || t == "-"; }

double TEdtNum::Valor() const {
    double v = 0;
    const std::string t = text().toStdString();
    if (vazio(t) || !TryStrToValor(t, v, decimais_)) return 0;
    return v;
}

Currency TEdtNum::ValorCur() const {
    Currency v;
    const std::string t = text().toStdString();
    if (vazio(t) || !TryStrToValor(t, v, decimais_)) return Currency();
    return v;
}

bool TEdtNum::Valido() const {
    const std::string t = text().toStdString();
    double v = 0;
    return vazio(t) || TryStrToValor(t, v, decimais_);
}

bool TEdtNum::Confere() {
    if (Valido()) return true;
    {
        TfMessQPara m(window());
        m.labLin1->setText("VALOR INVÁLIDO");
        m.labLin2->setText("\"" + text() + "\" - digite como 1.234,56");
        m.exec();
    }
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return false;
}

static std::string mascara(int decimais) {
    return decimais > 0 ? "0." + std::string(size_t(decimais), '0') : "0";
}

void TEdtNum::DefineValor(double v) { setText(QString::fromStdString(FormatFloat(mascara(decimais_), v))); }

void TEdtNum::DefineValor(Currency v) { setText(QString::fromStdString(FormatFloat(mascara(decimais_), v))); }

void TEdtNum::keyPressEvent(QKeyEvent* e) {
    // The numeric keypad's decimal key gives a point on some layouts; here it is
    // the decimal comma. A point from the main keyboard stays a grouping point.
    if (e->text() == "." && (e->modifiers() & Qt::KeypadModifier)) {
        QKeyEvent virgula(e->type(), Qt::Key_Comma, e->modifiers(), ",");
        QLineEdit::keyPressEvent(&virgula);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TEdtNum::focusOutEvent(QFocusEvent* e) {
    // A text that is no amount stays as typed until the cashier corrects it.
    if (Valido()) {
        if (decimais_ <= 4)
            DefineValor(ValorCur());
        else
            DefineValor(Valor());
    }
    QLineEdit::focusOutEvent(e);
}

// ---- TEdtData -----------------------------------------------------------------

TEdtData::TEdtData(QWidget* pai) : QDateEdit(pai) {
    setDisplayFormat("dd/MM/yyyy");
    setCalendarPopup(false);
    setFont(Visual::Fonte(Visual::kCampo));
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setMinimumWidth(QFontMetrics(font()).horizontalAdvance("00/00/00000") + 24);
}

// ---- TDlgBase -------------------------------------------------------------------

TDlgBase::TDlgBase(QWidget* pai, bool enterComoTab) : QDialog(pai), enterComoTab_(enterComoTab) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, false);
    try {
        CarregaRecursoPNG("IMG_MOLDURA", moldura_);
    } catch (const ERecurso&) {
        moldura_ = QPixmap();  // a plain frame is painted instead
    }
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(p);
}

QPoint TDlgBase::posicao() const {
    const QRect r = Visual::AreaPrincipal(this);
    return r.center() - QPoint(width() / 2, height() / 2);
}

void TDlgBase::vigia(QWidget* w) { w->installEventFilter(this); }

void TDlgBase::fecha() {
    fechando_ = true;
    reject();
}

static bool ehMultilinhaOuGrade(QObject* o) {
    return qobject_cast<QAbstractItemView*>(o) || qobject_cast<QTextEdit*>(o) ||
           qobject_cast<QPlainTextEdit*>(o);
}

static bool ehCampoDeEdicao(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
}

bool TDlgBase::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            if (auto* num = dynamic_cast<TEdtNum*>(o); num && !num->Confere()) return true;
        if (teclaEm(o, k)) return true;
        const int key = k->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enterComoTab_ && !ehMultilinhaOuGrade(o)) {
            if (enter) {
                focusNextChild();
                return true;
            }
            if ((key == Qt::Key_Up || key == Qt::Key_Down) && ehCampoDeEdicao(qobject_cast<QWidget*>(o))) {
                // Up and down walk the edit fields, skipping buttons and lists.
                QWidget* w = qobject_cast<QWidget*>(o);
                for (int i = 0; i < 64; ++i) {
                    w = key == Qt::Key_Down ? w->nextInFocusChain() : w->previousInFocusChain();
                    if (!w || w == o) break;
                    if (w->window() == this && ehCampoDeEdicao(w) && w->isVisible() && w->isEnabled()) {
                        w->setFocus(Qt::TabFocusReason);
                        break;
                    }
                }
                return true;
            }
        }
        // The dialog decides what Enter and Escape do; nothing else may close it.
        if (enter || key == Qt::Key_Escape) return true;
    } else if (e->type() == QEvent::FocusOut && !fechando_ && isVisible()) {
        const auto motivo = static_cast<QFocusEvent*>(e)->reason();
        // A message box taking the focus is not the cashier leaving the field.
        if (motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason ||
            motivo == Qt::MouseFocusReason || motivo == Qt::OtherFocusReason ||
            motivo == Qt::ShortcutFocusReason)
            saiuDe(o);
    }
    return QDialog::eventFilter(o, e);
}

void TDlgBase::keyPressEvent(QKeyEvent* e) {
    if (teclaEm(this, e)) return;
    const int key = e->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) return;
    QDialog::keyPressEvent(e);
}

void TDlgBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    if (moldura_.isNull()) {
        p.fillRect(r, QColor(0x0D, 0x4A, 0x8C));
        p.fillRect(r.adjusted(6, 6, -6, -6), QColor(0xF4, 0xF6, 0xF8));
        return;
    }
    // Nine pieces: the corners as drawn, the edges and the middle stretched, so
    // the border keeps its width whatever the dialog's size.
    const int m = 24;
    const QRect s = moldura_.rect();
    const int sw = s.width(), sh = s.height(), w = r.width(), h = r.height();
    auto peca = [&](QRect de, QRect para) { p.drawPixmap(para, moldura_, de); };
    peca({0, 0, m, m}, {0, 0, m, m});
    peca({sw - m, 0, m, m}, {w - m, 0, m, m});
    peca({0, sh - m, m, m}, {0, h - m, m, m});
    peca({sw - m, sh - m, m, m}, {w - m, h - m, m, m});
    peca({m, 0, sw - 2 * m, m}, {m, 0, w - 2 * m, m});
    peca({m, sh - m, sw - 2 * m, m}, {m, h - m, w - 2 * m, m});
    peca({0, m, m, sh - 2 * m}, {0, m, m, h - 2 * m});
    peca({sw - m, m, m, sh - 2 * m}, {w - m, m, m, h - 2 * m});
    peca({m, m, sw - 2 * m, sh - 2 * m}, {m, m, w - 2 * m, h - 2 * m});
}

void TDlgBase::showEvent(QShowEvent* e) {
    fechando_ = false;
    adjustSize();
    move(posicao());
    aoMostrar();
    QDialog::showEvent(e);
}

void TDlgBase::done(int r) {
    // Only a dialog that takes the keyboard hands it on (a notice shown without taking it
    // leaves the keyboard where it is); a modal dialog still open under it comes first.
    const bool tomaTeclado =
        !testAttribute(Qt::WA_ShowWithoutActivating) && !(windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QDialog::done(r);
    if (!tomaTeclado) return;
    QWidget* alvo = QApplication::activeModalWidget();
    if (!alvo || alvo == this || !alvo->isVisible())
        alvo = parentWidget() ? parentWidget()->window() : nullptr;
    if (alvo && alvo != this && alvo->isVisible()) alvo->activateWindow();
}

void TDlgBase::closeEvent(QCloseEvent* e) {
    fechando_ = true;
    QDialog::closeEvent(e);
}
