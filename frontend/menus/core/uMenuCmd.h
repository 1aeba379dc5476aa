#pragma once
// The main screen's two command menus (lstCmd on panSubMenu), without Qt: the operation
// menu (Alt+F10, oque 1) and the technical menu (Alt+F11 in mode 0, oque 2).
//
//   TMenuCmd menu(ecf, tela, dm, sistema, pastas);
//   auto itens = menu.FazSubMenu(oque, modo);     // what the list shows
//   bool fecha = menu.Executa(itens[i]);          // Enter / double click on an entry
//
// Executa answers false for the early stops that leave the menu open (a refused
// confirmation of "FECHAR CAIXA" or "TROCAR OPERADOR", a refused Z reduction or its
// login); otherwise the screen clears its message line, closes the menu (oque 0) and
// re-applies the mode (IMenuTela::FimDoComando).
//
// Dialogs go through the operator port; what belongs to the main screen (its mode,
// labels, pictures, timer, the download window) through IMenuTela.
#include <optional>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/DateTime.h"
#include "common/Pastas.h"

class TEcf;
class TDM;
class ISistema;

// The main screen as the menus see it.
class IMenuTela {
  public:
    virtual ~IMenuTela() = default;
    virtual int Modo() = 0;                             // _MOD_
    virtual void DefineModo(int modo) = 0;              // sets _MOD_ (applied by FimDoComando)
    virtual void MostraOperador() {}                    // operator and salesperson labels
    virtual void Timer(bool ligado) {}                  // the 6-second clock timer
    virtual void Mensagem(const std::string& texto) {}  // the message line
    virtual void EscondePapel() {}                      // the paper icon
    virtual void EscondeFaltaCarga() {}                 // imgFlt_Crg
    virtual void MostraErroRede() {}                    // imgErr_Net
    virtual void LimpaTrocoAnterior() {}                // labTrcAnt
    virtual void LimpaVenda() {}                        // the sale and the screen lines
    virtual void FechaAplicacao() {}
    // The download window (TFCrgIni) for a load kind, modally; true on success.
    virtual bool CargaInicial(int crg) { return false; }
    // The closing summary in the No/OK box; true for OK (print it).
    virtual bool MostraFechamento(const std::string& texto) { return false; }
    // The progress bar of the XML export.
    virtual void Progresso(int total) {}
    virtual void Passo() {}
    virtual void FimProgresso() {}
    // After an entry that did not stop early.
    virtual void FimDoComando() {}
};

// The cash-closing summary of one session.
struct TFechamento {
    std::string texto;                // what the screen shows
    std::vector<std::string> recibo;  // what is printed
    Currency calculado;               // the calculated cash
};
// One row of qrFecCai.
struct TLinhaFecCai {
    std::string TipDsc;
    Currency valor;
    int TipOpe = 0;
    std::string PagEsp;  // the kind's code
};
TFechamento MontaFechamento(const std::vector<TLinhaFecCai>& linhas, Currency informado);

class TMenuCmd {
  public:
    static constexpr const char* kSeparador = "-----------------------------------------------";

    // What the menus work with, from the screen that opens them: the fiscal core (its operator
    // port), the main screen, the data module, the system port (clock, shutdown) and the
    // installation's folders.
    TMenuCmd(TEcf& ecf, IMenuTela& tela, TDM& dm, ISistema& sistema, TPastas pastas);

    std::vector<std::string> FazSubMenu(int oque, int modo);
    bool Executa(const std::string& entrada);

    // The closing after "FECHAR CAIXA" was confirmed (also for the tests).
    void FechaCaixa();
    // XML export of the stored documents between two dates into a zip under the XML
    // folder: 0 with an archive, -1 when none was produced.
    int ExportaXML(TDateTime dti, TDateTime dtf);
    // Deletes every file of the folder (sub-folders untouched).
    static void ApagaTudo(const std::string& pasta);
    // The archive ExportaXML writes for the two dates.
    std::string ArquivoXML(TDateTime dti, TDateTime dtf) const;

  private:
    // How an entry ends: the menu closes (the message line cleared, FimDoComando), stays
    // open, or closes leaving its message on the line.
    enum class TFim { Conclui, MenuAberto, MantemMensagem };
    // The entries of each family; nothing for an entry not theirs.
    std::optional<TFim> ExecutaCaixa(const std::string& entrada);
    std::optional<TFim> ExecutaTecnico(const std::string& entrada);
    std::optional<TFim> ExecutaCarga(const std::string& entrada);
    std::optional<TFim> ExecutaSat(const std::string& entrada);
    TDateTime Agora() const;

    bool AbreCaixa(bool retornar);
    void Sangria(bool suprimento);
    void Cancela(bool atual);
    // The paid sales whose SAT or NFC-e document is not out: chosen one by one, issued again
    // or cancelled.
    void DocumentosPendentes();
    // The card transactions still without an outcome (pending reversal, cards of cancelled
    // sales still charged): listed, and asked of the payment manager again on request.
    void CartoesPendentes();
    bool EncerraDia();
    void ProgramaFormas();
    void Carga(int crg);
    void Reindex();
    void NaoDisponivel(const std::string& entrada);
    void ConsultaSat();
    bool TemReducaoHoje();
    std::string Config(const char* secao, const char* chave, const char* padrao);

    TEcf& FEcf;
    IMenuTela& FTela;
    TDM& FDM;
    ISistema& FSistema;
    TPastas FPastas;
};
