#include "fiscal/produto/uProdutoValores.h"

#include <cmath>
#include <stdexcept>

#include "common/Funcoes.h"

namespace produto {

namespace {

constexpr double kLimiteEscalado = 1e9;

int64_t potencia10(int casas) {
    int64_t p = 1;
    for (int i = 0; i < casas; ++i) p *= 10;
    return p;
}

// n / d rounded half away from zero (d > 0).
__int128 divideArredondado(__int128 n, __int128 d) {
    __int128 q = (n < 0 ? -n : n);
    q = (q + d / 2) / d;
    return n < 0 ? -q : q;
}

Currency deCentavos(__int128 centavos) { return Currency::FromCents(int64_t(centavos)); }

}  // namespace

int64_t Escalado(double valor, int casas) {
    if (casas < 0 || casas > 9) throw std::out_of_range("casas decimais fora da faixa");
    // Nine places of a value up to 10^9 still fit the 64-bit step below.
    if (!std::isfinite(valor) || std::fabs(valor) > kLimiteEscalado)
        throw std::out_of_range("valor fora da faixa");
    // First to nine places, which drops the binary noise of a decimal value
    // (0.29 is 0.28999999999999998), then half away from zero to `casas`.
    const __int128 nove = std::llround(valor * 1e9);
    const int64_t corte = potencia10(9 - casas);
    return int64_t(divideArredondado(nove, corte));
}

double ArredondaQtd(double valor, int casas) {
    return double(Escalado(valor, casas)) / double(potencia10(casas));
}

Currency PrecoVezesQtd(Currency preco, double qtd, int casas, bool trunca) {
    // preco in ten-thousandths x qtd in 10^-casas: the product counts 10^-(4+casas);
    // a cent is 10^(2+casas) of those.
    const __int128 produto = __int128(preco.Raw()) * Escalado(qtd, casas);
    const __int128 centavo = __int128(100) * potencia10(casas);
    return deCentavos(trunca ? produto / centavo : divideArredondado(produto, centavo));
}

Currency RegraU(Currency preco, double qtd, int dec, bool trunca) {
    return PrecoVezesQtd(preco.Trunc2(), truncar(qtd, dec), dec, trunca);
}

Currency TotalArredondado(Currency preco, double qtd) { return PrecoVezesQtd(preco, qtd, 9, false); }

Currency Percentual(Currency base, double pct) {
    // ten-thousandths x 10^-9 percent: 10^-15 of a real per unit; a cent is 10^13.
    const __int128 produto = __int128(base.Raw()) * Escalado(pct, 9);
    return deCentavos(divideArredondado(produto, __int128(10000000000000LL)));
}

Currency BaseReduzida(Currency tot, double red) {
    if (red == 100) return tot;
    // tot - red/100 x tot = tot x (100 - red) / 100, the difference taken on the
    // decimal readings so 100 - 38.89 is 61.11 exactly.
    const __int128 resto = __int128(100) * 1000000000 - Escalado(red, 9);
    const __int128 produto = __int128(tot.Raw()) * resto;
    return deCentavos(divideArredondado(produto, __int128(10000000000000LL)));
}

}  // namespace produto
