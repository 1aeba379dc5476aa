#pragma once
// The money arithmetic of a sale line, exact on decimal values.
//
// Prices are Currency cut to two places; quantities are doubles and are taken as
// the decimal they stand for (a quantity cut to three places is a whole number of
// thousandths). Products and percentages are formed exactly in 128-bit integers
// and cut or rounded once to the cent, so a price times a quantity never gains or
// loses a cent through binary noise or through an intermediate rounding to the
// fourth place (9.99 x 0.1001 = 0.999999 cuts to 0.99, not 1.00).
//
// Rounding is always half away from zero; cutting is toward zero.
#include <cstdint>

#include "common/Currency.h"

namespace produto {

// The decimal reading of `valor` scaled by 10^casas and rounded half away from
// zero (0.7497 with 4 places is 7497, although 0.7497 x 10^4 is 7496.99...).
// Throws std::out_of_range for a value beyond 10^9 (no quantity, rate or
// percentage of a sale line comes near it) or not finite.
int64_t Escalado(double valor, int casas);

// round_d: `valor` rounded half away from zero to `casas` places, on its decimal
// reading (1.2345 to 3 places is 1.235).
double ArredondaQtd(double valor, int casas);

// `preco` x `qtd`, with `qtd` taken to `casas` places (Escalado), cut to the cent
// (`trunca`) or rounded half away from zero to the cent.
Currency PrecoVezesQtd(Currency preco, double qtd, int casas, bool trunca);

// Rule U: trunc_2(trunc_2(preco) x trunc_dec(qtd)) when `trunca`, else
// round_2(trunc_2(preco) x trunc_dec(qtd)).
Currency RegraU(Currency preco, double qtd, int dec, bool trunca);

// round_2(qtd x preco) with the quantity as given (its decimal reading to nine
// places): the total of rule Q in rounding mode.
Currency TotalArredondado(Currency preco, double qtd);

// round_2(base x pct / 100), `pct` taken to nine places (18 % of 61.11 is 11.00).
Currency Percentual(Currency base, double pct);

// The NFC-e ICMS base: round_2(tot - red / 100 x tot); the whole total when `red`
// is exactly 100.
Currency BaseReduzida(Currency tot, double red);

}  // namespace produto
