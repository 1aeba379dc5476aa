#pragma once
// TMainVenda: what the main sale screen does, without the window. The Qt screen
// (TFMain) turns its keys into calls here and draws what it is told through
// IMainTela; this class holds the mode, drives the fiscal core (TEcf) and the
// item lookup (TProduto), and writes the mode to the system record.
//
// Everything runs on the user-interface thread. While a code is processed the
// key handler is off (TeclasLigadas false) until the code field takes the focus
// again (edtCodEnter).
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/Currency.h"
#include "common/Pastas.h"
#include "fiscal/ITelaVenda.h"
#include "frontend/main/core/uMainRegras.h"
#include "frontend/main/core/uVendaEcf.h"

class ISistema;
class TDM;
class TEcf;
class TProduto;

// The data module as the main screen's flow reaches it. The program makes it after the main
// screen and before the screen is shown, so the flow asks for it at each use instead of
// keeping a reference from its construction.
using TAcessoDM = std::function<TDM&()>;

// The screen's side: controls to draw and windows to open.
// What the payment screen reports when it closes.
struct TPagamentoTela {
    TPagamentoTela(bool pago = false) : ok(pago) {}
    bool ok = false;       // paid, closed and concluded
    bool UsouCrt = false;  // a hand-entered card tender was registered
    bool UsouCpf = false;  // a consumer CPF is attached to the sale
};

class IMainTela {
  public:
    virtual ~IMainTela() = default;
    // Mode pictures and panels: 0 idle logo, 1 sales panel, 3 blocked picture.
    virtual void MostraModo(int modo) = 0;
    virtual void LabPDV(const std::string& t) = 0;
    virtual void LabUsu(const std::string& t) = 0;
    virtual std::string LabUsu() const = 0;
    virtual void Vendedor(bool visivel, const std::string& nome) = 0;
    virtual void LogoFiscal(const std::string& dsp) = 0;
    virtual void LabDsc(const std::string& t) = 0;
    virtual void LabQtd(const std::string& t) = 0;
    virtual void LabVnd(const std::string& t) = 0;
    virtual void LabSub(const std::string& t) = 0;
    virtual void LabTot(const std::string& t) = 0;
    virtual void LabQtdIte(const std::string& t) = 0;
    virtual void LabMult(const std::string& t) = 0;
    virtual void LabTrcAnt(const std::string& t) = 0;
    virtual void Hora(const std::string& hora, const std::string& data) = 0;
    virtual void CodTexto(const std::string& t) = 0;
    virtual void FocaCodigo() = 0;
    virtual void FocaLimbo() = 0;
    virtual void FocaJanela() = 0;
    virtual void Caixas(const RegrasMain::TIndicadores& ind) = 0;
    virtual void Img2Prc(bool visivel) = 0;
    virtual void ImgErrNet(bool visivel) = 0;
    virtual bool ImgErrNetVisivel() const = 0;
    virtual void ImgDspFsc(bool visivel) = 0;
    // NFC-e documents waiting to be sent (0: none): the fiscal device's picture and the count.
    virtual void DocsPendentes(int quantos) { ImgDspFsc(quantos > 0); }
    // Paid sales whose SAT or NFC-e document is not out yet (0: none).
    virtual void DocsNaoEmitidos(int quantos) {}
    virtual void ImgFltCrg(bool visivel) = 0;
    virtual void ImgErrPap(bool visivel) = 0;
    virtual void TimerAtivo(bool ativo) = 0;
    // Modal windows.
    virtual void Ajuda(const std::map<std::string, std::string>& linhas) = 0;
    virtual void ConsultaPreco() = 0;
    virtual TPagamentoTela Pagamento() = 0;
    virtual void Recebimentos() = 0;
    virtual void Menu(int oque) = 0;  // 0 closes it
    virtual void Comandas() = 0;
    // Ends the program (after a fatal check, the idle limit or a menu command).
    virtual void Fecha() = 0;
};

// The settings of config.ini "SISTEMA" the main screen reads itself.
struct TConfigMain {
    int Filial = 1;               // "FILIAL"; 0 stops the program
    std::string MstValFec = "N";  // "MOSTRA FECHAMENTO", first letter
    // Read from the configuration file given (the installation's config.ini).
    static TConfigMain Le(const std::string& configIni);
};

class TMainVenda {
  public:
    // The screen's flow over the fiscal core and the item lookup it is given (both
    // owned by the screen, created before it and freed after it). Hands the item
    // lookup and the screen's controls to the core. `sistema` is the clock and idle time,
    // starts the transfer program and tells when it ended; `pastas` the installation's
    // folders; `dm` the data module.
    TMainVenda(IMainTela& tela, TEcf& ecf, std::shared_ptr<TProduto> prod, const TConfigMain& cfg,
               ITelaVendaPtr controles, ISistema& sistema, TPastas pastas, TAcessoDM dm);
    ~TMainVenda();

    TEcf& ecf() { return *FEcf; }
    TProduto& Prod() { return *FProd; }
    TVendaEcf& venda() { return FVenda; }

    int Filial = 1;
    std::string MstValFec = "N";
    int oque = 0;
    bool EfesAtivo = true;
    int tmpFOB = 0;
    RegrasMain::TContadorTick contador;

    int Modo() const { return F_MOD_; }
    bool TeclasLigadas() const { return FTeclasLigadas; }

    // FormShow: identify the terminal, the operator of an open session and the
    // saved mode. False when the program must end (already told and closed).
    bool FormShow();
    // FormActivate: the catalogue-load icon.
    void FormActivate();
    void FazMOD(int modulo);
    // A key seen by the window; true when it was taken.
    bool FormKeyDown(int tecla, RegrasMain::TModificadores m);
    // A character typed into the code field holding `texto`: what to do with it.
    RegrasMain::TTeclaCodigo edtCodKeyPress(const std::string& texto, char c);
    // Enter in the code field.
    void edtCodExit(const std::string& codigo);
    // A code rung up with a quantity as if the cashier had typed the quantity and the
    // code (the comanda import): the same path as edtCodExit. True when the line is in
    // the sale and stored; false when it was refused (the operator was told why).
    [[nodiscard]] bool VendeCodigo(const std::string& codigo, double qtd);
    void edtCodEnter();
    void timHoraTimer();
    // Starts the transfer program unless the run started last is still going; the network
    // icon shows when it cannot be started.
    void Comunicar();
    // The run started last, once it has ended: the network icon says whether it reached
    // the back office. Called on every tick.
    void AcompanhaTransferencia();
    void TrocaCaixa(int caixa);
    std::string ConfirmaItem(Currency total);
    void MostraVendedor();
    void LimpaItemTela();
    void SwitchDual(int forcado);
    RegrasMain::TContexto Contexto() const;

  private:
    // edtCodExit's work; true when the line went into the sale and was stored.
    bool processaCodigo(const std::string& codigo);
    bool supervisor(int nivel);
    void limpaItem();
    void mostraTotais();
    void reimpressao(int trn);
    void segundaVia();
    void cancelaItem();
    void consumidor();
    void vendedor();
    void modo1();
    void modo2();
    void modo5();
    void mostraTrocoAnterior();
    // The pending documents: counted on the screen; issued (at most `maximo`) when the box
    // has no sale open and the screen waits for a code.
    void documentosPendentes(int maximo);
    void fatal(const std::string& l1, const std::string& l2 = "");

    TDM& dm() const { return FDM(); }

    IMainTela& FTela;
    ISistema& FSistema;
    TPastas FPastas;
    TAcessoDM FDM;
    long long FTransf = 0;  // the transfer program's run being watched (0: none)
    TEcf* FEcf;
    std::shared_ptr<TProduto> FProd;
    TVendaEcf FVenda;
    int F_MOD_ = 0;
    bool FTeclasLigadas = true;
    bool FFechando = false;
    int FTickPendentes = 0;
};
