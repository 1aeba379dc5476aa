#pragma once
// Money: a fixed-point decimal with four places, held as a 64-bit count of
// ten-thousandths (the same range and precision the stored amounts have always had).
//
// Rounding rules:
//  - Conversions from double round half away from zero to the fourth place, after
//    taking the double's shortest decimal reading, so 2.675 becomes 2.6750 (not 2.6749).
//  - Products and quotients are computed exactly in 128 bits and then rounded half
//    away from zero to the fourth place (banker's rounding is never used).
//  - Trunc2() cuts to two places toward zero: what fiscal devices are sent.
#include <compare>
#include <cstdint>
#include <string>

class Currency {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Currency() = default;
    // Whole units (reais); Currency(5) is R$ 5,0000.
    constexpr Currency(int units) : raw_(int64_t(units) * kScale) {}

    static constexpr Currency FromRaw(int64_t raw) {
        Currency c;
        c.raw_ = raw;
        return c;
    }
    // From a binary floating value, rounded half away from zero to four places.
    static Currency FromDouble(double v);
    // From cents (two places).
    static constexpr Currency FromCents(int64_t cents) { return FromRaw(cents * 100); }

    constexpr int64_t Raw() const { return raw_; }
    double ToDouble() const { return double(raw_) / double(kScale); }
    // Cut toward zero to two places.
    constexpr Currency Trunc2() const { return FromRaw(raw_ / 100 * 100); }
    // Rounded half away from zero to two places.
    Currency Round2() const;
    // Whole cents after truncation to two places.
    constexpr int64_t Cents() const { return raw_ / 100; }
    constexpr bool IsZero() const { return raw_ == 0; }

    // Plain text with a decimal point and four places ("-12.3400"); for logs and tests.
    std::string ToString() const;

    constexpr Currency operator-() const { return FromRaw(-raw_); }
    constexpr Currency& operator+=(Currency o) { raw_ += o.raw_; return *this; }
    constexpr Currency& operator-=(Currency o) { raw_ -= o.raw_; return *this; }
    friend constexpr Currency operator+(Currency a, Currency b) { return FromRaw(a.raw_ + b.raw_); }
    friend constexpr Currency operator-(Currency a, Currency b) { return FromRaw(a.raw_ - b.raw_); }
    // Money times money (rare, e.g. rate tables kept as Currency).
    friend Currency operator*(Currency a, Currency b);
    // Money times a quantity or rate; the product is rounded to four places.
    friend Currency operator*(Currency a, double q);
    friend Currency operator*(double q, Currency a) { return a * q; }
    friend Currency operator*(Currency a, int64_t n) { return FromRaw(a.raw_ * n); }
    friend Currency operator*(Currency a, int n) { return FromRaw(a.raw_ * n); }
    // Money divided by money or by a number, rounded to four places. Division by zero throws.
    friend Currency operator/(Currency a, Currency b);
    friend Currency operator/(Currency a, double d);
    friend constexpr auto operator<=>(Currency a, Currency b) = default;
    friend constexpr bool operator==(Currency a, Currency b) = default;

private:
    int64_t raw_ = 0;
};
