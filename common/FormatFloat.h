#pragma once
// Number formatting and reading as the workstations' Brazilian regional
// settings have always done it: decimal comma, thousands point.
//
// FormatFloat follows the classic Delphi picture-mask rules:
//   0   digit, zero-filled          #   digit, left out when not significant
//   .   position of the decimal separator (printed only before a decimal digit)
//   ,   anywhere in a section: group the integer part by thousands
//   "…" or '…'  literal text        ;   separates positive;negative;zero sections
// Any other character is copied. Digits beyond the integer placeholders are
// printed in full at the first placeholder ("0" of 1234 is "1234").
//
// Rounding: the value is rounded half away from zero to the mask's number of
// decimals, on its decimal value. A double is read as the shortest decimal text
// that converts back to it (2.675 is read as 2.675, not 2.67499999999999982…),
// so FormatFloat("0.00", 2.675) is "2,68" and FormatFloat("0.00", -1.005) is
// "-1,01". A Currency is exact. A value that rounds to zero prints without sign.
// Scientific masks ("0.00E+00") are not supported: E is copied as text.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/Currency.h"

// The two separators of a regional setting.
struct FormatSettings {
    char DecimalSeparator = ',';
    char ThousandSeparator = '.';
};

// Brazilian settings (the default everywhere) and the decimal point (XML, SQL).
const FormatSettings& FormatoBR();
const FormatSettings& FormatoPonto();

// A text that is not the number or date it should be.
class EConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::string FormatFloat(std::string_view mascara, double valor, const FormatSettings& fs = FormatoBR());
std::string FormatFloat(std::string_view mascara, Currency valor, const FormatSettings& fs = FormatoBR());
// Whole numbers go through the double overload unchanged (exact up to 2^53).

// General format: up to 15 significant digits, no grouping, trailing zeros
// dropped ("1234,5"); scientific ("1,5E20", "1E-6") outside 1e-5 .. 1e15.
std::string FloatToStr(double valor, const FormatSettings& fs = FormatoBR());
// Up to four decimals, trailing zeros dropped ("12,5", "12", "-0,0001").
std::string CurrToStr(Currency valor, const FormatSettings& fs = FormatoBR());
std::string IntToStr(long long valor);

// Reading numbers typed in the regional form: optional blanks around, optional
// sign, digits with the decimal separator, optional exponent ("1,5E3"). The
// thousands separator is not accepted (so "1.234,56" is not a number, and under
// the Brazilian settings neither is "1.5"). Errors raise EConvertError with the
// message "'<text>' não é um valor de ponto flutuante válido".
double StrToFloat(std::string_view s, const FormatSettings& fs = FormatoBR());
double StrToFloatDef(std::string_view s, double padrao, const FormatSettings& fs = FormatoBR());
bool TryStrToFloat(std::string_view s, double& valor, const FormatSettings& fs = FormatoBR());
// The same reading into money, exactly (rounded half away from zero to four places).
Currency StrToCurr(std::string_view s, const FormatSettings& fs = FormatoBR());
Currency StrToCurrDef(std::string_view s, Currency padrao, const FormatSettings& fs = FormatoBR());
bool TryStrToCurr(std::string_view s, Currency& valor, const FormatSettings& fs = FormatoBR());

// An amount typed by the operator, in the Brazilian form: blanks around, an
// optional minus, the whole part as plain digits or grouped by points in threes
// ("1.234.567"), then optionally a comma and at most `decimais` places
// ("1.234,56" = 1234,56; "1234,5"; ",5"). Anything else ("1,2,3", "1.23,4",
// "12.34", "", "-") is false and leaves `valor` alone. The one reading of what
// the cashier types into an amount or quantity field.
bool TryStrToValor(std::string_view s, Currency& valor, int decimais = 2);
bool TryStrToValor(std::string_view s, double& valor, int decimais = 2);

// Integers: leading blanks, optional sign, decimal digits or hexadecimal after
// "$" or "0x"; nothing may follow. Out of range is an error.
int StrToInt(std::string_view s);
int StrToIntDef(std::string_view s, int padrao);
bool TryStrToInt(std::string_view s, int& valor);
long long StrToInt64(std::string_view s);
long long StrToInt64Def(std::string_view s, long long padrao);
bool TryStrToInt64(std::string_view s, long long& valor);
