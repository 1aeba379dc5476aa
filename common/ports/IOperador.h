#pragma once
// The core's one way to reach the person at the till.
//
// The Qt front end implements it with real windows; tests implement it with a
// script of answers (tests/support/OperadorScript.h). Blocking waits in the core
// call ProcessMessages() so the screen keeps painting, and poll KeyIsDown() for
// keys held down (Escape ends the scale loop and the splash's error wait).
//
// Later modules add their dialog calls here; each new call gets a default body
// so a partial implementation (the splash, a test) stays valid.
#include <memory>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/DateTime.h"
#include "common/uStructs.h"

// Virtual-key codes, numbered as the workstation keyboard reports them.
namespace Tecla {
constexpr int Enter = 0x0D;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int F1 = 0x70;
constexpr int F2 = 0x71;
constexpr int F3 = 0x72;
constexpr int F4 = 0x73;
constexpr int F5 = 0x74;
constexpr int F6 = 0x75;
constexpr int F7 = 0x76;
constexpr int F8 = 0x77;
constexpr int F9 = 0x78;
constexpr int F10 = 0x79;
constexpr int F11 = 0x7A;
constexpr int F12 = 0x7B;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Alt = 0x12;
}  // namespace Tecla

class IOperador {
  public:
    virtual ~IOperador() = default;

    // Status line of the splash (and of any window that shows progress text).
    virtual void Status(const std::string& texto) {}
    // Show the error picture of the window that shows status text.
    virtual void MostraErro() {}

    // Let pending window messages run (repaint, input).
    virtual void ProcessMessages() = 0;
    // True while the key is held down (polled state, not an event).
    virtual bool KeyIsDown(int tecla) = 0;
    // Sleep for a while without starving the screen.
    virtual void Espera(int ms);

    // Progress window of an electronic fiscal document (TfAcoCfe); the core uses
    // it through TAcoCfeTela (common/uAcoCfe.h). Open for a kind ("SAT", "NFC"),
    // lines "C" (status) and "T" (return), the certificate line plain or coloured
    // by its expiry (a TDateTime), close.
    virtual void AcoCfeAbre(const std::string& oque) {}
    virtual void AcoCfeMostra(const std::string& texto, const std::string& linha) {}
    virtual void AcoCfeMostraCrt(const std::string& texto) {}
    virtual void AcoCfeMostraCrtValidade(const std::string& texto, double validade) {}
    virtual void AcoCfeFecha() {}

    // The small "ENVIANDO EMAIL" window (TfEnvEmail) shown, not modally, while an e-mail
    // goes out, with the recipients' address; closed when the send ends.
    virtual void EnviandoEmailAbre(const std::string& endereco) {}
    virtual void EnviandoEmailFecha() {}

    // The modal two-line message box (TfMessQPara): the operator closes it.
    virtual void TfMessQPara(const std::string& linha1, const std::string& linha2) {}
    // The yes/no box (TFMessageFec): title and two lines; true for "S".
    virtual bool TFMessageFec(const std::string& titulo, const std::string& linha1,
                              const std::string& linha2) {
        return false;
    }
    // The two-line message that closes by itself after `ms` and does not wait (TfMessNPara).
    virtual void TfMessNPara(const std::string& linha1, const std::string& linha2, int ms) {}
    // The same with a title that counts down the seconds left ("title (3)") until it closes.
    virtual void TfMessNParaContagem(const std::string& titulo, const std::string& linha1,
                                     const std::string& linha2, int segundos) {
        TfMessNPara(linha1, linha2, segundos * 1000);
    }

    // The value prompts of the product lookup. Each opens with 0 selected and
    // answers what the operator confirmed; the defaults answer as Escape would.
    // The quantity prompt (TfQuant, "QUANT.:") with `decimais` places: Escape
    // answers 0; Enter on 0 or less answers 1.
    virtual double TfQuant(int decimais) { return 0; }
    // The line-total prompt (TFTotal, "Capturando Total do ítem", "TOTAL :", two
    // places): Escape, or 0 or less, answers 0.
    virtual Currency TFTotal() { return Currency(); }
    // The price prompt (TFPegVnd, two places) with the caller's caption and label
    // ("Captura Preço de Venda" / "VENDA :" for an item without a price; the cash
    // screens relabel it). Escape, or 0 or less, answers 0.
    virtual Currency TFPegVnd(const std::string& titulo, const std::string& rotulo) { return Currency(); }

    // ---- the checkout's dialogs (frontend/dialogs) ------------------------
    // Each answers what its dialog leaves in its fields; the defaults answer
    // "abandoned" so a partial implementation never approves anything.

    // The two-line message box that also closes by itself after `segundos`.
    virtual void TfMessQParaTempo(const std::string& linha1, const std::string& linha2, int segundos) {}
    // Operator login by password (TFUsu): empty code and name, level 0 when nobody.
    virtual TIdOper PedeUsuario() { return {}; }
    // Cash withdrawal or supply (TFPegSng): the amount (0 = abandoned), the
    // reason and the person responsible. Empty labMot/motivo keep the withdrawal texts.
    struct TRespSangria {
        Currency valor;
        std::string motivo;
        TIdOper aut;
    };
    virtual TRespSangria PedeSangria(const std::string& labMot, const std::string& motivo) { return {}; }
    // Withdrawal confirmation (TFMessageSan); an empty title keeps the default. True for "S".
    virtual bool TFMessageSan(const std::string& titulo, const std::string& motivo,
                              const std::string& responsavel, const std::string& dinheiro) {
        return false;
    }
    // Transaction picker (TfPsqRmp): operation "CNC" or "RMP"; 0 when none chosen.
    virtual int PedeTransacao(const std::string& operacao, const std::string& dha,
                              const std::string& modEcf) {
        return 0;
    }
    // Cancellation confirmation (TfConfCncCup): "S" with the reason code (0 for
    // the fixed reason), or "N".
    struct TRespCancelamento {
        std::string Resultado = "N";
        int motivo = 0;
    };
    virtual TRespCancelamento ConfirmaCancelamento(const std::string& pedirMotivo) { return {}; }
    // Date dialogs: TFPegDat, TFPegDadExpXML, TFPegDadLMF. OK false when refused.
    struct TRespDatas {
        bool OK = false;
        TDateTime dti = 0;  // the date of TFPegDat
        TDateTime dtf = 0;
        bool simplificado = false;  // TFPegDadLMF: rdbSimpl (else rdbCompl)
        bool arquivo = true;        // TFPegDadLMF: rdbArq (else rdbImp)
    };
    virtual TRespDatas PedeDataArquivoFiscal() { return {}; }
    virtual TRespDatas PedePeriodoExpXML() { return {}; }
    virtual TRespDatas PedeLeituraMemoriaFiscal() { return {}; }
    // Identity document for alcoholic drinks (TFMessPegDocAlcool); empty when abandoned.
    virtual std::string PedeDocAlcool() { return {}; }
    // Item search (TFItePsq) with an optional first letter; the item code, empty when none.
    virtual std::string PesquisaItem(const std::string& letra) { return {}; }
    // Line of a transaction to cancel (TEscDev): seqItem 0 when none.
    struct TRespItemDev {
        int seqItem = 0;
        Currency totItem;
    };
    virtual TRespItemDev EscolheItemDev(int pdv, const std::string& dha, int trn) { return {}; }
    // Sales person (TFTrcVen): empty code and name when none.
    virtual TIdOper EscolheVendedor() { return {}; }
    // A list to choose one line from (Enter), titled; the index chosen, -1 on Escape.
    virtual int EscolheLinha(const std::string& titulo, const std::vector<std::string>& linhas) { return -1; }
    // Consumer identification (TFCons): all empty when abandoned.
    virtual TIdCons IdentificaConsumidor() { return {}; }
    // Discount on a sale total (TFDesc): the discount amount, 0 when abandoned.
    virtual Currency PedeDesconto(Currency total) { return {}; }
};

using IOperadorPtr = std::shared_ptr<IOperador>;

// The process-wide operator port: the front end installs its implementation at
// start-up, tests install a script. Until then a silent one answers (no key down).
IOperador& Operador();
void DefineOperador(IOperadorPtr op);
