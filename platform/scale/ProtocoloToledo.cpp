#include "platform/scale/ProtocoloToledo.h"

using namespace protocolo_balanca;

namespace {
// Widest field the tolerant variant takes ("001.250" is seven characters).
constexpr size_t kLarguraMaxTolerante = 7;
}  // namespace

std::string TProtocoloToledo::Nome() const {
    switch (variante_) {
        case Variante::Filizola:
            return "FILIZOLA";
        case Variante::Toledo2180:
            return "TOLEDO2180";
        default:
            return "TOLEDO";
    }
}

std::string TProtocoloToledo::Pedido() const { return std::string(1, toledo::ENQ); }

std::optional<TLeitura> TProtocoloToledo::Analisa(std::string_view rec) const {
    const bool tolerante = variante_ == Variante::Toledo2180;
    const size_t larguraMax = tolerante ? kLarguraMaxTolerante : size_t(toledo::kLarguraPeso);

    // Bytes before the first STX (line noise, the tail of an older answer) are
    // skipped; so is an ETX among them.
    const size_t primeiro = rec.find(toledo::STX);
    if (primeiro == std::string_view::npos) return std::nullopt;
    const size_t etx = rec.find(toledo::ETX, primeiro + 1);
    if (etx == std::string_view::npos) {
        // No end yet. A start with more bytes behind it than any frame holds will
        // never become a frame: that is garbage, not a slow scale.
        const size_t stx = rec.rfind(toledo::STX);
        if (rec.size() - stx - 1 > larguraMax) return LeituraDeStatus(EStatusPeso::Invalida);
        return std::nullopt;
    }
    // The frame starts at the last STX before the ETX: a broken frame before it
    // is skipped.
    const size_t stx = rec.substr(0, etx).rfind(toledo::STX);
    const std::string_view campo = rec.substr(stx + 1, etx - stx - 1);

    const size_t largura = campo.size();
    if (largura < size_t(toledo::kLarguraPeso) || largura > larguraMax)
        return LeituraDeStatus(EStatusPeso::Invalida);
    if (Repetido(campo, toledo::kInstavel)) return LeituraDeStatus(EStatusPeso::Instavel);
    if (Repetido(campo, toledo::kNegativo)) return LeituraDeStatus(EStatusPeso::Negativo);
    if (Repetido(campo, toledo::kSobrecarga)) return LeituraDeStatus(EStatusPeso::Sobrecarga);
    if (!tolerante) {
        // The Toledo frame is five digits of grams, nothing else.
        for (char c : campo)
            if (c < '0' || c > '9') return LeituraDeStatus(EStatusPeso::Invalida);
    }
    const auto kg = CampoPeso(campo, 3);
    if (!kg) return LeituraDeStatus(EStatusPeso::Invalida);
    return LeituraDePeso(*kg);
}
