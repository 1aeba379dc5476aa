// Usage: fala-palavras            every word, one a line (UTF-8)
//        fala-palavras 1234,56    the words of one amount, one a line
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "common/Currency.h"
#include "platform/speech/Extenso.h"

namespace {

// "1.234,56", "-19,9" or "100" (comma for the cents, dots between thousands)
// into an amount; false when it is not one.
bool leValor(const std::string& s, Currency& v) {
    size_t i = 0;
    const bool negativo = !s.empty() && s[0] == '-';
    if (negativo) ++i;
    int64_t reais = 0, centavos = 0;
    int casas = -1, digitos = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.' && casas < 0) continue;
        if (c == ',' && casas < 0) {
            casas = 0;
            continue;
        }
        if (c < '0' || c > '9' || casas >= 2 || digitos >= 15) return false;
        if (casas < 0) {
            reais = reais * 10 + (c - '0');
            ++digitos;
        } else {
            centavos = centavos * 10 + (c - '0');
            ++casas;
        }
    }
    if (casas == 1) centavos *= 10;
    const int64_t total = reais * 100 + centavos;
    v = Currency::FromCents(negativo ? -total : total);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [amount]\n", argv[0]);
        return 2;
    }
    if (argc == 2) {
        Currency v;
        if (!leValor(argv[1], v)) {
            std::fprintf(stderr, "not an amount: %s\n", argv[1]);
            return 2;
        }
        for (const std::string& p : Extenso::PalavrasDoValor(v)) std::cout << p << '\n';
        return 0;
    }
    for (const std::string& p : Extenso::TodasAsPalavras()) std::cout << p << '\n';
    return 0;
}
