/*
 * Checks a fixed-point money type whose raw integer holds the amount times 10000, so 1.2345 is
 * 12345. It covers conversion from double, guards on the int64 range, arithmetic rounded to four
 * places, cuts to fewer places, and comparisons with plain integers.
 */
#include <gtest/gtest.h>

#include "common/Currency.h"

namespace {

// A double is read by the decimal it prints, not by its binary value: 2.675 gives 26750 and 0.1 +
// 0.2 gives 3000, while -0.00005 rounds away from zero to -1.
TEST(Currency, DeDoubleLeODecimalQueImprime) {
    EXPECT_EQ(Currency::FromDouble(2.675).Raw(), 26750);
    EXPECT_EQ(Currency::FromDouble(1.005).Raw(), 10050);
    EXPECT_EQ(Currency::FromDouble(0.285).Raw(), 2850);
    EXPECT_EQ(Currency::FromDouble(-0.00005).Raw(), -1);
    EXPECT_EQ(Currency::FromDouble(0.1 + 0.2).Raw(), 3000);
    EXPECT_DOUBLE_EQ(Currency::FromRaw(12345).ToDouble(), 1.2345);
}

// Found by fuzzing the back-office answers: a number with hundreds of digits overflowed the
// decimal reading (undefined behaviour) and came out as an arbitrary amount.
TEST(Currency, ValorForaDoIntervaloERecusado) {
    // 922337203685477 times 10000 still fits in int64; one more whole unit does not, so it throws.
    // Products and quotients that leave the range throw as well, such as 900000000000000 / 0.001,
    // which is 9e17 times 10000.
    EXPECT_EQ(Currency::FromDouble(922337203685477.0).Raw(), 9223372036854770000);
    EXPECT_EQ(Currency::FromDouble(-922337203685477.0).Raw(), -9223372036854770000);
    for (double v : {922337203685478.0, -922337203685478.0, 1e19, 1e20, 1e300, -1e300})
        EXPECT_THROW((void)Currency::FromDouble(v), std::out_of_range) << v;
    EXPECT_THROW((void)(Currency(1) * 1e15), std::out_of_range);
    EXPECT_THROW((void)(Currency(900000000000000) * 100.0), std::out_of_range);
    EXPECT_THROW((void)(Currency(900000000000000) / 0.001), std::out_of_range);
    EXPECT_EQ((Currency(1) * 9999999999.0).Raw(), 99999999990000);
}

TEST(Currency, ProdutosEQuocientes) {
    // Every result is rounded to four places. For example, 1.0001 × 1.0001 = 1.00020001 gives
    // 10002, -2 / 3 = -0.66666… gives -6667, and 5 × 1.5 / 2 = 3.75 gives 37500.
    EXPECT_EQ((Currency::FromRaw(10001) * Currency::FromRaw(10001)).Raw(), 10002);
    EXPECT_EQ((Currency(10) / Currency(3)).Raw(), 33333);
    EXPECT_EQ((Currency(-2) / Currency(3)).Raw(), -6667);
    EXPECT_EQ((Currency::FromDouble(9.99) * 0.750).Raw(), 74925);
    EXPECT_EQ((Currency::FromDouble(0.05) * 0.5).Raw(), 250);
    EXPECT_EQ((Currency::FromDouble(0.01) * 0.5).Raw(), 50);
    EXPECT_EQ((Currency::FromDouble(0.0001) * 0.5).Raw(), 1);  // half away from zero
    EXPECT_EQ((Currency::FromDouble(-0.0001) * 0.5).Raw(), -1);
    EXPECT_EQ((Currency(1) / 3).Raw(), 3333);
    EXPECT_EQ((Currency(2) / 3.0).Raw(), 6667);
    EXPECT_EQ((Currency(7) * 3).Raw(), 210000);
    EXPECT_THROW(Currency(1) / Currency(0), std::domain_error);
    Currency c(5);
    c *= 1.5;
    c /= 2;
    EXPECT_EQ(c.Raw(), 37500);
}

TEST(Currency, CortesEArredondamentos) {
    // 2.6789 cut to two places is 2.67 and rounded is 2.68. Negatives mirror this: -2.675 rounds
    // to -2.68 and -2.6789 cuts to -2.67. Cents and Units truncate toward zero, and any precision
    // above four places throws.
    Currency v = Currency::FromRaw(26789);
    EXPECT_EQ(v.Trunc2().Raw(), 26700);
    EXPECT_EQ(v.Round2().Raw(), 26800);
    EXPECT_EQ(Currency::FromRaw(-26750).Round2().Raw(), -26800);
    EXPECT_EQ(Currency::FromRaw(-26789).Trunc2().Raw(), -26700);
    EXPECT_EQ(v.Cents(), 267);
    EXPECT_EQ(v.Round(0).Raw(), 30000);
    EXPECT_EQ(v.Trunc(1).Raw(), 26000);
    EXPECT_EQ(v.Round(4), v);
    EXPECT_THROW(v.Round(5), std::out_of_range);
    EXPECT_EQ(Currency(-3).Abs(), Currency(3));
    EXPECT_EQ(Currency(-3).Sign(), -1);
    EXPECT_EQ(Currency::FromRaw(-15000).Units(), -1);
}

TEST(Currency, ComparacoesComInteiros) {
    EXPECT_TRUE(Currency::FromRaw(1) > 0);
    EXPECT_TRUE(Currency(2) == 2);
    EXPECT_TRUE(Currency(2) + 1 == Currency(3));
    EXPECT_TRUE(Currency(int64_t(5)) == 5);
    EXPECT_EQ(Currency::FromRaw(-12340).ToString(), "-1.2340");
}

}  // namespace
