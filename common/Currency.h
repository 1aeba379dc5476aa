#pragma once
// Money: a fixed-point decimal with four places, held as a 64-bit count of
// ten-thousandths (the same range and precision the stored amounts have always had).
//
// Rounding rules (banker's rounding is never used):
//  - Conversions from double round half away from zero to the fourth place, after
//    taking the double's shortest decimal reading, so 2.675 becomes 2.6750 (not
//    2.6749) and 0.00005 becomes 0.0001.
//  - Money x money and money / money: the exact quotient or product of the two
//    ten-thousandth counts is formed in 128 bits and rounded once, half away from
//    zero, to the fourth place (1.0001 x 1.0001 = 1.0002; 10 / 3 = 3.3333;
//    -2 / 3 = -0.6667).
//  - Money x double and money / double: the double is first read as the decimal it
//    prints as, to nine places (0.1 is exactly 0.1, 1.2345678915 becomes
//    1.234567892); the product or quotient is then exact in 128 bits and rounded
//    once, half away from zero, to the fourth place. So 9.99 x 0.750 = 7.4925 and
//    0.05 x 0.5 = 0.025 (never 0.0249…).
//  - Money x integer is exact; money / integer rounds like money / money.
//  - Results beyond the 64-bit range are not checked (±922 trillion reais).
//  - Trunc2() cuts to two places toward zero: what fiscal devices are sent.
//    Round2() rounds half away from zero to two places.
#include <compare>
#include <concepts>
#include <cstdint>
#include <string>

class Currency {
  public:
    static constexpr int64_t kScale = 10000;

    constexpr Currency() = default;
    // Whole units (reais); Currency(5) is R$ 5,0000.
    template <std::integral T>
    constexpr Currency(T units) : raw_(int64_t(units) * kScale) {}
    // A double would be cut to whole units silently: say FromDouble instead.
    template <std::floating_point T>
    Currency(T) = delete;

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
    constexpr bool IsNegative() const { return raw_ < 0; }
    constexpr Currency Abs() const { return raw_ < 0 ? FromRaw(-raw_) : *this; }
    // -1, 0 or 1.
    constexpr int Sign() const { return raw_ < 0 ? -1 : (raw_ > 0 ? 1 : 0); }
    // Cut toward zero / rounded half away from zero to 0..4 places.
    Currency Trunc(int casas) const;
    Currency Round(int casas) const;
    // Whole reais, cut toward zero.
    constexpr int64_t Units() const { return raw_ / kScale; }
    static constexpr Currency FromUnits(int64_t units) { return FromRaw(units * kScale); }

    // Plain text with a decimal point and four places ("-12.3400"); for logs and tests.
    std::string ToString() const;

    constexpr Currency operator-() const { return FromRaw(-raw_); }
    constexpr Currency& operator+=(Currency o) {
        raw_ += o.raw_;
        return *this;
    }
    constexpr Currency& operator-=(Currency o) {
        raw_ -= o.raw_;
        return *this;
    }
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
    friend Currency operator/(Currency a, int n) { return a / Currency::FromRaw(int64_t(n) * kScale); }
    Currency& operator*=(double q) { return *this = *this * q; }
    Currency& operator*=(int n) {
        raw_ *= n;
        return *this;
    }
    Currency& operator/=(double d) { return *this = *this / d; }
    Currency& operator/=(int n) { return *this = *this / n; }
    friend constexpr auto operator<=>(Currency a, Currency b) = default;
    friend constexpr bool operator==(Currency a, Currency b) = default;

  private:
    int64_t raw_ = 0;
};
