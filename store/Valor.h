#pragma once
// One SQL value as read from or bound to SQLite, with the conversions the
// callers use (text, integer, floating, Currency).
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "common/Currency.h"

struct Blob {
    std::string bytes;
};

class Valor {
  public:
    using Dado = std::variant<std::monostate, int64_t, double, std::string, Blob>;

    Valor() = default;
    Valor(std::nullptr_t) {}
    Valor(int v) : d_(int64_t(v)) {}
    Valor(long v) : d_(int64_t(v)) {}
    Valor(long long v) : d_(int64_t(v)) {}
    Valor(double v) : d_(v) {}
    Valor(Currency v) : d_(v.ToDouble()) {}
    Valor(const char* v) : d_(std::string(v)) {}
    Valor(std::string v) : d_(std::move(v)) {}
    Valor(Blob v) : d_(std::move(v)) {}

    const Dado& dado() const { return d_; }
    bool IsNull() const { return std::holds_alternative<std::monostate>(d_); }

    // Text form: integers in decimal, floats in shortest round-trip form with a
    // decimal point, null as empty.
    std::string AsString() const;
    // Integer: text is parsed leniently (leading digits), floats truncated.
    int64_t AsInteger() const;
    double AsFloat() const;
    Currency AsCurrency() const { return Currency::FromDouble(AsFloat()); }
    bool AsBoolean() const { return AsInteger() != 0; }

  private:
    Dado d_;
};

using Valores = std::vector<Valor>;
