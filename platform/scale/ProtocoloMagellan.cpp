/*
 * Builds the S11 weight request and reads one CR- or LF-terminated answer line, after an optional
 * STX, as either an S14 status frame or an S11 frame of five digits of grams. Any other complete
 * line is Invalida.
 */
#include "platform/scale/ProtocoloMagellan.h"

using namespace protocolo_balanca;

std::string TProtocoloMagellan::Pedido() const { return std::string(magellan::kPedidoPeso) + magellan::CR; }

std::optional<TLeitura> TProtocoloMagellan::Analisa(std::string_view rec) const {
    size_t ini = 0;
    while (ini < rec.size() && (rec[ini] == magellan::CR || rec[ini] == magellan::LF)) ++ini;
    rec.remove_prefix(ini);
    const size_t fim = rec.find_first_of("\r\n");
    // With no terminator yet, more than kLinhaMax bytes can no longer be an answer, so it is
    // reported as Invalida instead of waiting forever.
    if (fim == std::string_view::npos) {
        if (rec.size() > magellan::kLinhaMax) return LeituraDeStatus(EStatusPeso::Invalida);
        return std::nullopt;
    }
    std::string_view linha = rec.substr(0, fim);
    if (!linha.empty() && linha.front() == magellan::STX) linha.remove_prefix(1);

    // Exactly one status character follows "S14".
    if (linha.starts_with(magellan::kRespostaStatus) && linha.size() == 4) {
        switch (linha[3]) {
            case magellan::kNaoPronta:
            case magellan::kEmMovimento:
                return LeituraDeStatus(EStatusPeso::Instavel);
            case magellan::kSobrecarga:
                return LeituraDeStatus(EStatusPeso::Sobrecarga);
            case magellan::kAbaixoDeZero:
                return LeituraDeStatus(EStatusPeso::Negativo);
            case magellan::kPesoZero:
                return LeituraDePeso(0.0);
            default:
                return LeituraDeStatus(EStatusPeso::Invalida);
        }
    }
    if (linha.starts_with(magellan::kRespostaPeso) && linha.size() == 3 + magellan::kDigitosPeso) {
        const std::string_view digitos = linha.substr(3);
        // CampoPeso would also accept blanks or a separator, so only bare digits are allowed here.
        for (char c : digitos)
            if (c < '0' || c > '9') return LeituraDeStatus(EStatusPeso::Invalida);
        // Three places without a separator: "01250" becomes 1.250 kg.
        if (const auto kg = CampoPeso(digitos, 3)) return LeituraDePeso(*kg);
    }
    return LeituraDeStatus(EStatusPeso::Invalida);
}
