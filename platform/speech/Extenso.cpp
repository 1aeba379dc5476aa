#include "platform/speech/Extenso.h"

#include <array>
#include <cstdint>

namespace Extenso {
namespace {

constexpr std::array<const char*, 20> kUnidades = {
    "Zero", "Um",   "Dois", "Três",  "Quatro",   "Cinco",  "Seis",      "Sete",      "Oito",    "Nove",
    "Dez",  "Onze", "Doze", "Treze", "Quatorze", "Quinze", "Dezesseis", "Dezessete", "Dezoito", "Dezenove"};
constexpr std::array<const char*, 10> kDezenas = {"",          "",         "Vinte",   "Trinta",  "Quarenta",
                                                  "Cinquenta", "Sessenta", "Setenta", "Oitenta", "Noventa"};
constexpr std::array<const char*, 10> kCentenas = {
    "",           "Cento",      "Duzentos",   "Trezentos",  "Quatrocentos",
    "Quinhentos", "Seiscentos", "Setecentos", "Oitocentos", "Novecentos"};
// Scales by group of three digits, from the thousands up: singular and plural.
struct Escala {
    const char* um;
    const char* varios;
};
constexpr std::array<Escala, 4> kEscalas = {
    {{"Mil", "Mil"}, {"Milhão", "Milhões"}, {"Bilhão", "Bilhões"}, {"Trilhão", "Trilhões"}}};
// int64 ten-thousandths hold at most 922 trillion reais: five groups of three
// digits, the highest one named by the last scale.
constexpr int kGrupos = 5;
static_assert(kGrupos == int(kEscalas.size()) + 1);

constexpr const char* kE = "e";
constexpr const char* kDe = "de";
constexpr const char* kZero = "Zero";
constexpr const char* kMenos = "Menos";
constexpr const char* kReal = "Real";
constexpr const char* kReais = "Reais";
constexpr const char* kCentavo = "Centavo";
constexpr const char* kCentavos = "Centavos";
constexpr const char* kCem = "Cem";

// 1..999, masculine (reais and centavos are).
void grupo(unsigned n, std::vector<std::string>& p) {
    if (n == 100) {
        p.emplace_back(kCem);
        return;
    }
    const unsigned c = n / 100, r = n % 100;
    if (c) p.emplace_back(kCentenas[c]);
    if (r == 0) return;
    if (c) p.emplace_back(kE);
    if (r < 20) {
        p.emplace_back(kUnidades[r]);
        return;
    }
    p.emplace_back(kDezenas[r / 10]);
    if (r % 10) {
        p.emplace_back(kE);
        p.emplace_back(kUnidades[r % 10]);
    }
}

// A whole number above zero.
void inteiro(uint64_t n, std::vector<std::string>& p) {
    std::array<unsigned, kGrupos> g{};
    int topo = 0;
    for (int i = 0; n; ++i, n /= 1000) {
        g[i] = unsigned(n % 1000);
        topo = i;
    }
    int ultimo = 0;  // the lowest group that is not zero
    while (g[ultimo] == 0) ++ultimo;
    for (int i = topo; i >= 0; --i) {
        if (g[i] == 0) continue;
        if (i < topo && i == ultimo && (g[i] < 100 || g[i] % 100 == 0)) p.emplace_back(kE);
        if (i == 1 && g[i] == 1) {
            p.emplace_back(kEscalas[0].um);  // "Mil", never "Um Mil"
            continue;
        }
        grupo(g[i], p);
        if (i > 0) p.emplace_back(g[i] == 1 ? kEscalas[i - 1].um : kEscalas[i - 1].varios);
    }
}

}  // namespace

std::vector<std::string> PalavrasDoValor(Currency valor) {
    const int64_t centavos = valor.Round2().Cents();
    const bool negativo = centavos < 0;
    // Through unsigned, so the most negative amount has a magnitude too.
    const uint64_t abs = negativo ? uint64_t(0) - uint64_t(centavos) : uint64_t(centavos);
    const uint64_t reais = abs / 100;
    const unsigned cts = unsigned(abs % 100);

    std::vector<std::string> p;
    if (negativo) p.emplace_back(kMenos);
    if (abs == 0) {
        p.emplace_back(kZero);
        p.emplace_back(kReais);
        return p;
    }
    if (reais) {
        inteiro(reais, p);
        if (reais == 1) {
            p.emplace_back(kReal);
        } else {
            // "Um Milhão de Reais", "Dois Bilhões de Reais": a bare scale above the thousands.
            if (reais >= 1000000 && reais % 1000000 == 0) p.emplace_back(kDe);
            p.emplace_back(kReais);
        }
    }
    if (cts) {
        if (reais) p.emplace_back(kE);
        grupo(cts, p);
        p.emplace_back(cts == 1 ? kCentavo : kCentavos);
    }
    return p;
}

std::vector<std::string> TodasAsPalavras() {
    std::vector<std::string> p;
    for (const char* w : kUnidades) p.emplace_back(w);
    for (const char* w : kDezenas)
        if (*w) p.emplace_back(w);
    p.emplace_back(kCem);
    for (const char* w : kCentenas)
        if (*w) p.emplace_back(w);
    p.emplace_back(kEscalas[0].um);
    for (size_t i = 1; i < kEscalas.size(); ++i) {
        p.emplace_back(kEscalas[i].um);
        p.emplace_back(kEscalas[i].varios);
    }
    for (const char* w : {kReal, kReais, kCentavo, kCentavos, kE, kDe, kMenos}) p.emplace_back(w);
    return p;
}

}  // namespace Extenso
