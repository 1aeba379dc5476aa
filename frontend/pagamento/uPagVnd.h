#pragma once
// TfPagVnd: the sale payment screen (mode 2), over the rules of TPagVndCore. The form
// sees every key before its controls; it turns them into calls on the rules and
// draws what they say: TOTAL, PAGO, RESTA/TROCO, the journal of tenders and the tender
// entry (its kind box and value field), shown only while a tender is being entered.
#include <QDialog>
#include <QPixmap>
#include <memory>

#include "frontend/pagamento/core/uPagVndCore.h"

class QLabel;
class QPlainTextEdit;
class QFrame;
class TEdtNum;
class QLineEdit;

// The dialogs of the tenders on the real windows (TFPegCrt, TFPegChq, TFCliPsq,
// TFMessageCli, TFHelp), each created for one use.
class TDialogosPagQt : public IDialogosPag {
  public:
    explicit TDialogosPagQt(QWidget* pai) : FPai(pai) {}
    TCrt PegaCartao(const std::string& crtObr) override;
    TChq PegaCheque() override;
    TCliEscolhido PesquisaCliente(const std::string& mstQual, const std::string& psqNumCli) override;
    std::string ConfirmaCli(const std::string& cpf, const std::string& nom, const std::string& ender,
                            Currency saldo, Currency limite, bool autorizar) override;
    void Ajuda(const std::vector<std::string>& linhas) override;

  private:
    QWidget* FPai;
};

class TfPagVnd : public QDialog {
  public:
    // `topo`: the top edge, in the parent's coordinates (10 pixels below the salesperson
    // picture when visible, else below the terminal picture). dlg null: the real dialogs.
    TfPagVnd(IEcfPag& ecf, QWidget* pai, int topo = 10, IDialogosPag* dlg = nullptr);
    ~TfPagVnd() override;

    TPagVndCore& Regras() { return *FCore; }
    bool UsouCrt() const { return FCore->UsouCrt; }
    bool UsouCpf() const { return FCore->UsouCpf; }
    bool UsouCor() const { return FCore->UsouCor; }

    QFrame* panPag;
    QLabel *labPagTot, *labPagPag, *labPagRst, *labLabRst, *labPagEsp;
    QLabel* labTeclas;  // the strip of the keys that act now
    QPlainTextEdit* memPag;
    TEdtNum* edtPagVal;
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
    std::unique_ptr<TPagVndCore> FCore;
    QPixmap FMoldura;
    int FTopo;
    bool FFechando = false;
};

// Qt key -> the terminal's key code (Tecla::); 0 for keys the screens do not use.
int TeclaDe(const QKeyEvent* e);
