// The dialogs' rules without a window: passwords, discount arithmetic, value
// prompts, documents, the item search while typing, colours and voices.
#include <gtest/gtest.h>

#include <map>

#include "common/FormatFloat.h"
#include "common/Paths.h"
#include "frontend/dialogs/logic/DescontoVenda.h"
#include "frontend/dialogs/logic/PesquisaItem.h"
#include "frontend/dialogs/logic/RegrasDialogos.h"
#include "frontend/dialogs/logic/SenhaOperador.h"

using namespace RegrasDialogos;

namespace {
// Passwords of a small staff; any other text finds nobody.
TIdentificador equipe() {
    // The static map is built once and shared by every lambda that equipe() returns. Lookup is by
    // exact text, so " 123 " being accepted later shows the spaces are trimmed before this is
    // called.
    return [](const std::string& s) -> std::optional<TIdOper> {
        static const std::map<std::string, TIdOper> pessoas{{"123", {"001", "ANA", 1}},
                                                            {"999", {"009", "GERENTE", 9}}};
        auto it = pessoas.find(s);
        if (it == pessoas.end()) return std::nullopt;
        return it->second;
    };
}
}  // namespace

TEST(SenhaResponsavel, BlankAbandonsAtOnce) {
    // Text made only of spaces counts as blank: it answers Vazio and does not use up an attempt.
    TSenhaResponsavel s(equipe());
    EXPECT_EQ(s.Confere("   "), TRespSenha::Vazio);
    EXPECT_EQ(s.tentativas(), 0);
}

TEST(SenhaResponsavel, ThirdWrongPasswordDropsTheOperation) {
    TSenhaResponsavel s(equipe());
    // The first two misses answer Invalido, and the third answers Desconsiderada, dropping the
    // operation.
    EXPECT_EQ(s.Confere("1"), TRespSenha::Invalido);
    EXPECT_EQ(s.Confere("2"), TRespSenha::Invalido);
    EXPECT_EQ(s.Confere("3"), TRespSenha::Desconsiderada);
    // Reinicia sets the attempt count back to zero for the next operation.
    s.Reinicia();
    EXPECT_EQ(s.tentativas(), 0);
}

TEST(SenhaResponsavel, AnyLevelIsAcceptedAfterAWrongOne) {
    TSenhaResponsavel s(equipe());
    // A miss before the right password does not block it, and a level-1 person is accepted like
    // any other.
    EXPECT_EQ(s.Confere("000"), TRespSenha::Invalido);
    EXPECT_EQ(s.Confere(" 123 "), TRespSenha::Aceito);
    EXPECT_EQ(s.aut().cod, "001");
    EXPECT_EQ(s.aut().niv, 1);
}

// One row of the percentage table: the total and the expected amounts are comma-decimal text, and
// the percentage is a number.
struct CasoDesconto {
    const char* total;
    double pct;
    const char* desconto;
    const char* aPagar;
};
class PorPercentual : public ::testing::TestWithParam<CasoDesconto> {};
TEST_P(PorPercentual, CutsToCents) {
    const auto c = GetParam();
    const TCalcDesconto calc(StrToCurr(c.total));
    // The discount is cut, not rounded, to cents. 10 % of 33,33 is 3,333, giving 3,33 off and 30
    // to pay. 7,5 % of 19,99 is 1,49925, giving 1,49 off and 18,50 to pay.
    const auto r = calc.PorPercentual(c.pct);
    EXPECT_EQ(r.desconto, StrToCurr(c.desconto));
    EXPECT_EQ(r.aPagar, StrToCurr(c.aPagar));
    // In each case here, vDes equals the total minus the amount to pay, which is the same as
    // desconto.
    EXPECT_EQ(r.vDes, StrToCurr(c.total) - StrToCurr(c.aPagar));
}
// Percentages outside 0 to 100 are clamped: 150 acts as 100 and -5 acts as 0.
INSTANTIATE_TEST_SUITE_P(
    Desconto, PorPercentual,
    ::testing::Values(CasoDesconto{"100", 10, "10", "90"}, CasoDesconto{"33,33", 10, "3,33", "30"},
                      CasoDesconto{"19,99", 7.5, "1,49", "18,5"}, CasoDesconto{"10", 0, "0", "10"},
                      CasoDesconto{"10", 100, "10", "0"},
                      // The field holds at most 100 %: never a negative amount to pay.
                      CasoDesconto{"10", 150, "10", "0"}, CasoDesconto{"10", -5, "0", "10"}));

struct CasoAPagar {
    const char* digitado;
    const char* fica;
};
class AjustaAPagar : public ::testing::TestWithParam<CasoAPagar> {};
TEST_P(AjustaAPagar, OutOfRangeMeansNoDiscount) {
    // The total is 100 throughout. An amount typed above it, or at zero or below, is replaced by
    // the total, which means no discount.
    const TCalcDesconto calc(Currency(100));
    EXPECT_EQ(calc.AjustaAPagar(StrToCurr(GetParam().digitado)), StrToCurr(GetParam().fica));
    // VDes is the total minus the adjusted amount: typing 120 keeps 100 and gives 0 discount,
    // while typing 90 gives 10.
    EXPECT_EQ(calc.VDes(StrToCurr(GetParam().digitado)), Currency(100) - StrToCurr(GetParam().fica));
}
// 0,01 is kept, so a positive amount up to the total is accepted as typed.
INSTANTIATE_TEST_SUITE_P(Desconto, AjustaAPagar,
                         ::testing::Values(CasoAPagar{"90", "90"}, CasoAPagar{"120", "100"},
                                           CasoAPagar{"0", "100"}, CasoAPagar{"-1", "100"},
                                           CasoAPagar{"100", "100"}, CasoAPagar{"0,01", "0,01"}));

TEST(ValorPrompt, QuantityZeroOrLessIsOnePriceIsZero) {
    // A quantity of zero or less becomes 1, and a fractional one such as 2,5 passes unchanged. A
    // negative value becomes zero.
    EXPECT_EQ(QuantidadeNoEnter(0), 1);
    EXPECT_EQ(QuantidadeNoEnter(-2), 1);
    EXPECT_EQ(QuantidadeNoEnter(2.5), 2.5);
    EXPECT_EQ(ValorNoEnter(Currency(-3)), Currency());
    EXPECT_EQ(ValorNoEnter(StrToCurr("4,5")), StrToCurr("4,5"));
}

TEST(Documentos, AlcoholNeedsMoreThanSixCharacters) {
    // The length is counted in characters, so exactly six fails and seven passes.
    EXPECT_FALSE(DocAlcoolAceito("123456"));
    EXPECT_TRUE(DocAlcoolAceito("1234567"));
    EXPECT_FALSE(DocAlcoolAceito("ÁÉÍÓÚÇ"));  // six letters, twelve bytes
}

TEST(Documentos, ConsumerIsCpfOrCnpj) {
    // One valid eleven-digit number and one valid fourteen-digit number pass. Changing the last
    // check digit, or giving only three digits, fails.
    EXPECT_TRUE(DocConsumidorValido("52998224725"));
    EXPECT_TRUE(DocConsumidorValido("11222333000181"));
    EXPECT_FALSE(DocConsumidorValido("52998224724"));
    EXPECT_FALSE(DocConsumidorValido("123"));
}

struct CasoDigitacao {
    const char* texto;
    TAcaoDigitacao acao;
};
class Digitacao : public ::testing::TestWithParam<CasoDigitacao> {};
// Blank text or a single character switches the search off. Two characters starting with a letter
// list by beginning, and since characters are counted, "ÁG" qualifies while "Á" alone does not.
// Text starting with a digit or a space does nothing.
TEST_P(Digitacao, WhatTypingDoes) { EXPECT_EQ(AcaoDigitacao(GetParam().texto), GetParam().acao); }
INSTANTIATE_TEST_SUITE_P(
    PesquisaItem, Digitacao,
    ::testing::Values(CasoDigitacao{"", TAcaoDigitacao::Desliga}, CasoDigitacao{"A", TAcaoDigitacao::Desliga},
                      CasoDigitacao{"AR", TAcaoDigitacao::ListaInicio},
                      CasoDigitacao{"ÁG", TAcaoDigitacao::ListaInicio},
                      CasoDigitacao{"Á", TAcaoDigitacao::Desliga}, CasoDigitacao{"7", TAcaoDigitacao::Nada},
                      CasoDigitacao{"78", TAcaoDigitacao::Nada}, CasoDigitacao{" A", TAcaoDigitacao::Nada}));

TEST(Grade, StateColours) {
    // "F" and "O" each have their own value. "H", "I" and "C" share one, and blank, "V" and "A"
    // share another.
    EXPECT_EQ(CorDoEstado("F"), 0xFF0000u);
    EXPECT_EQ(CorDoEstado("O"), 0x008000u);
    for (const char* s : {"H", "I", "C"}) EXPECT_EQ(CorDoEstado(s), 0x800000u) << s;
    for (const char* s : {"", "V", "A"}) EXPECT_EQ(CorDoEstado(s), 0x000080u) << s;
    // The alternate row colour is checked as a plain number.
    EXPECT_EQ(kCorAlternada, 14079702u);
}

TEST(Voz, SecondVoiceForLowDrawsAndNineteen) {
    // The data path is built from this root, so the expected folders are computed through
    // Caminhos::Dat() rather than written out.
    Caminhos::DefineRaiz("/tmp/zorbal-voz-raiz");
    // A count of 4 picks VOZ2 and a count of 5 picks VOZ1. At 9, the text "Dezenove Reais" still
    // sends it to VOZ2.
    EXPECT_EQ(PastaVoz(4, "Dez Reais"), Caminhos::Dat() + "VOZ/VOZ2");
    EXPECT_EQ(PastaVoz(5, "Dez Reais"), Caminhos::Dat() + "VOZ/VOZ1");
    EXPECT_EQ(PastaVoz(9, "Dezenove Reais"), Caminhos::Dat() + "VOZ/VOZ2");
    // Clears the root so later tests do not inherit this path.
    Caminhos::DefineRaiz("");
}

TEST(Texto, UpperCasePortuguese) {
    // Accented lowercase letters are raised too, and Caracteres counts "AÇÃO" as four characters
    // even though its UTF-8 form is longer.
    EXPECT_EQ(Maiusculas("pão de açúcar"), "PÃO DE AÇÚCAR");
    EXPECT_EQ(Caracteres("AÇÃO"), 4);
}
