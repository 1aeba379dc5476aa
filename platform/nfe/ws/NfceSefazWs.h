#pragma once
// The web-service client the NFC-e engine carries (INfceSefaz), over TSefazWs: SOAP 1.2 over
// HTTPS with the A1 certificate, the endpoint table of the installation.
//
// How far a request went maps onto the engine's answer:
//   answered              -> Respondeu (cStat of the note's protNFe, or of the batch when the
//                            authority answered without one: 225 schema, 108/109 paused)
//   sent, no answer       -> SemResposta (query the protocol before deciding)
//   not sent / refused by HTTP / certificate -> NaoEnviado
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/nfe/INfceSefaz.h"
#include "platform/nfe/ws/SefazWs.h"

namespace nfe::ws {

// Transport settings the engine's parameters do not carry (config.ini, section "NFC").
struct TTransporteSefaz {
    std::string caBundle;  // "CA SEFAZ": CA file for the authority's certificate; empty = the system's
    bool verificaServidor = true;  // "VERIFICA CERTIFICADO SEFAZ" = "N" only in a laboratory
    int timeoutMs = 15000;         // "TEMPO LIMITE SEFAZ": per call, authorisation
    int timeoutConexaoMs = 4000;
    std::string pastaDat;  // where nfce-ws.ini and nfce-ws.local.ini are (the installation's dat/)
};

class TNfceSefazWs : public INfceSefaz {
  public:
    explicit TNfceSefazWs(TTransporteSefaz t = {}) : t_(std::move(t)) {}
    bool Disponivel() const override { return true; }
    void Configura(const TSefazParametros& p) override;
    [[nodiscard]] TRespostaSefaz Autoriza(const std::string& nfeAssinada, const std::string& chave) override;
    [[nodiscard]] TRespostaSefaz ConsultaProtocolo(const std::string& chave) override;
    [[nodiscard]] TRespostaSefaz EnviaEvento(const std::string& eventoAssinado) override;
    [[nodiscard]] TRespostaSefaz Inutiliza(const std::string& inutAssinado) override;

  private:
    std::shared_ptr<TSefazWs> Cliente();
    std::mutex mutex_;
    TTransporteSefaz t_;
    TSefazParametros p_;
    std::shared_ptr<TSefazWs> ws_;
    std::atomic<std::int64_t> lote_{0};
};

}  // namespace nfe::ws
