/*
 * Checks assorted helpers: SQL quoting, conversion between comma-decimal and point-decimal text,
 * compact date parsing, tolerant truncation and document-number check digits. It also covers the
 * XOR cipher with its key taken from config.ini, MD5, and the ISistema and IOperador ports that
 * tests replace with fakes. ComRaiz points Caminhos at a private temporary root, so config.ini
 * lookups see only what each test writes there. Ports set with DefineSistema and DefineOperador
 * stay global until reset to nullptr.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/CodePage.h"
#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "common/ports/ISistema.h"

namespace {

// Each single quote is doubled and the whole is wrapped, so the injection text stays inside one
// literal.
TEST(QuotedStr, DobraAspasSimples) {
    EXPECT_EQ(QuotedStr("abc"), "'abc'");
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(QuotedStr("D'Ávila"), "'D''Ávila'");
    EXPECT_EQ(QuotedStr("x'; drop table cdusu000; --"), "'x''; drop table cdusu000; --'");
    EXPECT_EQ(QuotedStr("''"), "''''''");
}

struct Par {
    const char* entrada;
    const char* saida;
};

// ToAnsi removes grouping, turns the comma into a point and prefixes "0": "-1.234,00" gives
// "0-1234.00" and empty gives "0". ToAnsiReverse swaps the other way; "-12.5" gives "012,5".
TEST(ToAnsi, Casos) {
    for (auto c : {Par{"0,50", "00.50"}, Par{"-1.234,00", "0-1234.00"}, Par{"", "0"},
                   Par{"1.234,56", "01234.56"}, Par{"12", "012"}})
        EXPECT_EQ(ToAnsi(c.entrada), c.saida) << c.entrada;
    EXPECT_EQ(ToAnsiReverse("-12.5"), "012,5");
    EXPECT_EQ(ToAnsiReverse(""), "0");
}

// Val2Ansi always writes two decimals with a point, rounding the raw value: 26750 (2,6750) gives
// "2.68".
TEST(Val2Ansi, DuasCasas) {
    EXPECT_EQ(Val2Ansi(Currency::FromDouble(7.5)), "7.50");
    EXPECT_EQ(Val2Ansi(Currency(0)), "0.00");
    EXPECT_EQ(Val2Ansi(Currency::FromDouble(1234.5)), "1234.50");
    EXPECT_EQ(Val2Ansi(Currency::FromDouble(-7.5)), "-7.50");
    EXPECT_EQ(Val2Ansi(Currency::FromRaw(26750)), "2.68");
}

// Anything that is not point-decimal text gives zero instead of throwing, including a comma. Extra
// places are rounded to four: "1.23456" gives raw 12346.
TEST(Ansi2Currency, Casos) {
    EXPECT_EQ(Ansi2Currency("12.34"), Currency::FromRaw(123400));
    EXPECT_EQ(Ansi2Currency("12."), Currency(12));
    EXPECT_EQ(Ansi2Currency(""), Currency(0));
    EXPECT_EQ(Ansi2Currency("abc"), Currency(0));
    EXPECT_EQ(Ansi2Currency("12,5"), Currency(0));
    EXPECT_EQ(Ansi2Currency("-0.5"), Currency::FromRaw(-5000));
    EXPECT_EQ(Ansi2Currency("1.23456"), Currency::FromRaw(12346));
    EXPECT_EQ(Ansi2Currency("7"), Currency(7));
}

// Only the leading YYYYMMDD is read and the time digits are ignored. A date that does not exist,
// or fewer than eight digits, throws.
TEST(Ansi2Date, OitoPrimeiros) {
    EXPECT_DOUBLE_EQ(Ansi2Date("20240229123456"), EncodeDate(2024, 2, 29));
    EXPECT_THROW(Ansi2Date("20230229"), EConvertError);
    EXPECT_THROW(Ansi2Date("2024"), EConvertError);
}

// At most one double quote is removed from each end, each end independently, so an inner pair
// survives.
TEST(UnquotedStr, UmaAspaDeCadaLado) {
    EXPECT_EQ(UnquotedStr("\"abc\""), "abc");
    EXPECT_EQ(UnquotedStr("\"abc"), "abc");
    EXPECT_EQ(UnquotedStr("abc\""), "abc");
    EXPECT_EQ(UnquotedStr("\"\"abc\"\""), "\"abc\"");
    EXPECT_EQ(UnquotedStr("\""), "");
}

// Truncation toward zero tolerates binary noise. 1.15 and 4.35 * 100 sit just below their decimals
// yet keep 1.15 and 435, and 2.9999999999 at 0 places gives 3. 2.675 still cuts to 2.67. The
// Currency overload cuts raw -12399 to -12300 at two places.
TEST(truncar, CasosConhecidos) {
    EXPECT_DOUBLE_EQ(truncar(2.675, 2), 2.67);
    EXPECT_DOUBLE_EQ(truncar(0.29, 2), 0.29);
    EXPECT_DOUBLE_EQ(truncar(1.239, 2), 1.23);
    EXPECT_DOUBLE_EQ(truncar(-1.239, 2), -1.23);
    EXPECT_DOUBLE_EQ(truncar(2.9999999999, 0), 3);
    EXPECT_DOUBLE_EQ(truncar(1.15, 2), 1.15);
    EXPECT_DOUBLE_EQ(truncar(4.35 * 100, 0), 435);
    EXPECT_DOUBLE_EQ(truncar(0.1234567, 3), 0.123);
    EXPECT_EQ(truncar(Currency::FromRaw(-12399), 2), Currency::FromRaw(-12300));
}

TEST(SoNumero, Digitos) {
    EXPECT_EQ(SoNumero("123.456.789-09"), "12345678909");
    EXPECT_EQ(SoNumero("abc"), "");
}

struct Doc {
    const char* texto;
    bool valido;
};

// Only eleven bare digits or the exact "###.###.###-##" layout are accepted. Other separators,
// wrong check digits, wrong length and one digit repeated are rejected.
TEST(ChkCpf, Tabela) {
    for (auto c : {Doc{"52998224725", true}, Doc{"529.982.247-25", true}, Doc{"11144477735", true},
                   Doc{"111.444.777-35", true}, Doc{"00000000000", false}, Doc{"11111111111", false},
                   Doc{"111.111.111-11", false}, Doc{"99999999999", false}, Doc{"52998224724", false},
                   Doc{"52998224735", false}, Doc{"5299822472", false}, Doc{"529-982-247.25", false},
                   Doc{"529.982.247/25", false}, Doc{"529 982 247 25", false}, Doc{"5299822472a", false},
                   Doc{"", false}, Doc{"529.982.24a-25", false}, Doc{"529982247255", false}})
        EXPECT_EQ(ChkCpf(c.texto), c.valido) << c.texto;
}

// Fourteen bare digits or the exact "##.###.###/####-##" layout; a string of one repeated digit is
// rejected.
TEST(ChkCgc, Tabela) {
    for (auto c :
         {Doc{"11222333000181", true}, Doc{"11.222.333/0001-81", true}, Doc{"45997418000153", true},
          Doc{"11222333000180", false}, Doc{"11222333000191", false}, Doc{"1122233300018", false},
          Doc{"11.222.333.0001-81", false}, Doc{"11-222-333/0001.81", false}, Doc{"1122233300018a", false},
          Doc{"", false}, Doc{"11.222.333/0001-8", false}, Doc{"00000000000000", false},
          Doc{"11111111111111", false}, Doc{"11.111.111/1111-11", false}})
        EXPECT_EQ(ChkCgc(c.texto), c.valido) << c.texto;
}

// The key repeats over the text, applying it twice restores the input, and an empty key or text
// passes through unchanged.
TEST(crypt, VetorFixoEIda_E_Volta) {
    // "123456" XOR "ZPDV" repeated: 0x31^0x5A=0x6B 'k', 0x32^0x50=0x62 'b', 0x33^0x44=0x77 'w',
    // 0x34^0x56=0x62 'b', 0x35^0x5A=0x6F 'o', 0x36^0x50=0x66 'f'.
    EXPECT_EQ(Funcoes::crypt("123456", "ZPDV"), "kbwbof");
    EXPECT_EQ(Funcoes::crypt(Funcoes::crypt("SENHA1", "ZPDV"), "ZPDV"), "SENHA1");
    EXPECT_EQ(Funcoes::crypt("", "ZPDV"), "");
    EXPECT_EQ(Funcoes::crypt("abc", ""), "abc");
    // Bytes outside 7-bit ASCII go through Windows-1252: "é" (0xE9) ^ "Z" (0x5A) = 0xB3 "³".
    EXPECT_EQ(Funcoes::crypt("é", "Z"), "³");
    // 0xC1 ("Á") ^ 0x40 ("@") = 0x81, undefined in Windows-1252: "?".
    EXPECT_EQ(Funcoes::crypt("Á", "@"), "?");
    // 0xC2 ("Â") ^ 0x40 = 0x82, the low double quote.
    EXPECT_EQ(Funcoes::crypt("Â", "@"), "\xE2\x80\x9A");
}

// Each test gets its own root, named from the process id and the test name, with a dat folder for
// config.ini. TearDown clears the root before deleting the tree.
class ComRaiz : public ::testing::Test {
  protected:
    void SetUp() override {
        raiz_ = std::filesystem::temp_directory_path() /
                ("zorbal-common-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(raiz_ / "dat");
        Caminhos::DefineRaiz(raiz_.string());
    }
    void TearDown() override {
        Caminhos::DefineRaiz("");
        std::filesystem::remove_all(raiz_);
    }
    std::filesystem::path raiz_;
};

// Without config.ini the default key is used. Once the file gives CHAVE SENHA, both ChaveSenha and
// the one-argument crypt pick it up, so the key is read again on each call rather than kept from
// the first.
TEST_F(ComRaiz, ChaveSenhaVemDoConfigIni) {
    EXPECT_EQ(ChaveSenha(), ChaveSenhaPadrao());
    EXPECT_EQ(SenhaCifrada("123456"), Funcoes::crypt("123456", ChaveSenhaPadrao()));
    {
        std::ofstream f(raiz_ / "dat" / "config.ini");
        f << "[SISTEMA]\r\nCHAVE SENHA=abcd\r\n";
    }
    EXPECT_EQ(ChaveSenha(), "abcd");
    EXPECT_EQ(Funcoes::crypt("1234"), Funcoes::crypt("1234", "abcd"));
    // Padded with blanks, or cut, to six characters.
    EXPECT_EQ(SenhaCifrada("12"), Funcoes::crypt("12    ", "abcd"));
    EXPECT_EQ(SenhaCifrada("12345678"), Funcoes::crypt("123456", "abcd"));
}

// The digest comes as uppercase hex.
TEST(MD5Str, RFC1321) {
    EXPECT_EQ(MD5Str(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(MD5Str("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(MD5Str("message digest"), "F96B697D7CB7938D525A2F31AAF161D0");
    // Characters outside 7-bit ASCII count as "?".
    EXPECT_EQ(MD5Str("ação"), MD5Str("a??o"));
}

// A fake system with a fixed idle time that records the clock it was asked to set.
class SistemaFixo : public ISistema {
  public:
    long long IdleMs() const override { return 65999; }
    bool AcertaRelogio(std::chrono::system_clock::time_point t) override {
        pedido = t;
        return false;  // no privilege: callers go on
    }
    std::chrono::system_clock::time_point pedido{};
};

// A fake operator for whom only Escape is held down.
class OperadorTeclas : public IOperador {
  public:
    void ProcessMessages() override {}
    bool KeyIsDown(int tecla) override { return tecla == Tecla::Escape; }
};

// IdleTime truncates to whole seconds: 65999 ms gives 65. AcertaDataHora reads YYYYMMDDhhmmss and
// reports true even when the port returns false. Thirteen digits or month 13 throw. The ports are
// reset at the end so later tests do not see these fakes.
TEST(Portas, IdleTimeTeclaERelogio) {
    auto s = std::make_shared<SistemaFixo>();
    DefineSistema(s);
    DefineOperador(std::make_shared<OperadorTeclas>());
    EXPECT_EQ(IdleTime(), 65);
    EXPECT_TRUE(tbKeyIsDown(Tecla::Escape));
    EXPECT_FALSE(tbKeyIsDown(Tecla::Enter));
    EXPECT_TRUE(AcertaDataHora("20240315103000"));
    EXPECT_DOUBLE_EQ(DeTimePoint(s->pedido), EncodeDateTime(2024, 3, 15, 10, 30, 0));
    EXPECT_THROW(AcertaDataHora("2024031510300"), EConvertError);
    EXPECT_THROW(AcertaDataHora("20241315103000"), EConvertError);
    DefineSistema(nullptr);
    DefineOperador(nullptr);
}

// The trailing %c only matches if something follows the fourth number, so a count of exactly 4
// means a bare dotted quad.
TEST(GetIp, QuatroNumeros) {
    std::string ip = GetIp();
    int a, b, c, d;
    char resto;
    EXPECT_EQ(std::sscanf(ip.c_str(), "%d.%d.%d.%d%c", &a, &b, &c, &d, &resto), 4) << ip;
}

// VersaoEXE appends ".0" to the three-part version the build defines.
TEST(VersaoEXE, QuatroPartes) { EXPECT_EQ(VersaoEXE(), std::string(ZORBAL_TESTE_VERSAO) + ".0"); }

}  // namespace
