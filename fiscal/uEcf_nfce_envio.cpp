// Sending the signed NFC-e and its cancellation to SEFAZ through the engine's web
// services (INfceSefaz). The offline contingency, the "LIMITE" rule and the
// cancellation event build on these two steps.
#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "platform/nfe/DanfeNFCe.h"

int TEcf::EnviaNFC(int trn) {
    Operador().AcoCfeMostra("Enviando Documento", "");
    const TRespostaSefaz r = NFC->Sefaz().Autoriza(FDoc.xml, FDoc.chave);
    if (r.Autorizada()) {
        FDHC = SemContingencia();
        FSit = FSit == "H" ? "I" : "O";
        // The note with its protocol is the file the law requires to keep and hand over.
        if (!r.protocolo.empty()) FDoc.xml = nfe::MontaNfeProc(FDoc.xml, r.protocolo);
        if (GravaXML() != kXmlGravado) return -1;
        return 0;
    }
    const std::string motivo = r.Respondeu() ? std::to_string(r.cStat) + " - " + r.xMotivo : r.erro;
    LogNfce("log-ENVIO-" + std::to_string(FCup) + "-", motivo);
    if (GravaXML() != kXmlGravado) return -1;
    return -6;
}

int TEcf::EnviaCancelamentoNFC(int trn) {
    Operador().AcoCfeMostra("Enviando Cancelamento", "");
    LogNfce("log-ENVIO-" + std::to_string(FCup) + "-", NFC->Sefaz().Disponivel()
                                                          ? "cancelamento da NFC-e ainda não enviado"
                                                          : "NFC-e: envio à SEFAZ não disponível neste terminal");
    return -6;
}
