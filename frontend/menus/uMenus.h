#pragma once
// The main screen's command menus as windows.
//
//   AbreMenuOperacoes(*ecf, tela, this);   // Alt+F10
//   AbreMenuTecnico(*ecf, tela, this);     // Alt+F11, mode 0
//
// Each shows the entries of TMenuCmd for the screen's mode in a list over the main
// screen; Enter (or a double click) runs the selected entry; the separators cannot be
// chosen; Escape closes the list. An entry that stops early (a refused confirmation)
// leaves the list open; any other closes it after IMenuTela::FimDoComando.
//
// TFFechamento shows the cash-closing summary with the buttons NO and OK; the main
// screen's IMenuTela::MostraFechamento can simply answer MostraFechamentoQt(texto, this).
#include <QDialog>
#include <memory>

#include "frontend/menus/core/uMenuCmd.h"

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TEcf;

class TFMenuCmd : public QDialog {
  public:
    TFMenuCmd(TEcf& ecf, IMenuTela& tela, int oque, QWidget* pai = nullptr);

    QListWidget* lstCmd;
    const std::vector<std::string>& Itens() const { return FItens; }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    void lstCmdDblClick();
    TMenuCmd FMenu;
    IMenuTela& FTela;
    std::vector<std::string> FItens;
};

class TFFechamento : public QDialog {
  public:
    explicit TFFechamento(const std::string& texto, QWidget* pai = nullptr);
    QPlainTextEdit* memTexto;
    QPushButton *btnOK, *btnNO;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
};

void AbreMenuOperacoes(TEcf& ecf, IMenuTela& tela, QWidget* pai);
void AbreMenuTecnico(TEcf& ecf, IMenuTela& tela, QWidget* pai);
bool MostraFechamentoQt(const std::string& texto, QWidget* pai);
// The download window (TFCrgIni) for a load kind (0 catalogue, 1 customers, 2 users,
// 3 parameters), modally, with the fiscal device, terminal and branch of the core; true
// when every download went through. IMenuTela::CargaInicial can answer it directly; the
// caller switches its timer and shows imgErr_Net as TMenuCmd asks.
bool FazCrgIni(TEcf& ecf, int crg, QWidget* pai);
