#pragma once
// Sending an NFC-e to the authority, its offline contingency and its cancellation: the rules
// of the status letters, apart from where the document is stored, so the sale (TEcf) and the
// transfer of pending documents apply the very same rules.
//
//   sending the note (EnviaNota)
//     authorised (100/150)             -> "O" ("I" from "H": the cancellation follows); the
//                                         document becomes the nfeProc; contingency over
//     duplicate (204/539)              -> the protocol query decides: 204 is this very note;
//                                         539 names the key the authority holds for the
//                                         number, and when that note is ours (kept in CFe/
//                                         before it was sent) it becomes the sale's document
//     sent, no answer (time-out, the connection dropped while waiting — what the old engine
//                                         reported with a message containing "LIMITE")
//                                      -> 300 ms, then the protocol query: authorised -> as
//                                         above; "not in the database" (217) -> the note never
//                                         arrived: as not sent; no answer to the query either
//                                         (its fate unknown) -> as not sent too: re-made in
//                                         offline contingency and printed as such; the first
//                                         form, kept in CFe/, is taken by the 539 of the next
//                                         send when it was authorised after all
//     not sent (no connection, TLS refused, service paused 108/109)
//                                      -> first failure: the note re-made in offline
//                                         contingency (tpEmis 9, dhCont = FDHC, set to the
//                                         note's emission when unset, xJust "Sem Sinal de
//                                         Internet"), validated, signed, "F"; already "F"/"H":
//                                         FDHC kept; answer -6 (printed as contingency)
//     refused as issued too late (704: a normal note older than the authority's few minutes)
//                                      -> the sale stands at its own time: the note re-made in
//                                         offline contingency (dhCont its emission, xJust
//                                         "Autorizacao nao obtida no prazo de emissao"), which
//                                         the authority takes late, and sent at once: authorised
//                                         -> as above; not answered -> "F" as any contingency.
//                                         FDHC is not set by the refusal (the authority is up)
//     refused for its content          -> status kept, -1, the operator told by the caller
//   sending the cancellation (EnviaCancelamento), event 110111 with the justification
//   "DESFAZIMENTO DO NEGOCIO PELO CLIENTE": 101/128/135/573 -> "C", 501 -> "J", other codes
//   keep the letter; not sent -> -6.
//
// Every failure writes "Erro : " + the message into <log>/log-ENVIO-<number>-<yyyymmddhhnnss>.log.
// The calls to the authority run on a worker thread while `processa` keeps the screen alive;
// the caller stays sequential.
#include <functional>
#include <string>

#include "common/DateTime.h"
#include "common/HoraLegal.h"
#include "platform/nfe/INfceSefaz.h"

// The document being sent.
struct TDocNfce {
    std::string sit;    // status letter
    int cup = 0;        // the note's number
    std::string xml;    // the signed NFe; after authorisation the nfeProc
    std::string chave;  // 44 digits
};

// What sending needs from outside.
struct TMeiosEnvio {
    INfceSefaz* sefaz = nullptr;
    std::function<bool(const std::string& xml, std::string& erro)> valida;
    std::function<bool(std::string& xml, std::string& erro)> assina;  // a note, in place (and its QR code)
    std::function<bool(std::string& xml, std::string& erro)> assinaEvento;  // an event, in place
    std::function<void()> processa;  // the screen's message pump while waiting; may be empty
    // The clock as the emitter's legal time (TEcf::AgoraLegal); empty: the machine's clock and zone.
    std::function<THoraLegal()> agora;
    std::string pastaLog;  // "<root>/log/"
    // "<root>/CFe/": the note that stands for each sale is kept here (<key>-nfe.xml) from before
    // it is first sent; a note replaced by another form of itself (the online form of a note
    // issued again in contingency) goes to kPastaSubstituidas below it.
    std::string pastaNotas;
    int esperaConsultaMs = 300;  // pause before the protocol query after a lost answer
};

// The folder below pastaNotas of the notes replaced by another form of themselves. Nothing
// reads it as the sale's document; a 539 for a number whose first form did arrive after
// all finds that form here, and it then stands again (back in pastaNotas).
inline constexpr const char* kPastaSubstituidas = "Substituidas/";

// FDHC when no contingency is running: 01/01/2001 00:00:00.
TDateTime DataSemContingencia();

class TEnvioNfce {
  public:
    enum : int {
        kAutorizado = 0,
        kContingencia = -6,   // not authorised now: issued or kept in contingency (printed as such)
        kRecusado = -1,       // the authority refused the content, or the document cannot be used
        kInvalido = -3,       // the contingency note failed the schemas
        kSemAssinatura = -4,  // signing failed
    };
    explicit TEnvioNfce(TMeiosEnvio m) : m_(std::move(m)) {}

    // dhc is FDHC: reset at the first answer of the authority, set when a contingency begins.
    [[nodiscard]] int EnviaNota(TDocNfce& d, TDateTime& dhc);

    struct TCancelamento {
        std::string procEvento;  // procEventoNFe (the event and the authority's answer)
        std::string nProt;       // the event's protocol
        int cStat = 0;
    };
    [[nodiscard]] int EnviaCancelamento(TDocNfce& d, TDateTime& dhc, TCancelamento& c);

    // The last failure's text (also logged).
    const std::string& UltimoErro() const { return erro_; }

    // The NFe element of a document (itself, or inside an nfeProc), byte for byte.
    static std::string NotaDe(const std::string& xml);

  private:
    int Falhou(TDocNfce& d, TDateTime& dhc, const std::string& nota, const std::string& msg,
               const std::string& xJust = {});
    void Autorizada(TDocNfce& d, const std::string& nota, const std::string& protocolo);
    void Log(int cup, const std::string& msg);
    void Registra(int cup, const std::string& msg);  // the log file alone
    std::string ArquivoNota(const std::string& chave) const;
    std::string ArquivoSubstituida(const std::string& chave) const;
    std::string LeNota(const std::string& chave) const;
    void Guarda(const std::string& chave, const std::string& nota);
    // The note `nova` stands for the sale in place of `velha`: its file in pastaNotas, the
    // other's in kPastaSubstituidas.
    void Substitui(int cup, const std::string& velha, const std::string& nova, const std::string& notaNova);
    template <class F>
    auto Espera(F f) -> decltype(f());
    void Pausa(int ms);
    THoraLegal Agora() const;
    std::string Formata(TDateTime dt) const;

    TMeiosEnvio m_;
    std::string erro_;
};
