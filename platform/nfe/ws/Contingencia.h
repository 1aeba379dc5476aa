#pragma once
// Offline contingency of the NFC-e (tpEmis 9): a note that could not reach the authority is
// issued again as a contingency note — same number, same items and totals, emission form 9
// with the moment the contingency began (dhCont) and why (xJust) — and printed at once; it
// is sent later.
//
// The emission form is part of the access key (position 35), so the key, its check digit
// and the Id change; the note must be validated and signed again. The signature is reset to
// an empty template referencing the new Id, ready for the signer, which also completes the
// QR code (the offline form of the QR carries the digest of the new signature).
#include <string>

namespace nfe::ws {

// "Sem Sinal de Internet": the justification the terminal gives.
inline constexpr const char* kJustificativaContingencia = "Sem Sinal de Internet";
// Why a note refused for its late emission (704) is issued again in offline contingency.
inline constexpr const char* kJustificativaAtraso = "Autorizacao nao obtida no prazo de emissao";

struct TNotaContingencia {
    std::string xml;    // the unsigned note (empty signature template), or empty on error
    std::string chave;  // its new access key
    std::string erro;
    bool Ok() const { return !xml.empty(); }
};

// The note (signed or not, NFe element or nfeProc) re-made for offline contingency.
// dhCont in the layout's form ("2026-12-13T10:00:00-03:00"); xJust 15 to 256 characters.
// A note already in contingency keeps its key and only takes the given dhCont/xJust.
[[nodiscard]] TNotaContingencia NotaEmContingencia(const std::string& nota, const std::string& dhCont,
                                                   const std::string& xJust = kJustificativaContingencia);

}  // namespace nfe::ws
