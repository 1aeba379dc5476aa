// Any bytes as what a serial scale sent after the weight request: the first byte picks the
// model (every model the terminal knows), the rest is read as it arrives, one byte more at a
// time, as the serial loop reads it. No frame may crash, hang or read past the bytes; a
// weight read must be a finite, non-negative number of kilograms (the tolerant text parser
// takes up to 12 digits, so no upper bound is checked), and any other status carries its code.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/scale/ProtocoloBalanca.h"

namespace {
void Confere(const TLeitura& l) {
    if (l.status == EStatusPeso::Ok) {
        if (!std::isfinite(l.peso) || l.peso < 0) std::abort();
    } else if (l.peso != LeituraDeStatus(l.status).peso) {
        std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    if (n == 0) return 0;
    const auto& modelos = ModelosBalanca();
    auto p = CriaProtocolo(modelos[dados[0] % modelos.size()]);
    (void)p->Pedido();
    const std::string_view recebido(reinterpret_cast<const char*>(dados + 1), n - 1);
    // Growing, as the bytes come in, up to the first complete answer.
    for (size_t k = 0; k <= recebido.size(); ++k) {
        auto l = p->Analisa(recebido.substr(0, k));
        if (l) {
            Confere(*l);
            break;
        }
    }
    if (auto l = p->Analisa(recebido)) Confere(*l);
    for (int casas = 0; casas <= 3; ++casas)
        if (auto kg = protocolo_balanca::CampoPeso(recebido.substr(0, 16), casas); kg && !std::isfinite(*kg))
            std::abort();
    return 0;
}
