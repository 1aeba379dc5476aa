#pragma once
// The NFC-e record becomes the <NFe> element of layout 4.00: access key, groups in the
// schema's order, totals summed from what the lines carry, and an empty enveloped
// signature (C14N, RSA-SHA1, SHA-1 digest, X509 certificate) that the signer fills in.
// No white space between elements: the tax authorities refuse edited text.
#include <string>

#include "platform/nfe/NFCe.h"

namespace nfe {

inline constexpr const char* kNsNFe = "http://www.portalfiscal.inf.br/nfe";
inline constexpr const char* kNsDSig = "http://www.w3.org/2000/09/xmldsig#";
// The buyer's name (and the first line's description) a note of the homologation environment must carry.
inline constexpr const char* kNomeHomologacao = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
inline constexpr const char* kProdHomologacao =
    "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

struct TNFCeGerada {
    std::string xml;    // <NFe xmlns=...>…</NFe>, unsigned
    std::string chave;  // 44 digits
    Currency vNF;
};

// Raises ECampo naming the field when the record cannot make a valid note.
TNFCeGerada GeraNFCe(const TNFCe& nota);

// Decimal text with `casas` places and a point ("12.50").
std::string Dec(Currency v, int casas = 2);
std::string DecD(double v, int casas);

}  // namespace nfe
