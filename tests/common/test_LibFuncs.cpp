/*
 * Checks the string helpers (trimming, padding, zero-filling and letter tests), the IIF selector,
 * signed intervals between dates and times, and Windows-1252/UTF-8 conversion.
 */
#include <gtest/gtest.h>

#include "common/CodePage.h"
#include "common/LibFuncs.h"

namespace {

// Only spaces are trimmed; tabs are kept.
TEST(LibFuncs, Aparas) {
    EXPECT_EQ(StrLTrim("  a b  "), "a b  ");
    EXPECT_EQ(StrRTrim("  a b  "), "  a b");
    EXPECT_EQ(StrAllTrim("  a b  "), "a b");
    EXPECT_EQ(StrAllTrim("\ta\t"), "\ta\t");  // blanks only
    EXPECT_EQ(StrAllTrim("   "), "");
}

// A count of zero or less gives empty text. StrLPad pads on the right and never cuts longer text.
TEST(LibFuncs, Preenchimentos) {
    EXPECT_EQ(StrReplicate("ab", 3), "ababab");
    EXPECT_EQ(StrReplicate("ab", 0), "");
    EXPECT_EQ(StrReplicate("ab", -2), "");
    EXPECT_EQ(StrSpace(3), "   ");
    EXPECT_EQ(StrSpace(-1), "");
    EXPECT_EQ(StrLPad("AB", 5), "AB   ");
    EXPECT_EQ(StrLPad("ABCDEF", 5), "ABCDEF");
    EXPECT_EQ(StrLPad("AÇÃO", 6), "AÇÃO  ");  // characters, not bytes
}

// The sign takes one of the width's places, so -12 at width 6 gives "-00012". 2.5 with no decimals
// rounds up to "003", and a value wider than the width is kept whole.
TEST(LibFuncs, StrZero) {
    EXPECT_EQ(StrZero(123, 6, 0), "000123");
    EXPECT_EQ(StrZero(12.5, 7, 2), "0012.50");
    EXPECT_EQ(StrZero(2.5, 3), "003");
    EXPECT_EQ(StrZero(1234567, 3), "1234567");
    EXPECT_EQ(StrZero(-12, 6), "-00012");
}

// Only ASCII letters count; 0xE7 does not.
TEST(LibFuncs, IsAlphaEIIF) {
    EXPECT_TRUE(IsAlpha('a'));
    EXPECT_TRUE(IsAlpha('Z'));
    EXPECT_FALSE(IsAlpha('1'));
    EXPECT_FALSE(IsAlpha('\xE7'));
    EXPECT_EQ(IIF(true, 1, 2), 1);
    EXPECT_EQ(IIF(false, "S", "N"), "N");
}

// Results are signed, first argument minus second. DaysBetween rounds halves to even: 2.5 gives 2
// and 3.5 gives 4.
TEST(LibFuncs, Intervalos) {
    EXPECT_EQ(SecondsBetween(EncodeTime(10, 0, 5), EncodeTime(9, 59, 55)), 10);
    EXPECT_EQ(SecondsBetween(EncodeDateTime(2024, 1, 2, 0, 0, 1), EncodeDateTime(2024, 1, 1, 23, 59, 59)),
              -86398);
    EXPECT_EQ(DaysBetween(EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 1)), 29);
    EXPECT_EQ(DaysBetween(2.5, 0), 2);  // halves to even
    EXPECT_EQ(DaysBetween(3.5, 0), 4);
    EXPECT_EQ(DaysBetween(0, 10.4), -10);
}

// By default, undefined bytes such as 0x81 convert to text that returns to the same byte, which is
// why every one of the 256 bytes round-trips; Interroga turns them into "?" instead. ParaUtf8
// converts only text that is not already valid UTF-8, and an overlong sequence counts as invalid.
TEST(CodePage, Conversoes) {
    EXPECT_EQ(CodePage::Cp1252ParaUtf8("\x80\x93\xE7"), "€“ç");
    EXPECT_EQ(CodePage::Utf8ParaCp1252("€“ç"), "\x80\x93\xE7");
    EXPECT_EQ(CodePage::Utf8ParaCp1252("日本"), "??");
    EXPECT_EQ(CodePage::Utf8ParaCp1252(CodePage::Cp1252ParaUtf8("\x81\x8D\x8F\x90\x9D")),
              "\x81\x8D\x8F\x90\x9D");
    EXPECT_EQ(CodePage::Cp1252ParaUtf8("\x81", CodePage::Indefinidos::Interroga), "?");
    EXPECT_TRUE(CodePage::Utf8Valido("ação"));
    EXPECT_FALSE(CodePage::Utf8Valido("a\xE7\xE3o"));
    EXPECT_FALSE(CodePage::Utf8Valido("\xC0\xAF"));  // overlong
    EXPECT_EQ(CodePage::ParaUtf8("a\xE7\xE3o"), "ação");
    EXPECT_EQ(CodePage::ParaUtf8("ação"), "ação");
    // Every byte survives the round trip.
    std::string todos;
    for (int b = 0; b < 256; ++b) todos += char(b);
    EXPECT_EQ(CodePage::Utf8ParaCp1252(CodePage::Cp1252ParaUtf8(todos)), todos);
}

}  // namespace
