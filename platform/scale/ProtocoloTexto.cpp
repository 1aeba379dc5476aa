#include "platform/scale/ProtocoloTexto.h"

#include <cctype>

using namespace protocolo_balanca;
using namespace texto_balanca;

namespace {
bool Terminador(char c) { return c == CR || c == LF || c == ETX; }
bool Digito(char c) { return c >= '0' && c <= '9'; }
bool Branco(char c) { return c == ' ' || c == '\t'; }

std::string_view Apara(std::string_view s) {
    while (!s.empty() && Branco(s.front())) s.remove_prefix(1);
    while (!s.empty() && Branco(s.back())) s.remove_suffix(1);
    return s;
}

// Drops a trailing unit "kg" (any case).
std::string_view SemUnidade(std::string_view s) {
    s = Apara(s);
    if (s.size() >= 2 && std::tolower(static_cast<unsigned char>(s[s.size() - 2])) == 'k' &&
        std::tolower(static_cast<unsigned char>(s.back())) == 'g')
        s.remove_suffix(2);
    return Apara(s);
}

TLeitura LeLinha(std::string_view linha) {
    if (!linha.empty() && linha.front() == STX) linha.remove_prefix(1);
    const std::string_view campo = SemUnidade(linha);
    if (Repetido(campo, 'I')) return LeituraDeStatus(EStatusPeso::Instavel);
    if (Repetido(campo, 'N')) return LeituraDeStatus(EStatusPeso::Negativo);
    if (Repetido(campo, 'S')) return LeituraDeStatus(EStatusPeso::Sobrecarga);

    size_t ini = 0;
    while (ini < campo.size() && !Digito(campo[ini])) ++ini;
    if (ini == campo.size()) return LeituraDeStatus(EStatusPeso::Invalida);
    size_t fim = ini;
    while (fim < campo.size() && (Digito(campo[fim]) || campo[fim] == '.' || campo[fim] == ',')) ++fim;
    if (fim != campo.size()) return LeituraDeStatus(EStatusPeso::Invalida);

    // Before the number: a label and perhaps a sign, nothing else.
    bool negativo = false;
    for (size_t i = 0; i < ini; ++i) {
        const char c = campo[i];
        if (c == '-') {
            negativo = true;
        } else if (!(std::isalpha(static_cast<unsigned char>(c)) || Branco(c) || c == ':' || c == '=' ||
                     c == '+')) {
            return LeituraDeStatus(EStatusPeso::Invalida);
        }
    }
    const auto kg = CampoPeso(campo.substr(ini), 3);
    // Line noise can still form a long number; no scale here weighs a tonne (the six-digit
    // frames stop at 999,999 kg), so such a reading is not a weight.
    if (!kg || *kg > kPesoMaxKg) return LeituraDeStatus(EStatusPeso::Invalida);
    if (negativo && *kg > 0) return LeituraDeStatus(EStatusPeso::Negativo);
    return LeituraDePeso(*kg);
}
}  // namespace

std::optional<TLeitura> TProtocoloTexto::Analisa(std::string_view rec) const {
    // Terminators left over from an earlier line (the LF of a CR LF) are skipped.
    size_t ini = 0;
    while (ini < rec.size() && Terminador(rec[ini])) ++ini;
    const std::string_view resto = rec.substr(ini);
    size_t fim = 0;
    while (fim < resto.size() && !Terminador(resto[fim])) ++fim;
    if (fim == resto.size()) {
        if (resto.size() > kLinhaMax) return LeituraDeStatus(EStatusPeso::Invalida);
        return std::nullopt;
    }
    return LeLinha(resto.substr(0, fim));
}
