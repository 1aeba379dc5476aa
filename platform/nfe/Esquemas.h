#pragma once
// Validation against the official NF-e 4.00 schemas. Each schema set (a folder) is
// parsed once per process and shared read-only by every validation after it; each
// validation has its own context, so validating from several threads is safe.
#include <string>

namespace nfe {

// The files of a schema set, below `pasta` (ending in '/'):
inline constexpr const char* kEsquemaNFe = "nfe_v4.00.xsd";          // <NFe>
inline constexpr const char* kEsquemaProcNFe = "procNFe_v4.00.xsd";  // <nfeProc>
inline constexpr const char* kEsquemaEvento = "envEventoCancNFe_v1.00.xsd";
inline constexpr const char* kEsquemaInutilizacao = "inutNFe_v4.00.xsd";  // <inutNFe>

struct TResultadoValidacao {
    bool ok = false;
    std::string mensagem;  // the schema's first messages, one per line; empty when ok
};

// Validates the XML text against `pasta` + `arquivo`. A missing or unreadable schema
// is an error like any other (never a silent success).
TResultadoValidacao ValidaContraEsquema(const std::string& xml, const std::string& pasta,
                                        const std::string& arquivo = kEsquemaNFe);

}  // namespace nfe
