#pragma once
// What every dialog of the checkout shares: a borderless window framed by the
// picture "IMG_MOLDURA", large type readable from the cashier's seat, the
// dialog's own key handling on each field first, and, for the Enter-as-tab
// dialogs, Enter moving to the next field and the arrows between edit fields.
//
// A dialog never closes by itself on Escape or Enter: each one says what those
// keys do. The answer travels in the dialog's fields, never in the result code.
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QTableWidget>

#include "common/Currency.h"
#include "common/DateTime.h"

class QLabel;
class QKeyEvent;
class QPushButton;

namespace Visual {
QFont Fonte(int pontos, bool negrito = true);
// Sizes of type, in points.
inline constexpr int kTitulo = 18;
inline constexpr int kRotulo = 14;
inline constexpr int kCampo = 18;
inline constexpr int kGrade = 13;
QLabel* Rotulo(const QString& texto, int pontos = kRotulo, QWidget* pai = nullptr);
QLabel* Titulo(const QString& texto, QWidget* pai = nullptr);
QPushButton* Botao(const QString& texto, QWidget* pai = nullptr);
// A read-only, row-selecting grid in large type.
void PreparaGrade(QTableWidget* g);
QDate ParaQDate(TDateTime d);
// Where a dialog places itself: the rectangle of the program's main window (the
// outermost window above the dialog, else the active or the first visible
// top-level window), or the whole screen when there is none. Without a window
// manager nothing else centres a dialog.
QRect AreaPrincipal(const QWidget* dialogo);
TDateTime DeQDate(const QDate& d);
}  // namespace Visual

// A numeric field in the Brazilian form ("1.234,56" as typed, or "1234,56"):
// digits, grouping points, one decimal comma (the numeric keypad's decimal key
// gives a comma) and at most `decimais` places; a leading minus only when
// allowed. What is typed is read by TryStrToValor; a text that is no amount
// ("1,2,3", "12.34") is refused with a message when the cashier confirms it.
class TEdtNum : public QLineEdit {
  public:
    explicit TEdtNum(int decimais = 2, bool negativo = true, QWidget* pai = nullptr);
    void DefineDecimais(int decimais);
    int Decimais() const { return decimais_; }
    // The value typed; 0 for an empty field or a text that is no amount.
    double Valor() const;
    Currency ValorCur() const;
    // True when the text is an amount (an empty field counts as zero).
    bool Valido() const;
    // Valido(), and when not, the message "VALOR INVÁLIDO" with the text typed;
    // the field keeps the focus with its text selected for the correction.
    bool Confere();
    void DefineValor(double v);
    void DefineValor(Currency v);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Leaving the field shows the value with all its places ("50" -> "50,00").
    void focusOutEvent(QFocusEvent* e) override;

  private:
    void validador();
    int decimais_;
    bool negativo_;
};

// The date field: dd/mm/yyyy, no calendar pop-up; an impossible date cannot be
// typed (the field keeps the last valid one).
class TEdtData : public QDateEdit {
  public:
    explicit TEdtData(QWidget* pai = nullptr);
    TDateTime Data() const { return Visual::DeQDate(date()); }
    void DefineData(TDateTime d) { setDate(Visual::ParaQDate(d)); }
};

// Keys typed ahead that are still waiting to be delivered (a second Enter, the
// next command) are dropped instead of reaching the window behind.
void DescartaTeclasPendentes();

class TDlgBase : public QDialog {
  public:
    explicit TDlgBase(QWidget* pai = nullptr, bool enterComoTab = false);

  protected:
    // The dialog's own handling of a key in a field (or in the dialog itself);
    // true when handled. Runs before Enter-as-tab.
    virtual bool teclaEm(QObject* campo, QKeyEvent* e) { return false; }
    // The field lost the focus to another control of this dialog.
    virtual void saiuDe(QObject* campo) {}
    // Every time the dialog is shown, before it paints.
    virtual void aoMostrar() {}
    // Where the dialog goes when shown: centred on the main window unless overridden.
    virtual QPoint posicao() const;

    // Fields whose keys and focus the dialog watches.
    void vigia(QWidget* w);
    // Closes from the dialog's own key handling.
    void fecha();

    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Closed: the window under it takes the keyboard back. Without a window manager the
    // X server would give it to whatever window the pointer rests on.
    void done(int r) override;

    QPixmap moldura_;
    bool enterComoTab_;
    bool fechando_ = false;
};
