#pragma once
// TFCliPsq, "Pesquisar Clientes": finds a customer of cdcli000 by name, trade
// name, code or CPF and hands the chosen one's data back to the caller.
//
//   TFCliPsq psq(this);
//   psq.mstQual = ecf.FCliPsq;      // "N": name; else the trade name
//   psq.PsqNumCli = ecf.FPsqCliNum; // "CPF": the CPF; else the code
//   psq.exec();
//   if (psq.CodCli != 0) ... psq.NomCli, psq.EndCli, psq.BaiCli, psq.CpfCli, psq.LimCli
//
// The search itself is TCliPsqBusca (accounts/core/CliPsq.h); this screen turns
// keys into its calls and draws its rows. Keys:
//   typing in the box     prefix search by name/trade name (a letter first)
//   Enter in the box      contains / CPF / code / all; rows found: to the grid
//   Down in the box       to the grid
//   Enter in the grid,
//   double click a row    choose the row and close
//   Escape anywhere       CodCli 0, close
#include <QDialog>
#include <QLineEdit>
#include <QPixmap>
#include <string>

#include "accounts/core/CliPsq.h"
#include "common/Currency.h"

class QTableWidget;

// The search box: what is typed goes in upper case.
class TEdtMaiusculas : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TFCliPsq : public QDialog {
  public:
    // On the data module's connection unless another one is given (tests).
    explicit TFCliPsq(QWidget* pai = nullptr, TSQLiteConexaoPtr conexao = nullptr);

    // Set by the caller before showing.
    std::string mstQual = "N";
    std::string PsqNumCli;
    // The chosen customer; CodCli 0 when none was chosen.
    int CodCli = 0;
    std::string NomCli, EndCli, BaiCli, CpfCli;
    Currency LimCli;

    TEdtMaiusculas* edtCli = nullptr;
    QTableWidget* dbgCli = nullptr;

    // The search under the screen (its query and rows).
    const TCliPsqBusca& Busca() const { return FBusca; }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void reject() override;

  private:
    void edtCliChange();
    bool edtCliKeyDown(QKeyEvent* e);
    bool dbgCliKeyDown(QKeyEvent* e);
    void escolhe(int linha);
    void mostraLinhas();
    void sai();

    TCliPsqBusca FBusca;
    QPixmap FMoldura;
    bool FCursorDepoisDaLetra = false;
};
