// Sending the signed NFC-e and its cancellation to SEFAZ through the engine's web
// services (INfceSefaz), with the rules of the status letters of TEnvioNfce
// (uEnvioNfce.h): the offline contingency, the lost answer resolved by the protocol
// query, the cancellation event. The transfer of pending documents runs the same rules
// on a worker thread (uTransfContingencia.h).
#include <chrono>
#include <future>

#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "fiscal/uEcf_nfce.h"
#include "fiscal/uEnvioNfce.h"
#include "fiscal/uTransfContingencia.h"
#include "platform/nfe/ChaveAcesso.h"

namespace {

// A document of the store as the sending rules take it, and back.
TDocNfce DocEnvio(TEcf& ecf, const TDocumentoFiscal& doc) {
    TDocNfce d;
    d.sit = ecf.SitCFE();
    d.cup = ecf.Cupom();
    d.xml = doc.xml;
    d.chave = doc.chave;
    return d;
}

void Volta(TEcf& ecf, const TDocNfce& d, TDocumentoFiscal& doc) {
    ecf.SetSitCFE(d.sit);
    doc.xml = d.xml;
    doc.chave = d.chave;
}

}  // namespace

TMeiosEnvio nfce::Meios(TEcf& ecf, INfceDocumento& motor, bool telaViva) {
    TMeiosEnvio m;
    m.sefaz = &motor.Sefaz();
    m.valida = [&motor](const std::string& xml, std::string& erro) { return motor.ValidaXML(xml, erro); };
    m.assina = [&motor](std::string& xml, std::string& erro) { return motor.AssinaXML(xml, erro); };
    m.assinaEvento = [&motor](std::string& xml, std::string& erro) { return motor.AssinaEvento(xml, erro); };
    if (telaViva) m.processa = [&ecf] { ecf.Op().ProcessMessages(); };
    m.agora = [&ecf] { return ecf.AgoraLegal(); };
    m.pastaLog = ecf.Pastas().Log();
    m.pastaNotas = ecf.Pastas().CFe();
    return m;
}

int nfce::Envia(TEcf& ecf, INfceDocumento& motor, TDocumentoFiscal& doc) {
    if (!motor.Sefaz().Disponivel()) {
        // An engine without web services signs and keeps the note; nothing is sent, and
        // nothing is issued in contingency on a terminal that could never send it.
        Log(ecf, "log-ENVIO-" + std::to_string(ecf.Cupom()) + "-",
            "NFC-e: envio à SEFAZ não disponível neste terminal");
        return GravaXML(ecf, doc) == kXmlGravado ? -6 : -1;
    }
    ecf.Op().AcoCfeMostra("Enviando Documento", "");
    TEnvioNfce envio(Meios(ecf, motor, true));
    TDocNfce d = DocEnvio(ecf, doc);
    TDateTime dhc = ecf.DHC();
    const int r = envio.EnviaNota(d, dhc);
    ecf.SetDHC(dhc);
    Volta(ecf, d, doc);
    // Whatever the answer, the note as it now stands is the sale's document: an authorised
    // one with its protocol, a contingency one to print and send later, a refused one kept
    // for the office to see why.
    if (GravaXML(ecf, doc) != kXmlGravado) return -1;
    if (r == TEnvioNfce::kRecusado || r == TEnvioNfce::kInvalido || r == TEnvioNfce::kSemAssinatura) {
        ecf.AnotaFalhaDocumento("NFC-e " + envio.UltimoErro());
        ecf.Op().TfMessQPara("NFC-e NÃO AUTORIZADA", envio.UltimoErro());
    }
    return r;
}

int nfce::EnviaCancelamento(TEcf& ecf, INfceDocumento& motor, TDocumentoFiscal& doc) {
    ecf.Op().AcoCfeMostra("Enviando Cancelamento", "");
    TEnvioNfce envio(Meios(ecf, motor, true));
    TDocNfce d = DocEnvio(ecf, doc);
    TDateTime dhc = ecf.DHC();
    TEnvioNfce::TCancelamento c;
    const int r = envio.EnviaCancelamento(d, dhc, c);
    ecf.SetDHC(dhc);
    if (r != TEnvioNfce::kAutorizado) return r;  // the letter stays "I": the next transfer sends it
    Volta(ecf, d, doc);
    if (!c.procEvento.empty()) {
        TDocumentoFiscal canc;
        canc.xml = c.procEvento;
        canc.chave = d.chave;
        if (GravaXMLCanc(ecf, canc) != kXmlGravado) return -1;
    }
    return GravaXML(ecf, doc) == kXmlGravado ? 0 : -1;
}

// ---- the transfer of pending documents ------------------------------------------------------

struct TEcf::TTransfNfce {
    std::future<TResultadoTransf> emCurso;
    TPularNfce recusados;  // refused for their content: kept apart for the rest of the run
};

int TEcf::ContingenciaSemEnviar() {
    if (TipoFiscal() != TDispositivo::Nfce) return 0;
    return ContaPendentesNfce(Pastas().TavriDat());
}

int TEcf::TransfContingencia() {
    auto* motor = dynamic_cast<INfceDocumento*>(NFC.get());
    if (TipoFiscal() != TDispositivo::Nfce || FNFCServer != "LOCAL" || !motor || !NFC->Disponivel()) return 0;
    if (!FTransf) FTransf = std::make_shared<TTransfNfce>();
    TTransfNfce& t = *FTransf;
    if (t.emCurso.valid()) {
        if (t.emCurso.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return -1;
        return ColheTransferencia();
    }
    // While a contingency runs the sales themselves find the way back to the authority.
    if (FDHC != nfce::SemContingencia()) return 0;
    // The worker has a database connection of its own and the engine to itself: the sale
    // flow waits for it (AguardaTransferencia) before it composes or sends a note.
    t.emCurso = std::async(std::launch::async,
                           [meios = nfce::Meios(*this, *motor, false), banco = Pastas().TavriDat(),
                            pdv = FEcf, dhc = FDHC, pular = t.recusados]() mutable {
                               return TransfereContingencia(banco, pdv, std::move(meios), dhc, pular);
                           });
    return -1;
}

int TEcf::ColheTransferencia() {
    TTransfNfce& t = *FTransf;
    const TResultadoTransf r = t.emCurso.get();
    FDHC = r.dhc;
    for (const auto& k : r.recusados) t.recusados.insert(k);
    if (!r.erro.empty()) nfce::Log(*this, "log-TRANSF-", r.erro);
    return r.concluidos;
}

void TEcf::AguardaTransferencia() {
    if (!FTransf) return;
    // The screen's timer may collect the run itself while the screen is kept alive here.
    while (FTransf->emCurso.valid() &&
           FTransf->emCurso.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        Op().ProcessMessages();
    if (FTransf->emCurso.valid()) static_cast<void>(ColheTransferencia());
}

void TEcf::EncerraTransferencia() noexcept {
    try {
        if (FTransf && FTransf->emCurso.valid()) FTransf->emCurso.wait();
    } catch (...) {
    }
}
