/*
 * Adapts the lower-level TSefazWs client to the engine's INfceSefaz answers. Cliente builds one
 * shared TSefazWs under mutex_ from the engine's parameters (p_) and the transport settings (t_),
 * and Configura drops it so the next call rebuilds it. Each operation calls the client and maps
 * the outcome: anything unanswered goes through Falha, and an answer is copied from the note's
 * protocol, the event result or the batch status. lote_ is reseeded from the clock whenever the
 * client is rebuilt and incremented for each authorisation and event.
 */
#include "platform/nfe/ws/NfceSefazWs.h"

#include <chrono>

namespace nfe::ws {

namespace {

// Only Incerto becomes SemResposta; NaoEnviado, Recusado and Certificado all become NaoEnviado. An
// empty error falls back to the outcome's name, e.g. "sem resposta".
TRespostaSefaz Falha(const TRetornoWs& r) {
    TRespostaSefaz s;
    s.situacao = r.envio == TEnvio::Incerto ? TRespostaSefaz::Situacao::SemResposta
                                            : TRespostaSefaz::Situacao::NaoEnviado;
    s.erro = r.erro.empty() ? std::string(NomeEnvio(r.envio)) : r.erro;
    return s;
}

// The batch's own answer, when the authority answered without a note or event result.
TRespostaSefaz DoLote(const TRetornoWs& r) {
    TRespostaSefaz s;
    s.situacao = TRespostaSefaz::Situacao::Respondeu;
    s.cStat = r.cStat;
    s.xMotivo = r.xMotivo;
    return s;
}

// Carries the protocol's own XML as protocolo, besides its status, number and receipt time.
TRespostaSefaz DoProtocolo(const TProtocoloNFe& p) {
    TRespostaSefaz s;
    s.situacao = TRespostaSefaz::Situacao::Respondeu;
    s.cStat = p.cStat;
    s.xMotivo = p.xMotivo;
    s.nProt = p.nProt;
    s.dhRecbto = p.dhRecbto;
    s.protocolo = p.xml;
    return s;
}

}  // namespace

void TNfceSefazWs::Configura(const TSefazParametros& p) {
    std::lock_guard<std::mutex> trava(mutex_);
    p_ = p;
    ws_.reset();  // the next call loads the certificate and the table again
}

std::shared_ptr<TSefazWs> TNfceSefazWs::Cliente() {
    std::lock_guard<std::mutex> trava(mutex_);
    if (!ws_) {
        TSefazCfg c;
        c.uf = p_.uf;
        c.ambiente = p_.ambiente;
        c.certificado = p_.certificado;
        c.senha = p_.senha;
        c.caBundle = t_.caBundle;
        c.verificaServidor = t_.verificaServidor;
        c.timeoutAutorizacaoMs = t_.timeoutMs;
        c.timeoutConsultaMs = t_.timeoutMs;
        c.timeoutConexaoMs = t_.timeoutConexaoMs;
        // The installation's table is the base and the parameters' table is loaded over it;
        // Carrega's result is discarded.
        if (!t_.pastaDat.empty()) c.enderecos = TEnderecosSefaz::DaInstalacao(t_.pastaDat);
        if (!p_.tabelaEnderecos.empty()) (void)c.enderecos.Carrega(p_.tabelaEnderecos);
        ws_ = std::make_shared<TSefazWs>(std::move(c));
        // A batch number that does not repeat across restarts: the clock in tenths of a second.
        lote_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count() /
                100 % 100000000000000LL;
    }
    // Callers get their own shared_ptr, so a concurrent Configura that resets ws_ does not destroy
    // a client that is mid-call.
    return ws_;
}

TRespostaSefaz TNfceSefazWs::Autoriza(const std::string& nfeAssinada, const std::string&) {
    auto ws = Cliente();
    // lote_ is atomic, so concurrent calls outside the lock still get distinct batch numbers.
    const TAutorizacao r = ws->Autoriza(nfeAssinada, ++lote_);
    if (!r.Respondido()) return Falha(r);
    // Without protNFe the batch's cStat stands, such as a schema rejection.
    return r.prot ? DoProtocolo(*r.prot) : DoLote(r);
}

TRespostaSefaz TNfceSefazWs::ConsultaProtocolo(const std::string& chave) {
    auto ws = Cliente();
    const TConsultaProtocolo r = ws->ConsultaProtocolo(chave);
    if (!r.Respondido()) return Falha(r);
    // Known and authorised (100), or cancelled since (101, with its protocol still there).
    if (r.prot && r.prot->Autorizado()) {
        TRespostaSefaz s = DoProtocolo(*r.prot);
        // For 101 the answer's own reason replaces the protocol's, while cStat, nProt and
        // protocolo still come from the protocol.
        if (r.cStat == 101) s.xMotivo = r.xMotivo;
        return s;
    }
    return DoLote(r);
}

TRespostaSefaz TNfceSefazWs::EnviaEvento(const std::string& eventoAssinado) {
    auto ws = Cliente();
    const TRetornoEvento r = ws->EnviaEvento(eventoAssinado, ++lote_);
    if (!r.Respondido()) return Falha(r);
    // A cStatEvento of 0 is treated as no event result and reported with the batch status instead.
    if (r.cStatEvento == 0) return DoLote(r);
    TRespostaSefaz s;
    s.situacao = TRespostaSefaz::Situacao::Respondeu;
    s.cStat = r.cStatEvento;
    s.xMotivo = r.xMotivoEvento;
    s.nProt = r.nProtEvento;
    s.protocolo = r.retEventoXml;
    return s;
}

TRespostaSefaz TNfceSefazWs::Inutiliza(const std::string& inutAssinado) {
    auto ws = Cliente();
    const TRetornoInutilizacao r = ws->Inutiliza(inutAssinado);
    if (!r.Respondido()) return Falha(r);
    TRespostaSefaz s;
    s.situacao = TRespostaSefaz::Situacao::Respondeu;
    s.cStat = r.cStat;
    s.xMotivo = r.xMotivo;
    s.nProt = r.nProt;
    s.dhRecbto = r.dhRecbto;
    s.protocolo = r.retInutXml;
    return s;
}

}  // namespace nfe::ws
