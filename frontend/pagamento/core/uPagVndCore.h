#pragma once
// The sale payment screen's rules (TfPagVnd draws them): discount, tenders one after
// another chosen by function keys, each handed to the fiscal core and recorded in
// cdpag000, then change, closing, concluding and the drawer wait.
//
// The widget turns keys into calls and draws Estado(); the dialogs of the tenders are
// reached through IDialogosPag, the login, discount and message boxes through the
// operator port. Keys:
//   Escape   nothing paid: leave (Cancel); otherwise close the tender entry
//   F1       help with the keys available
//   F2       discount (supervisor login under level 3; only while nothing is paid)
//   F4..F9   DIN, CHQ, CRT, TEF, TKT, COR (each when enabled and no entry is open);
//            F9 tenders the whole amount due at once
//   Enter    in the value entry: register the tender (0 = the amount due); with the
//            sale paid but its closing or concluding refused: try them again
//
// Every key but Escape is ignored while EfesAtivo is false (the drawer wait).
#include <functional>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/DateTime.h"
#include "common/uStructs.h"
#include "frontend/pagamento/core/IEcfPag.h"

class TDM;

// The card dialog's record (TFPegCrt.FCrt).
struct TCrt {
    int Cod = -1;  // brand code CrtCod; -1 when abandoned
    std::string D_C;
    std::string Dsc;
    int Ban = 0;
    int Prc = 1;
    std::string Aut;
    std::string Tef;
    int Max = 1;
    int AdmCod = 0;
    std::string AdmDsc;
    std::string AdmCGC;
};

// What the cheque dialog (TFPegChq) leaves in its fields; empty cpf = abandoned.
struct TChq {
    std::string cpf;
    std::string bco;
    std::string doc;
    TDateTime dtv = 0;
};

// The customer chosen in the customer search; CodCli 0 when none.
struct TCliEscolhido {
    int CodCli = 0;
    std::string NomCli, EndCli, BaiCli, CpfCli;
    Currency LimCli;
};

// The dialogs the payment screens open. The Qt screens implement it with the real
// dialogs, tests with a script. Defaults answer "abandoned".
class IDialogosPag {
  public:
    virtual ~IDialogosPag() = default;
    virtual TCrt PegaCartao(const std::string& crtObr) { return {}; }
    virtual TChq PegaCheque() { return {}; }
    virtual TCliEscolhido PesquisaCliente(const std::string& mstQual, const std::string& psqNumCli) {
        return {};
    }
    // TFMessageCli: "S" or "N". `autorizar`: a supervisor's password is required.
    virtual std::string ConfirmaCli(const std::string& cpf, const std::string& nom, const std::string& ender,
                                    Currency saldo, Currency limite, bool autorizar) {
        return "N";
    }
    // The help overlay with the lines given.
    virtual void Ajuda(const std::vector<std::string>& linhas) {}
};

// What the screen draws.
struct TPagVndEstado {
    std::string labPagTot, labPagPag, labPagRst;
    std::string labLabRst = "RESTA";
    std::vector<std::string> memPag;
    std::string labPagEsp;  // kind being entered; empty: entry hidden
    bool EfesAtivo = true;
    // Paid, but the closing or the concluding was refused: the screen stays open on the
    // sale and Enter tries again.
    bool fechamentoPendente = false;
    enum Resultado { Nenhum, OK, Cancel } resultado = Nenhum;
};

class TPagVndCore {
  public:
    static constexpr int kModo = 2;          // _MOD_ while this screen is open
    static constexpr int kPassoEspera = 60;  // ms of each drawer/change wait step
    // Highest tender accepted: a scanner firing a bar code into the value field must not
    // become a payment.
    static constexpr Currency kMaxPagamento = Currency(10000);

    // The fiscal core's port, the dialogs, and the data module (the card kinds, the
    // customer's balance and movements), all from the screen that opens the payment.
    TPagVndCore(IEcfPag& ecf, IDialogosPag& dlg, TDM& dm);

    // Called by the main screen after the sale is concluded: empties its sale labels.
    std::function<void()> LimpaTelaPrincipal;
    // Draws Estado() at once: the change is on screen before the drawer wait, while the
    // cashier counts it out (the screen otherwise draws only when a key is done).
    std::function<void()> Pinta;

    // On activation: writes the sale total.
    void Ativa();
    // A key of the form (previewed before the focused control). True when consumed.
    bool Tecla(int tecla);
    // Enter in the value entry.
    void Enter(Currency valor);
    // Escape in the value entry (the form's Escape did not leave the screen).
    void EscapeEntrada();

    const TPagVndEstado& Estado() const { return FEst; }
    // The keys that act now, for the strip under the screen: the tenders of F1's
    // list while none is being entered, Enter and Escape while one is.
    std::vector<std::string> TeclasAtivas();
    bool UsouCrt = false;
    bool UsouCpf = false;
    bool UsouCor = false;

    // ConfirmaCli's rule: a supervisor is required when the limit is not 0 and
    // |limit| < |balance|.
    static bool PrecisaAutorizar(Currency saldo, Currency limite);
    // A card tender ("TEF", "CRT", "DEB", "CRE") above what is due is refused, the operator
    // told how much is due: true when refused.
    static bool CartaoAcimaDoDevido(class IOperador& op, const std::string& esp, Currency valor,
                                    Currency devido);

  private:
    // The tender keys on offer (F1's list).
    std::vector<std::string> opcoes();
    void Desconto();
    void exibePag(const std::string& esp);
    void mostraTotais();
    bool contaCorrente(Currency valor);
    void finaliza();
    // Closing (once) and concluding; false, with the sale left pending, when either failed.
    bool encerra();
    bool pendente();
    void esperaGaveta(bool houveTroco);

    IEcfPag& FEcf;
    IDialogosPag& FDlg;
    TDM& FDM;
    TPagVndEstado FEst;
    bool FFechado = false;  // FechaCupom went through for this sale
};

// "###,##0.00" of an amount, as every amount of the payment screens is shown.
std::string MascPag(Currency v);
