// The exact money arithmetic of a sale line.
#include <gtest/gtest.h>

#include <cmath>

#include "fiscal/produto/uProdutoValores.h"

namespace {

Currency R(const char* s) {
    // "12.34" -> money, exact.
    std::string t(s);
    bool neg = t[0] == '-';
    if (neg) t = t.substr(1);
    auto p = t.find('.');
    int64_t inteiro = std::stoll(t.substr(0, p));
    std::string frac = p == std::string::npos ? "" : t.substr(p + 1);
    frac.resize(4, '0');
    int64_t raw = inteiro * 10000 + std::stoll(frac);
    return Currency::FromRaw(neg ? -raw : raw);
}

struct CasoLinha {
    const char* preco;
    double qtd;
    int casas;
    bool trunca;
    const char* total;
    const char* nota;
};
std::ostream& operator<<(std::ostream& os, const CasoLinha& c) { return os << c.nota; }

class PrecoVezesQtd : public ::testing::TestWithParam<CasoLinha> {};

TEST_P(PrecoVezesQtd, CortaOuArredondaUmaVez) {
    const auto& c = GetParam();
    EXPECT_EQ(R(c.total), produto::PrecoVezesQtd(R(c.preco), c.qtd, c.casas, c.trunca));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PrecoVezesQtd,
    ::testing::Values(
        CasoLinha{"10.00", 1.25, 3, true, "12.50", "label quantity, exact"},
        CasoLinha{"9.99", 0.7497, 4, true, "7.48", "7.489503 cut"},
        CasoLinha{"9.99", 0.7497, 4, false, "7.49", "7.489503 rounded"},
        // An intermediate rounding to four places would make this 1.00.
        CasoLinha{"9.99", 0.1001, 4, true, "0.99", "0.999999 is cut, not first rounded to 1.0000"},
        CasoLinha{"9.99", 0.1001, 4, false, "1.00", "0.999999 rounds up"},
        CasoLinha{"0.05", 0.5, 3, false, "0.03", "0.025 rounds half away from zero"},
        CasoLinha{"0.05", 0.5, 3, true, "0.02", "0.025 cut"},
        CasoLinha{"2.99", 0.29, 3, true, "0.86", "0.29 taken as 0.290 despite binary noise (0.8671)"},
        CasoLinha{"1.00", 3, 0, true, "3.00", "whole units"},
        CasoLinha{"1.99", -2, 3, false, "-3.98", "a negative quantity stays negative"}));

TEST(RegraU, CortaPrecoEQuantidadeAntes) {
    // trunc_2(price) x trunc_dec(qtd): 9.999 -> 9.99, 1.23456 -> 1.234 (dec 3).
    EXPECT_EQ(R("12.32"), produto::RegraU(R("9.999"), 1.23456, 3, true));  // 12.32766
    EXPECT_EQ(R("12.33"), produto::RegraU(R("9.999"), 1.23456, 3, false));
    EXPECT_EQ(R("12.33"), produto::RegraU(R("9.999"), 1.23456, 4, true));  // 9.99 x 1.2345 = 12.332655
}

TEST(TotalArredondado, QuantidadeComoDada) {
    // Rule Q in rounding mode: 0.750 x 9.99 = 7.4925 -> 7.49.
    EXPECT_EQ(R("7.49"), produto::TotalArredondado(R("9.99"), 0.750));
    // Not truncated first: 1.23456 x 10.00 = 12.3456 -> 12.35.
    EXPECT_EQ(R("12.35"), produto::TotalArredondado(R("10.00"), 1.23456));
}

TEST(ArredondaQtd, MeioParaLongeDoZero) {
    EXPECT_DOUBLE_EQ(1.235, produto::ArredondaQtd(1.2345, 3));
    EXPECT_DOUBLE_EQ(1.25, produto::ArredondaQtd(12.50 / 10.00, 3));
    EXPECT_DOUBLE_EQ(0.7497, produto::ArredondaQtd(0.7497, 4));
    EXPECT_DOUBLE_EQ(-1.235, produto::ArredondaQtd(-1.2345, 3));
    EXPECT_THROW(produto::ArredondaQtd(1e300, 3), std::out_of_range);
    EXPECT_THROW(produto::ArredondaQtd(2e9, 3), std::out_of_range);
    EXPECT_THROW(produto::ArredondaQtd(std::nan(""), 3), std::out_of_range);
}

TEST(Percentual, ImpostosDaLinha) {
    EXPECT_EQ(R("11.00"), produto::Percentual(R("61.11"), 18));   // 10.9998
    EXPECT_EQ(R("0.07"), produto::Percentual(R("10.00"), 0.65));  // 0.065 half away
    EXPECT_EQ(R("0.30"), produto::Percentual(R("10.00"), 3));
    EXPECT_EQ(R("61.11"), produto::BaseReduzida(R("100.00"), 38.89));
    EXPECT_EQ(R("100.00"), produto::BaseReduzida(R("100.00"), 100));
    EXPECT_EQ(R("6.12"), produto::BaseReduzida(R("10.01"), 38.89));  // 6.117111
}

}  // namespace
