// Sending the signed NFC-e and its cancellation to SEFAZ through the engine's web
// services (INfceSefaz). The offline contingency, the "LIMITE" rule and the
// cancellation event build on these two steps.
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "fiscal/uEcf_nfce.h"
#include "platform/nfe/DanfeNFCe.h"

int nfce::Envia(TEcf& ecf, INfceDocumento& motor, TDocumentoFiscal& doc) {
    Operador().AcoCfeMostra("Enviando Documento", "");
    const TRespostaSefaz r = motor.Sefaz().Autoriza(doc.xml, doc.chave);
    if (r.Autorizada()) {
        ecf.SetDHC(SemContingencia());
        ecf.SetSitCFE(ecf.SitCFE() == "H" ? "I" : "O");
        // The note with its protocol is the file the law requires to keep and hand over.
        if (!r.protocolo.empty()) doc.xml = nfe::MontaNfeProc(doc.xml, r.protocolo);
        return GravaXML(ecf, doc) == kXmlGravado ? 0 : -1;
    }
    const std::string motivo = r.Respondeu() ? std::to_string(r.cStat) + " - " + r.xMotivo : r.erro;
    Log("log-ENVIO-" + std::to_string(ecf.Cupom()) + "-", motivo);
    if (GravaXML(ecf, doc) != kXmlGravado) return -1;
    return -6;
}

int nfce::EnviaCancelamento(TEcf& ecf, INfceDocumento& motor, TDocumentoFiscal&) {
    Operador().AcoCfeMostra("Enviando Cancelamento", "");
    Log("log-ENVIO-" + std::to_string(ecf.Cupom()) + "-", motor.Sefaz().Disponivel()
                                                            ? "cancelamento da NFC-e ainda não enviado"
                                                            : "NFC-e: envio à SEFAZ não disponível neste terminal");
    return -6;
}
