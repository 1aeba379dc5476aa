#pragma once
// TfPagRec: the receivables payment screen (mode 5), over TPagRecCore. Shown, it opens
// the customer search; the amount entry ("PAGAR") offers what the customer owes; Enter
// confirms it; then F4 cash, F5 cheque, F6 card, F7 card terminal, F8 ticket, F2
// discount (before any tender), F1 help. Escape leaves before any payment; Escape in a
// tender entry after payments discards them and leaves.
//
// The main screen (F5, "Módulo de Recebimentos"):
//   int r = AbreRecebimento(*ecf, this);   // QDialog::Accepted when received
#include <QDialog>
#include <QPixmap>
#include <memory>

#include "accounts/pagrec/core/uPagRecCore.h"

class QLabel;
class QPlainTextEdit;
class QFrame;
class QLineEdit;
class TEdtNum;
class TEcf;

class TfPagRec : public QDialog {
  public:
    TfPagRec(IEcfPag& ecf, QWidget* pai = nullptr, IDialogosPag* dlg = nullptr);
    ~TfPagRec() override;

    TPagRecCore& Regras() { return *FCore; }

    QFrame* panRec;
    QLabel *labRecCliCod, *labRecCliNom, *labRecCliend, *labAviso;
    QLabel *labRecTotCup, *labRecTotPag, *labRecRst, *labRecRstVal, *labRecEsp, *labPagar;
    QLabel* labTeclas;  // the strip of the keys that act now
    TEdtNum *edtRecTotCup, *edtRecVal;
    QPlainTextEdit* memRecPag;
    QLineEdit* limbo;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void reject() override;

  private:
    bool FormKeyDown(QObject* campo, QKeyEvent* e);
    void desenha();

    std::unique_ptr<IDialogosPag> FDlgProprio;
    std::unique_ptr<TPagRecCore> FCore;
    QPixmap FMoldura;
    bool FAberto = false;
    bool FFechando = false;
};

int AbreRecebimento(TEcf& ecf, QWidget* pai);
