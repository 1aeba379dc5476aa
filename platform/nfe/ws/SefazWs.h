#pragma once
// The NFC-e web services of the state tax authority (SEFAZ), over SOAP 1.2 with libcurl.
//
// Services used by the terminal (layout 4.00):
//   NFeAutorizacao4/nfeAutorizacaoLote     one signed note per batch, synchronous (indSinc 1)
//   NFeConsultaProtocolo4/nfeConsultaNF    the protocol of a note, by access key
//   NFeStatusServico4/nfeStatusServicoNF   whether the service is up
//   NFeRecepcaoEvento4/nfeRecepcaoEvento   a signed event (cancellation 110111)
//   NFeInutilizacao4/nfeInutilizacaoNF     a signed request voiding a range of unused numbers
//
// Transport: HTTPS with the emitter's A1 certificate (PKCS#12) as the client certificate,
// loaded once per client; old-format files (RC2-40) need OpenSSL's legacy provider, which
// is loaded before the first load. The server's certificate is verified against the
// configured CA bundle (the system's when none is given); `VerificaServidor` false turns that
// off, for a laboratory only. One connection is kept and reused between calls; each call has
// its own time-out. A client serves one thread at a time (calls are serialised).
//
// Every call answers a named result and never raises for transport or format failures.
// `TEnvio` says how far the request went, which is what decides what the caller may do:
//   Respondido   an answer came back and was parsed (look at its cStat)
//   NaoEnviado   nothing reached the authority (no connection, TLS refused, time-out while
//                connecting): safe to issue the note in contingency
//   Incerto      the request went out and no usable answer came back (time-out or the
//                connection dropped while waiting): the authority may have processed it, so
//                the note's protocol must be queried before deciding anything
//   Recusado     the server answered with an HTTP or SOAP error: nothing was processed
//   Certificado  the client certificate could not be loaded (file, password, format)
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/nfe/ws/EnderecosSefaz.h"

namespace nfe::ws {

enum class TEnvio { Respondido, NaoEnviado, Incerto, Recusado, Certificado };
const char* NomeEnvio(TEnvio e);

// Settings of one client: the authority, the certificate, the transport.
struct TSefazCfg {
    std::string uf;                // the emitter's state ("SP"), picks the endpoints
    int ambiente = 2;              // 1 production, 2 homologation
    std::string certificado;       // PKCS#12 (A1) file
    std::string senha;             // its password: a secret, never logged
    std::string caBundle;          // CA file for the server's certificate; empty = the system's
    bool verificaServidor = true;  // false only in a laboratory
    int timeoutConexaoMs = 4000;   // to connect (TCP + TLS)
    int timeoutAutorizacaoMs = 15000;
    int timeoutConsultaMs = 8000;  // protocol query, status, event
    TEnderecosSefaz enderecos;     // the endpoint table (EnderecosSefaz.h)
};

// What every answer carries.
struct TRetornoWs {
    TEnvio envio = TEnvio::NaoEnviado;
    std::string erro;  // transport, HTTP or format failure (no secrets in it)
    long http = 0;     // HTTP status of the answer, when one came
    int cStat = 0;     // the answer's own status (batch level)
    std::string xMotivo;
    std::string xml;  // the answer payload as received (retEnviNFe, retConsSitNFe, ...)
    bool Respondido() const { return envio == TEnvio::Respondido; }
};

// protNFe/infProt of a note.
struct TProtocoloNFe {
    int cStat = 0;
    std::string xMotivo;
    std::string chNFe;
    std::string nProt;
    std::string dhRecbto;
    std::string digVal;
    std::string xml;  // the protNFe element, with the NF-e namespace declared
    bool Autorizado() const { return cStat == 100 || cStat == 150; }
};

struct TAutorizacao : TRetornoWs {
    std::optional<TProtocoloNFe> prot;
};

struct TConsultaProtocolo : TRetornoWs {
    std::string chNFe;
    std::optional<TProtocoloNFe> prot;     // when the note is known
    std::vector<std::string> procEventos;  // procEventoNFe elements (cancellation ...)
};

struct TStatusServico : TRetornoWs {
    int tMed = 0;
    bool EmOperacao() const { return Respondido() && cStat == 107; }
};

struct TRetornoEvento : TRetornoWs {
    int cStatEvento = 0;  // retEvento/infEvento/cStat
    std::string xMotivoEvento;
    std::string nProtEvento;
    std::string retEventoXml;  // the retEvento element, with the NF-e namespace declared
};

// retInutNFe/infInut: 102 the range is voided (nProt its protocol); any other code refused it.
struct TRetornoInutilizacao : TRetornoWs {
    std::string nProt;
    std::string dhRecbto;
    std::string retInutXml;  // the retInutNFe element, with the NF-e namespace declared
    bool Homologada() const { return Respondido() && cStat == 102; }
};

// The access key a duplicate rejection points at: 539 carries the authorised note's key as
// "[chNFe:...]" in xMotivo; 204 is the very note sent. Empty when there is none.
std::string ChaveDaDuplicidade(const TProtocoloNFe& prot);

class TSefazWs {
  public:
    explicit TSefazWs(TSefazCfg cfg);
    ~TSefazWs();
    TSefazWs(const TSefazWs&) = delete;
    TSefazWs& operator=(const TSefazWs&) = delete;

    const TSefazCfg& Cfg() const { return cfg_; }

    // Loads the certificate now (else at the first call). Empty when it loaded, else the reason.
    [[nodiscard]] std::string CarregaCertificado();

    // One signed NFe element (as signed: no re-indenting), in a synchronous batch of one.
    [[nodiscard]] TAutorizacao Autoriza(const std::string& nfeAssinada, std::int64_t idLote);
    [[nodiscard]] TConsultaProtocolo ConsultaProtocolo(const std::string& chave);
    [[nodiscard]] TStatusServico StatusServico();
    // One signed evento element, in a batch of one.
    [[nodiscard]] TRetornoEvento EnviaEvento(const std::string& eventoAssinado, std::int64_t idLote);
    // One signed inutNFe element (MontaInutilizacao, signed). cStat/xMotivo are infInut's.
    [[nodiscard]] TRetornoInutilizacao Inutiliza(const std::string& inutAssinado);

  private:
    struct Impl;
    TSefazCfg cfg_;
    std::unique_ptr<Impl> impl_;
    std::mutex mutex_;
};

// ---- documents around the web services -------------------------------------------------

// The cancellation event (110111) of a note, unsigned: the `evento` element with infEvento
// Id "ID110111" + key + nSeqEvento as two digits. dhEvento in the TDateTimeUTC form
// ("2026-12-13T10:00:00-03:00"). The text values are escaped here.
struct TEventoCancelamento {
    int cOrgao = 0;  // IBGE code of the state
    int tpAmb = 2;
    std::string cnpj;  // the emitter's
    std::string chNFe;
    std::string dhEvento;
    int nSeqEvento = 1;
    std::string nProt;  // the note's authorisation protocol
    std::string xJust;  // 15 to 255 characters
};
std::string MontaEventoCancelamento(const TEventoCancelamento& e);
// The Id the event's signature references ("ID110111<key><nn>").
std::string IdEventoCancelamento(const std::string& chave, int nSeqEvento);

// The request voiding the numbers nNFIni..nNFFin of a series (inutNFe 4.00), unsigned: infInut
// with Id "ID" + cUF(2) + ano(2) + CNPJ(14) + mod(2) + serie(3) + nNFIni(9) + nNFFin(9). The
// signature (enveloped, referencing that Id) goes after infInut, inside inutNFe.
struct TPedidoInutilizacao {
    int cUF = 0;  // IBGE code of the emitter's state
    int tpAmb = 2;
    int ano = 0;       // the year the numbers belong to, two digits (26 for 2026)
    std::string cnpj;  // the emitter's, 14 digits
    int mod = 65;
    int serie = 0;               // 0 to 999
    int nNFIni = 0, nNFFin = 0;  // 1 to 999999999, nNFIni <= nNFFin
    std::string xJust;           // 15 to 255 characters, no blanks at either end
};
// The fields out of the layout's bounds, one per line; empty when the request can be made.
std::string ErrosInutilizacao(const TPedidoInutilizacao& p);
std::string IdInutilizacao(const TPedidoInutilizacao& p);
// The inutNFe element; raises std::invalid_argument with ErrosInutilizacao's text when the
// request cannot be made. The text values are escaped here.
std::string MontaInutilizacao(const TPedidoInutilizacao& p);
// ProcInutNFe (so the official schema names it): the signed request and the authority's retInutNFe, the
// document kept.
std::string MontaProcInut(const std::string& inutAssinado, const std::string& retInut);

// nfeProc: the signed note and its protocol, the document the law requires to be kept.
std::string MontaProcNFe(const std::string& nfeAssinada, const std::string& protNFe);
// procEventoNFe: the signed event and the authority's retEvento.
std::string MontaProcEvento(const std::string& eventoAssinado, const std::string& retEvento);

// The XML text without its declaration (<?xml ...?>) and surrounding blanks.
std::string SemDeclaracao(const std::string& xml);

}  // namespace nfe::ws
