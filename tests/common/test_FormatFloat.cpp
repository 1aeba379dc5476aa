/*
 * Checks number formatting and parsing in the Brazilian convention, with a comma for decimals and
 * a point for grouping. FormatFloat is driven by masks, and the results are compared as text. The
 * Currency tests show the raw integer counts ten-thousandths, so rounding works on exact integers
 * rather than on binary doubles. The StrTo* parsers reject point-decimal text with EConvertError,
 * and their Def forms return the default instead. TryStrToValor accepts grouping points only in
 * their proper places.
 */
#include <gtest/gtest.h>

#include "common/FormatFloat.h"

namespace {

// One table row: the mask, the value to format and the exact text expected.
struct CasoFF {
    const char* mascara;
    double valor;
    const char* esperado;
};

// Each CasoFF given to INSTANTIATE_TEST_SUITE_P becomes one instance of the test below.
class FormatFloatDouble : public ::testing::TestWithParam<CasoFF> {};

TEST_P(FormatFloatDouble, ComoAsEstacoesSempreFormataram) {
    const CasoFF& c = GetParam();
    // The streamed mask and value name the failing row. For example, "###,##0.00" with 1234.5
    // gives "1.234,50", because the comma in the mask asks for grouping and the point asks for two
    // decimals.
    EXPECT_EQ(FormatFloat(c.mascara, c.valor), c.esperado) << c.mascara << " " << c.valor;
}

// Rows worth noting: 999.995 carries into a new group ("1.000,00"). With mask "0", 2.5 gives "3"
// and -2.5 gives "-3", so halves round away from zero. "#" with 0 prints nothing because no digit
// is required. "-0.001" at two places loses its sign. A second section formats negatives without
// the minus and a third formats zero. An empty mask falls back to the general format.
INSTANTIATE_TEST_SUITE_P(
    Mascaras, FormatFloatDouble,
    ::testing::Values(
        CasoFF{"###,##0.00", 1234.5, "1.234,50"}, CasoFF{"###,##0.00", 0, "0,00"},
        CasoFF{"###,##0.00", 0.5, "0,50"}, CasoFF{"###,##0.00", -1234.5, "-1.234,50"},
        CasoFF{"###,##0.00", 1234567.891, "1.234.567,89"}, CasoFF{"###,##0.00", 999.995, "1.000,00"},
        CasoFF{"###,##0.00", 999999.999, "1.000.000,00"}, CasoFF{"###,##0.00", 123, "123,00"},
        CasoFF{"###,###0.00", 1234.5, "1.234,50"}, CasoFF{"###,###0.00", 12, "12,00"},
        CasoFF{"###,###,##0.00", 1234567.8, "1.234.567,80"},
        CasoFF{"##,###,###0.00", 98765432.1, "98.765.432,10"}, CasoFF{"#########0.00", 1234.5, "1234,50"},
        CasoFF{"#########0.00", -7.5, "-7,50"}, CasoFF{"########0.00", 0.004, "0,00"},
        CasoFF{"######0.00", 10.1, "10,10"}, CasoFF{"#####0.00", 3.14159, "3,14"},
        CasoFF{"#####0.000", 1.5, "1,500"}, CasoFF{"#######0.000", 0.0005, "0,001"},
        CasoFF{"###0.000", 12.3456, "12,346"}, CasoFF{"#0.00", 5, "5,00"}, CasoFF{"0.00", 0.125, "0,13"},
        CasoFF{"000", 5, "005"}, CasoFF{"000", 1234, "1234"}, CasoFF{"00", 7, "07"},
        CasoFF{"0000", 42, "0042"}, CasoFF{"000000", 123, "000123"}, CasoFF{"0", 2.5, "3"},
        CasoFF{"0", -2.5, "-3"}, CasoFF{"####0", 12, "12"}, CasoFF{"####0", 0, "0"},
        CasoFF{"###0", 1234567, "1234567"}, CasoFF{"##0", 7.49, "7"}, CasoFF{"#####0", 12, "12"},
        CasoFF{"#######0", 1e7, "10000000"}, CasoFF{"#########0", 3.7, "4"},
        CasoFF{"#############0", 7891234567895.0, "7891234567895"}, CasoFF{"####0.0###", 1.25, "1,25"},
        CasoFF{"####0.0###", 2, "2,0"}, CasoFF{"####0.0###", 0.12345, "0,1235"}, CasoFF{"##0.##", 0.5, "0,5"},
        CasoFF{"##0.##", 3, "3"}, CasoFF{"#####0.", 3, "3"}, CasoFF{"#####0.000", 0.75, "0,750"},
        CasoFF{"#.##", 0.5, ",5"}, CasoFF{"#", 0, ""}, CasoFF{"#,##0", 1234567, "1.234.567"},
        // Awkward binary values: rounded on the decimal they print as.
        CasoFF{"0.00", 2.675, "2,68"}, CasoFF{"0.00", 1.005, "1,01"}, CasoFF{"0.00", 0.285, "0,29"},
        CasoFF{"0.00", -2.675, "-2,68"}, CasoFF{"0.00", -1.005, "-1,01"}, CasoFF{"0.00", 1.115, "1,12"},
        CasoFF{"###,##0.00", 8.345, "8,35"}, CasoFF{"0.00", -0.001, "0,00"}, CasoFF{"0", -0.4, "0"},
        // Sections and literals.
        CasoFF{"0.00;(0.00)", -5, "(5,00)"}, CasoFF{"0.00;(0.00);\"zero\"", 0, "zero"},
        CasoFF{"\"R$ \"###,##0.00", 1500, "R$ 1.500,00"}, CasoFF{"0.00' kg'", 1.5, "1,50 kg"},
        CasoFF{"", 1234.5, "1234,5"}));

// FromRaw counts ten-thousandths: 26750 is 2,6750 and rounds to "2,68", while 26749 rounds to
// "2,67". INT64_MIN + 1 shows the whole range printing with four exact decimals. Currency(n)
// builds from a whole number.
TEST(FormatFloat, CurrencyExata) {
    EXPECT_EQ(FormatFloat("###,##0.00", Currency::FromRaw(26750)), "2,68");
    EXPECT_EQ(FormatFloat("###,##0.00", Currency::FromRaw(26749)), "2,67");
    EXPECT_EQ(FormatFloat("###,##0.00", Currency::FromRaw(-9999950)), "-1.000,00");
    EXPECT_EQ(FormatFloat("#########0.00", Currency(0)), "0,00");
    EXPECT_EQ(FormatFloat("0.0000", Currency::FromRaw(INT64_MIN + 1)), "-922337203685477,5807");
    EXPECT_EQ(FormatFloat("", Currency::FromRaw(125000)), "12,5");
}

// FormatoPonto() as the third argument swaps the separators: a point for decimals and a comma for
// grouping.
TEST(FormatFloat, PontoDecimal) {
    EXPECT_EQ(FormatFloat("0.00", 1234.5, FormatoPonto()), "1234.50");
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, FormatoPonto()), "1,234.50");
}

// The general format prints the shortest text that round-trips: 0.1 + 0.2 gives "0,3", and
// exponents use "E" with no plus sign or padding. CurrToStr drops trailing zeros, so raw -1 gives
// "-0,0001".
TEST(FloatToStr, FormatoGeral) {
    EXPECT_EQ(FloatToStr(1234.5), "1234,5");
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
    EXPECT_EQ(FloatToStr(-3), "-3");
    EXPECT_EQ(FloatToStr(1.5e20), "1,5E20");
    EXPECT_EQ(FloatToStr(0.000001), "1E-6");
    EXPECT_EQ(FloatToStr(0), "0");
    EXPECT_EQ(CurrToStr(Currency::FromRaw(-1)), "-0,0001");
    EXPECT_EQ(CurrToStr(Currency(12)), "12");
}

// Surrounding blanks, an exponent and a leading comma are accepted. A decimal point, any grouping
// point, empty text or trailing junk throws.
TEST(StrToFloat, FormaBrasileira) {
    EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat(" -12,25 "), -12.25);
    EXPECT_DOUBLE_EQ(StrToFloat("1,5E3"), 1500);
    EXPECT_DOUBLE_EQ(StrToFloat(",5"), 0.5);
    EXPECT_THROW(StrToFloat("1.5"), EConvertError);
    EXPECT_THROW(StrToFloat("1.234,56"), EConvertError);
    EXPECT_THROW(StrToFloat(""), EConvertError);
    EXPECT_THROW(StrToFloat("abc"), EConvertError);
    EXPECT_THROW(StrToFloat("1,5x"), EConvertError);
    EXPECT_DOUBLE_EQ(StrToFloatDef("x", 7), 7);
    // The error message quotes the rejected input between single quotes.
    try {
        StrToFloat("abc");
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' não é um valor de ponto flutuante válido");
    }
}

// Rounding to four places is half away from zero on the decimal text: "0,00005" gives raw 1,
// "-0,00005" gives -1 and "0,00004" gives 0. A value beyond the raw range throws rather than
// wrapping.
TEST(StrToCurr, Exato) {
    EXPECT_EQ(StrToCurr("2,675").Raw(), 26750);
    EXPECT_EQ(StrToCurr("0,00005").Raw(), 1);
    EXPECT_EQ(StrToCurr("-0,00005").Raw(), -1);
    EXPECT_EQ(StrToCurr("0,00004").Raw(), 0);
    EXPECT_EQ(StrToCurr("1234,5").Raw(), 12345000);
    EXPECT_EQ(StrToCurr("1,5E2").Raw(), 1500000);
    EXPECT_EQ(StrToCurrDef("1.234,56", Currency(-1)), Currency(-1));
    EXPECT_THROW(StrToCurr("99999999999999999999"), EConvertError);
}

// Hex is read after "$" or "0x", and the range is 32-bit: INT32_MIN parses but 2147483648 throws.
// A leading blank is accepted but a trailing one is not, and the Def form returns 9 on empty text.
TEST(StrToInt, ComoOSistemaLe) {
    EXPECT_EQ(StrToInt("42"), 42);
    EXPECT_EQ(StrToInt(" -7"), -7);
    EXPECT_EQ(StrToInt("$1F"), 31);
    EXPECT_EQ(StrToInt("0x10"), 16);
    EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
    EXPECT_THROW(StrToInt("2147483648"), EConvertError);
    EXPECT_THROW(StrToInt("12 "), EConvertError);
    EXPECT_THROW(StrToInt("1,5"), EConvertError);
    EXPECT_EQ(StrToIntDef("", 9), 9);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
}

}  // namespace

// What the cashier types into an amount field: the grouping point is taken in
// its Brazilian place and nowhere else.
TEST(TryStrToValor, Tabela) {
    // One entry: the typed text, how many decimals the field allows, whether it must be accepted,
    // and the value expected.
    struct Caso {
        const char* texto;
        int decimais;
        bool aceito;
        double valor;
    };
    // Points must split the integer part into groups of three from the first group on:
    // "1.234.567,8" passes, while "1.23,4", "1234.567,1" and "1..234" fail. A lone point followed
    // by exactly three digits is grouping ("1.234" is 1234), but with two or four digits it fails.
    // More decimals than allowed fail ("1,5" with 0), and a bare trailing comma is accepted.
    for (auto c : {Caso{"1.234,56", 2, true, 1234.56},
                   Caso{"1234,56", 2, true, 1234.56},
                   Caso{"1.234.567,8", 2, true, 1234567.8},
                   Caso{"1.234", 2, true, 1234},
                   Caso{"12", 2, true, 12},
                   Caso{",5", 2, true, 0.5},
                   Caso{"5,", 2, true, 5},
                   Caso{" 10000,01 ", 2, true, 10000.01},
                   Caso{"-1.000,5", 2, true, -1000.5},
                   Caso{"0,125", 3, true, 0.125},
                   Caso{"1,2,3", 2, false, 0},
                   Caso{"1.23,4", 2, false, 0},
                   Caso{"12.34", 2, false, 0},
                   Caso{"1.2345", 2, false, 0},
                   Caso{".234", 2, false, 0},
                   Caso{"1234.567,1", 2, false, 0},
                   Caso{"1.234,567", 2, false, 0},
                   Caso{"1..234", 2, false, 0},
                   Caso{"", 2, false, 0},
                   Caso{"-", 2, false, 0},
                   Caso{",", 2, false, 0},
                   Caso{"1,5", 0, false, 0},
                   Caso{"1a", 2, false, 0},
                   Caso{"--1", 2, false, 0},
                   Caso{"1.234,", 2, true, 1234}}) {
        // Presetting -7 shows that a rejected text leaves the output untouched.
        Currency v = Currency::FromDouble(-7);
        EXPECT_EQ(TryStrToValor(c.texto, v, c.decimais), c.aceito) << c.texto;
        if (c.aceito)
            EXPECT_EQ(v, Currency::FromDouble(c.valor)) << c.texto;
        else
            EXPECT_EQ(v, Currency::FromDouble(-7)) << c.texto;
        // The double overload must agree on acceptance and value; on rejection d is not compared.
        double d = -7;
        EXPECT_EQ(TryStrToValor(c.texto, d, c.decimais), c.aceito) << c.texto;
        if (c.aceito) EXPECT_DOUBLE_EQ(d, c.valor) << c.texto;
    }
}
