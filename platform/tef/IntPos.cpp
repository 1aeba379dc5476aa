/*
 * Reads and writes the key-value files of the payment manager's file exchange, and converts
 * amounts between Currency and the manager's text. LeIntPos splits the text into lines and keeps
 * each well-formed "NNN-NNN = value" pair, in file order, in a TIntPos. It counts lines that are
 * not fields, and accepts the file only once the end field has been seen. Texto does the reverse
 * and appends the end line itself. Campo, Tem and Define search the pairs linearly, so the first
 * occurrence of a key wins, and Define replaces a value in place instead of adding a duplicate.
 */
#include "platform/tef/IntPos.h"

#include <cctype>
#include <cstdint>

namespace zorbal::tef {

namespace {
// A voucher of a few hundred lines is a few tens of kB; anything beyond this is not a
// manager's answer.
constexpr size_t kMaxArquivo = 1 << 20;
// Longer values are cut to this many characters; the file is not rejected.
constexpr size_t kMaxValor = 4096;

// Accepts exactly seven characters, three digits, a hyphen and three digits ("029-012"); "29-012"
// or "029_012" fail.
bool EhChave(std::string_view s) {
    if (s.size() != 7 || s[3] != '-') return false;
    for (size_t i = 0; i < 7; ++i)
        if (i != 3 && !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// Trims spaces and tabs at both ends, and a carriage return only at the end.
std::string_view Apara(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}
}  // namespace

// Returns a copy of the first match; an empty result cannot tell an absent field from an empty
// value, which is what Tem is for.
std::string TIntPos::Campo(std::string_view chave) const {
    for (const auto& [k, v] : campos)
        if (k == chave) return v;
    return {};
}

bool TIntPos::Tem(std::string_view chave) const {
    for (const auto& c : campos)
        if (c.first == chave) return true;
    return false;
}

// The first field with the key keeps its position and takes the new value; a new key goes to the
// end, so Texto writes it last.
void TIntPos::Define(const std::string& chave, const std::string& valor) {
    for (auto& c : campos)
        if (c.first == chave) {
            c.second = valor;
            return;
        }
    campos.emplace_back(chave, valor);
}

std::vector<std::string> TIntPos::Ocorrencias(std::string_view numero) const {
    std::vector<std::string> r;
    for (const auto& [k, v] : campos)
        if (k.compare(0, 3, numero) == 0) r.push_back(v);
    return r;
}

std::string TIntPos::Texto() const {
    std::string t;
    for (const auto& [k, v] : campos) {
        // A stored end field is dropped so the written file carries exactly one end line, and it
        // is the last line.
        if (k == kFim) continue;
        t += k + " = " + v + "\r\n";
    }
    t += std::string(kFim) + " = 0\r\n";
    return t;
}

std::optional<TIntPos> LeIntPos(std::string_view texto) {
    if (texto.size() > kMaxArquivo) return std::nullopt;
    TIntPos r;
    bool completo = false;
    size_t pos = 0;
    while (pos < texto.size() && !completo) {
        size_t fim = texto.find('\n', pos);
        if (fim == std::string_view::npos) fim = texto.size();
        std::string_view linha = texto.substr(pos, fim - pos);
        // When no newline is left, fim is the text's size, so pos passes the end and the loop
        // stops after this line.
        pos = fim + 1;
        if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
        // Blank lines are skipped without being counted as ignored.
        if (Apara(linha).empty()) continue;
        const size_t igual = linha.find('=');
        std::string_view chave = igual == std::string_view::npos ? linha : Apara(linha.substr(0, igual));
        // A line with no '=' or with a malformed key only adds to linhasIgnoradas.
        if (igual == std::string_view::npos || !EhChave(chave)) {
            ++r.linhasIgnoradas;
            continue;
        }
        // The value is everything after "= " (voucher lines keep their inner spaces).
        std::string_view valor = linha.substr(igual + 1);
        // Only one space is removed; "003-000 =  12" keeps " 12", and trailing spaces stay.
        if (!valor.empty() && valor.front() == ' ') valor.remove_prefix(1);
        if (valor.size() > kMaxValor) valor = valor.substr(0, kMaxValor);
        // The end field's value is not looked at, and any lines after it are never read.
        if (chave == kFim) {
            completo = true;
            break;
        }
        // Duplicate keys are all kept, in order; Campo will see only the first.
        r.campos.emplace_back(std::string(chave), std::string(valor));
    }
    // A file without its end line, for example one still being written, is refused as a whole.
    if (!completo) return std::nullopt;
    return r;
}

// Raw divided by 100 is taken as cents, the inverse of ValorDeTexto's FromRaw(centavos * 100). For
// example, 260,70 gives 26070 cents, written as "26070" in Centavos and "260,70" otherwise; minus
// five cents gives "-0,05".
std::string ValorTexto(Currency v, TFormatoValor f) {
    const int64_t centavos = v.Trunc2().Raw() / 100;
    if (f == TFormatoValor::Centavos) return std::to_string(centavos);
    const int64_t a = centavos < 0 ? -centavos : centavos;
    std::string c = std::to_string(a % 100);
    // Pads the cents to two digits, so 7 cents is written ",07".
    if (c.size() < 2) c = "0" + c;
    return std::string(centavos < 0 ? "-" : "") + std::to_string(a / 100) + "," + c;
}

std::optional<Currency> ValorDeTexto(std::string_view s, TFormatoValor f) {
    s = Apara(s);
    // Accepts only unsigned digits with at most one ',' or '.', and at most 15 characters after
    // trimming.
    if (s.empty() || s.size() > 15) return std::nullopt;
    int64_t inteiro = 0, frac = 0;
    int casas = -1;
    for (char ch : s) {
        if (ch == ',' || ch == '.') {
            // A second separator refuses the text, so "1.234,56" is not an amount.
            if (casas >= 0) return std::nullopt;
            casas = 0;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(ch))) return std::nullopt;
        if (casas < 0)
            inteiro = inteiro * 10 + (ch - '0');
        else if (casas < 2) {
            frac = frac * 10 + (ch - '0');
            ++casas;
        } else
            return std::nullopt;
    }
    int64_t centavos;
    if (casas < 0)
        centavos = f == TFormatoValor::Centavos ? inteiro : inteiro * 100;
    else
        centavos = inteiro * 100 + (casas == 1 ? frac * 10 : frac);
    return Currency::FromRaw(centavos * 100);
}

}  // namespace zorbal::tef
