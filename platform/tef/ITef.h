#pragma once
// The card-payment route (TEF) as the fiscal core sees it. The file-exchange client of
// the "TEF Dial" and "TEF Discado" manager families lives beside this file
// (TefArquivos.h); the routes that need a vendor library (D-TEF, CliSiTef) are not part
// of this terminal and answer that they are not available, naming the route.
//
// Order of calls for a sale: Cartao (CRT) once per card, each approved card kept
// pending by the manager and in the client's journal on disk; when the fiscal document
// is closed, MarcaFechada then Confirma (CNF) for each; a sale cancelled before that
// calls Desfaz (NCN) for each. After a power cut, Pendentes lists what the journal
// still holds, with the step each transaction had reached.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/uStructs.h"

// ---- card payments (TEF) --------------------------------------------------------------

enum class TTefRota { Nenhuma, TefDial, TefDisc, CliDTEF, CliSiTef };

// The route's name as the operator reads it.
std::string NomeRotaTef(TTefRota r);

// How the manager writes amounts: cents ("10000") or a decimal comma ("100,00").
enum class TTefFormatoValor { Centavos, Virgula };

struct TTefParametros {
    TTefRota rota = TTefRota::Nenhuma;
    bool multiplosCartoes = true;
    bool autoFinalizarCupom = false;
    bool autoEfetuarPagamento = false;
    bool autoAtivarGP = true;
    std::string nomeAplicacao = "REZARA/ZORBAL";
    std::string softwareHouse = "TAVRI Tecnologia Ltda ME";
    std::string versaoAplicacao;
    bool suportaSaque = false;
    bool suportaDesconto = false;
    // File exchange: the manager's request and answer folders, the terminal's own folder
    // for the journal of pending transactions, the amount format.
    std::string pastaReq;
    std::string pastaResp;
    std::string pastaEstado;
    TTefFormatoValor formatoValor = TTefFormatoValor::Centavos;
    // The manager acknowledges a request within this time or is taken as not running.
    int esperaStatusMs = 7000;
    // The longest wait for the answer once acknowledged (the manager's own screens run
    // meanwhile; the cashier and the customer are typing there).
    int esperaRespostaMs = 300000;
    // Poll interval of the answer folder.
    int intervaloMs = 4;
};

// What came of one request.
enum class TTefSituacao {
    Aprovada,          // 009-000 = 0
    Recusada,          // any other status: the manager's message is in `mensagem`
    NaoResponde,       // no status file in time, or no answer in time
    RespostaInvalida,  // an answer without a status
    Indisponivel,      // the route is not part of this terminal
    ErroLocal,         // the request could not be written, the journal could not be kept
};

// The step a pending transaction had reached, as the journal on disk says.
enum class TTefEtapa {
    Aprovada,  // approved, its sale not yet closed
    Fechada,   // the sale's fiscal document closed: confirm it
};

struct TTefTransacao {
    TTefSituacao situacao = TTefSituacao::ErroLocal;
    TTefEtapa etapa = TTefEtapa::Aprovada;
    std::string comando;     // "CRT", "ADM", "CNC", ...
    std::string id;          // operation id (001-000) of the request that produced it
    std::string referencia;  // the sale it belongs to, as the caller named it
    std::string documento;   // 002-000
    Currency valor;          // 003-000
    std::string mensagem;    // 030-000
    std::string rede, nsu, finalizacao, autorizacao;
    std::vector<std::string> comprovante;  // the voucher lines (029-NNN), both copies
    TRespostaTEF res;                      // what cdtef000 keeps
    // The manager expects a CNF (or NCN) for this answer.
    bool pendente() const { return situacao == TTefSituacao::Aprovada && !finalizacao.empty(); }
};

class ITef {
  public:
    virtual ~ITef() = default;
    virtual bool Disponivel() const = 0;
    virtual void Configura(const TTefParametros& p) = 0;
    virtual const TTefParametros& Parametros() const = 0;

    // Why the route cannot be used (empty when it can).
    virtual std::string MotivoIndisponivel() const {
        return Disponivel() ? "" : "TEF não disponível neste terminal";
    }
    // Called over and over while the manager is awaited (the screen keeps painting).
    virtual void DefineAguarda(std::function<void()> aguarda) {}

    // ATV: is the manager running?
    [[nodiscard]] virtual TTefSituacao Ativa() { return TTefSituacao::Indisponivel; }
    // CRT: a card sale of `valor` for the fiscal document `documento`. An approved card
    // is in the journal (tagged `referencia`) before this returns.
    [[nodiscard]] virtual TTefTransacao Cartao(const std::string& referencia, const std::string& documento,
                                               Currency valor) {
        return Nada();
    }
    // ADM: the manager's administrative menu. An approved answer that needs a
    // confirmation is in the journal like a card.
    [[nodiscard]] virtual TTefTransacao Administrativa(const std::string& referencia) { return Nada(); }
    // CNC: cancels an earlier (confirmed) card transaction.
    [[nodiscard]] virtual TTefTransacao Cancela(const TTefTransacao& original) { return Nada(); }
    // The sale of this pending transaction was closed: the step is written to the journal.
    [[nodiscard]] virtual bool MarcaFechada(const std::string& id) { return false; }
    // CNF / NCN of a pending transaction; on success it leaves the journal.
    [[nodiscard]] virtual bool Confirma(const TTefTransacao& t) { return false; }
    [[nodiscard]] virtual bool Desfaz(const TTefTransacao& t) { return false; }
    // The journal: every transaction approved and neither confirmed nor undone.
    virtual std::vector<TTefTransacao> Pendentes() { return {}; }

  protected:
    TTefTransacao Nada() const {
        TTefTransacao t;
        t.situacao = TTefSituacao::Indisponivel;
        t.mensagem = MotivoIndisponivel();
        return t;
    }
};
using ITefPtr = std::shared_ptr<ITef>;
