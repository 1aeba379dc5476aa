#pragma once
// The transfer flag (PagTrf, CupTrf, CupTrfInt) of a row the terminal changes after the
// sale: "N" while it was never transmitted ("N" or "-"), "O" once it was (sent, or refused
// and set aside): the transfer program then sends the row again as it stands, and the back
// office takes the new version in place of the old one.
#include <string>

namespace FlagTransf {

inline std::string AposMudanca(const std::string& atual) { return atual == "N" || atual == "-" ? "N" : "O"; }

// The same rule as an SQL expression over the row's own column (a name of this code base,
// never from outside).
inline std::string AposMudancaSql(const std::string& coluna) {
    return "case when " + coluna + " in ('N','-') then 'N' else 'O' end";
}

}  // namespace FlagTransf
