#pragma once
// The steps of the NFC-e of a concluded sale that TEcf::MontarNFC runs (uEcf_nfce.cpp),
// and the sending steps (uEcf_nfce_envio.cpp). They act on the sale the core has at hand
// through its public operations; the document travels as a TDocumentoFiscal.
#include <string>

#include "common/DateTime.h"
#include "fiscal/uEcf_documentos.h"
#include "fiscal/uEnvioNfce.h"
#include "platform/nfe/INfceDocumento.h"

class TEcf;

namespace nfce {

// FDHC when no contingency is running (01/01/2001 00:00:00).
TDateTime SemContingencia();
// "Erro : " + message into <root>/log/<prefixo> + "yyyymmddhhnnss" + ".log".
void Log(const TEcf& ecf, const std::string& prefixo, const std::string& mensagem);
// The note of the stored sale `trn` (the core's stamp, number, consumer and branch), read
// from its records; false with the message naming the field when they cannot make one.
[[nodiscard]] bool Compoe(TEcf& ecf, int trn, nfe::TNFCe& nota, std::string& erro);
// What sending needs, from the sale's engine: its web services, schemas and signer, the
// installation's folders, the emitter's time zone. `telaViva`: the screen is kept alive
// while the authority is waited for (never on a worker thread).
TMeiosEnvio Meios(TEcf& ecf, INfceDocumento& motor, bool telaViva);
// Sends the signed note (status "A", "F" or "H") and records the answer: 0 authorised
// (status "O", or "I" from "H"; the nfeProc stored), -6 issued or kept in contingency
// ("F"), -1 refused (the operator told) or not stored, -3/-4 the contingency note
// could not be validated/signed.
[[nodiscard]] int Envia(TEcf& ecf, INfceDocumento& motor, TDocumentoFiscal& doc);
// Sends the cancellation of the authorised note (status "I"): 0 answered ("C", or "J"
// when the authority refused it for being late; procEventoNFe stored), -6 not sent, -1
// not possible (no protocol) or not stored, -4 not signed.
[[nodiscard]] int EnviaCancelamento(TEcf& ecf, INfceDocumento& motor, TDocumentoFiscal& doc);
// Prints the DANFE NFC-e (two copies in offline contingency): 0 printed, -1 not (the
// operator is told; the note stays stored and can be printed again).
[[nodiscard]] int Imprime(TEcf& ecf, const TDocumentoFiscal& doc);

}  // namespace nfce
