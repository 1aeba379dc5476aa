#include "common/Currency.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {
// Rounds num/den half away from zero (den > 0 or < 0).
int64_t divRound(__int128 num, __int128 den) {
    if (den == 0) throw std::domain_error("Divisão por zero");
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) r = -r;
    if (2 * r >= den) q += (num < 0 ? -1 : 1);
    if (q > INT64_MAX || q < INT64_MIN) throw std::out_of_range("Valor fora do intervalo");
    return int64_t(q);
}

// Exact decimal reading of a double via its shortest round-trip text, as a
// scaled integer of `places` decimals, rounded half away from zero.
__int128 scaledFromDouble(double v, int places) {
    if (!std::isfinite(v)) throw std::domain_error("Valor inválido");
    // Far beyond any amount; keeps the digit loop below inside __int128.
    if (std::fabs(v) >= 1e20) throw std::out_of_range("Valor fora do intervalo");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    bool neg = false;
    size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        neg = true;
        ++i;
    }
    __int128 ip = 0;
    for (; i < s.size() && s[i] != '.'; ++i) ip = ip * 10 + (s[i] - '0');
    __int128 frac = 0;
    int n = 0;
    int nextDigit = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (; i < s.size(); ++i) {
            if (n < places) {
                frac = frac * 10 + (s[i] - '0');
                ++n;
            } else {
                nextDigit = s[i] - '0';
                break;
            }
        }
    }
    for (; n < places; ++n) frac *= 10;
    __int128 p = 1;
    for (int k = 0; k < places; ++k) p *= 10;
    __int128 r = ip * p + frac;
    if (nextDigit >= 5) r += 1;
    return neg ? -r : r;
}
}  // namespace

Currency Currency::FromDouble(double v) {
    const __int128 r = scaledFromDouble(v, 4);
    if (r > INT64_MAX || r < INT64_MIN) throw std::out_of_range("Valor fora do intervalo");
    return FromRaw(int64_t(r));
}

Currency Currency::Round2() const { return FromRaw(divRound(raw_, 100) * 100); }

namespace {
int64_t fatorCasas(int casas) {
    if (casas < 0 || casas > 4) throw std::out_of_range("Casas decimais fora de 0..4");
    int64_t f = 1;
    for (int k = casas; k < 4; ++k) f *= 10;
    return f;
}
}  // namespace

Currency Currency::Trunc(int casas) const {
    int64_t f = fatorCasas(casas);
    return FromRaw(raw_ / f * f);
}

Currency Currency::Round(int casas) const {
    int64_t f = fatorCasas(casas);
    return FromRaw(divRound(raw_, f) * f);
}

std::string Currency::ToString() const {
    int64_t a = raw_ < 0 ? -raw_ : raw_;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%lld.%04lld", raw_ < 0 ? "-" : "", (long long)(a / kScale),
                  (long long)(a % kScale));
    return buf;
}

Currency operator*(Currency a, Currency b) {
    return Currency::FromRaw(divRound(__int128(a.raw_) * b.raw_, Currency::kScale));
}

Currency operator*(Currency a, double q) {
    // q is read as the decimal it prints as (up to 9 places), so 0.750 * 9.99 is exact.
    // Beyond 1e10 the product could leave __int128 before it is checked.
    if (std::fabs(q) >= 1e10) throw std::out_of_range("Valor fora do intervalo");
    __int128 qs = scaledFromDouble(q, 9);
    return Currency::FromRaw(divRound(__int128(a.raw_) * qs, __int128(1000000000)));
}

Currency operator/(Currency a, Currency b) {
    return Currency::FromRaw(divRound(__int128(a.raw_) * Currency::kScale, b.raw_));
}

Currency operator/(Currency a, double d) {
    __int128 ds = scaledFromDouble(d, 9);
    return Currency::FromRaw(divRound(__int128(a.raw_) * 1000000000, ds));
}
