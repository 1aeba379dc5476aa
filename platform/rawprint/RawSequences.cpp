#include "platform/rawprint/RawSequences.h"

namespace zorbal::rawprint::seq {

std::string_view SequenciaCorte(std::string_view m) {
    if (m == "DARUMA") return kCorteDaruma;
    if (m == "BEMATECH" || m == "ELGIN") return kCorteBematech;
    if (m == "EPSON" || m == "AXIOHM" || m == "SWEDA") return kCorteEpson;
    if (m == "DIEBOLD" || m == "MECAF") return kCorteDiebold;
    return {};
}

std::vector<std::string_view> SequenciasGaveta(std::string_view m) {
    std::vector<std::string_view> s;
    if (m == "DARUMA") s.push_back(kGavetaDaruma);
    if (m == "BEMATECH" || m == "ELGIN") s.push_back(kGavetaBematech);
    s.push_back(kGavetaBematech2);
    if (m == "EPSON" || m == "AXIOHM" || m == "SWEDA") s.push_back(kGavetaEpson);
    if (m == "DIEBOLD" || m == "MECAF") s.push_back(kGavetaDiebold);
    return s;
}

}  // namespace zorbal::rawprint::seq
