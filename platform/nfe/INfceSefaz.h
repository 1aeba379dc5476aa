#pragma once
// The NFC-e web services as the fiscal core uses them: one signed note sent for
// authorisation (a synchronous batch of one), the protocol of a note queried by its
// access key, a signed event (cancellation, 110111) sent, and a signed request voiding a
// range of numbers no note will use (inutilização, inutNFe). The SOAP client over
// TLS with the A1 certificate lives in platform/nfe/ws/; until a terminal carries it,
// SefazIndisponivel() answers every call with TRespostaSefaz::Situacao::Indisponivel.
//
// Every call answers a named result and never raises: a transport failure is an
// answer like any other, told apart by `situacao`.
#include <memory>
#include <string>

struct TRespostaSefaz {
    enum class Situacao {
        Respondeu,     // the service answered: cStat/xMotivo hold its answer
        SemResposta,   // sent, but no answer came (time-out, connection dropped): query before deciding
        NaoEnviado,    // could not be sent at all (no route, TLS refused, service down)
        Indisponivel,  // this terminal has no web-service client
    };
    Situacao situacao = Situacao::Indisponivel;
    int cStat = 0;  // of the note (protNFe/infProt), the event (retEvento/infEvento) or the voiding (infInut)
    std::string xMotivo;
    std::string nProt;      // protocol number when authorised / registered
    std::string dhRecbto;   // as the service wrote it
    std::string protocolo;  // the <protNFe> (<retEvento>, <retInutNFe>) element as answered, to keep
    std::string erro;       // transport or local error text when not answered

    bool Respondeu() const { return situacao == Situacao::Respondeu; }
    // 100 authorised, 150 authorised out of time.
    bool Autorizada() const { return Respondeu() && (cStat == 100 || cStat == 150); }
};

// Where and as whom the client talks: filled by the NFC-e engine from the branch.
struct TSefazParametros {
    std::string uf;               // web-service state ("SP")
    int ambiente = 2;             // 1 production, 2 homologation
    std::string certificado;      // PKCS#12 file of the A1 certificate
    std::string senha;            // its password: a secret, never logged
    std::string cnpj;             // the emitter's
    std::string tabelaEnderecos;  // the endpoint table shipped with the installation (may be empty)
};

class INfceSefaz {
  public:
    virtual ~INfceSefaz() = default;
    virtual bool Disponivel() const = 0;
    virtual void Configura(const TSefazParametros& p) = 0;
    // The signed <NFe> element as stored; `chave` its 44-digit access key.
    [[nodiscard]] virtual TRespostaSefaz Autoriza(const std::string& nfeAssinada,
                                                  const std::string& chave) = 0;
    [[nodiscard]] virtual TRespostaSefaz ConsultaProtocolo(const std::string& chave) = 0;
    // The signed <evento> element (the engine's AssinaEvento signs it).
    [[nodiscard]] virtual TRespostaSefaz EnviaEvento(const std::string& eventoAssinado) = 0;
    // The signed <inutNFe> element (the engine's AssinaInutilizacao signs it): cStat 102 when
    // the range is voided. A client without the service answers Indisponivel.
    [[nodiscard]] virtual TRespostaSefaz Inutiliza(const std::string& inutAssinado);
};
using INfceSefazPtr = std::shared_ptr<INfceSefaz>;

// The client of a terminal without web services: every answer is Indisponivel with
// the text "NFC-e: envio à SEFAZ não disponível neste terminal".
INfceSefazPtr SefazIndisponivel();
