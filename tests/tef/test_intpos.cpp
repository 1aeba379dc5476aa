// The file format of the payment manager's exchange: what is a field, when a file is
// complete, the two amount formats.
#include <gtest/gtest.h>

#include "platform/tef/IntPos.h"
#include "platform/tef/TefArquivos.h"

using namespace zorbal::tef;

TEST(IntPos, ArquivoIncompletoNaoELido) {
    EXPECT_FALSE(LeIntPos("000-000 = CRT\r\n001-000 = 12\r\n").has_value());
    EXPECT_FALSE(LeIntPos("").has_value());
    EXPECT_TRUE(LeIntPos("000-000 = CRT\r\n999-999 = 0\r\n").has_value());
}

TEST(IntPos, LinhasQueNaoSaoCamposSaoIgnoradas) {
    auto r = LeIntPos(
        "lixo\r\n000-000 = CRT\r\n12-34 = x\r\nabc-def = y\r\n029-001 =   LINHA = COM IGUAL  \r\n"
        "\r\n001-000=77\n999-999 = 0\r\n009-000 = 5\r\n");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->linhasIgnoradas, 3);
    EXPECT_EQ(r->Campo("000-000"), "CRT");
    EXPECT_EQ(r->Campo("001-000"), "77");
    // The voucher line keeps its own spaces and its "=".
    EXPECT_EQ(r->Campo("029-001"), "  LINHA = COM IGUAL  ");
    // Nothing after the end line counts.
    EXPECT_FALSE(r->Tem("009-000"));
}

TEST(IntPos, TextoVoltaAoMesmo) {
    TIntPos p;
    p.Define("000-000", "CRT");
    p.Define("001-000", "123");
    p.Define("003-000", "1050");
    p.Define("001-000", "124");
    const std::string t = p.Texto();
    EXPECT_EQ(t, "000-000 = CRT\r\n001-000 = 124\r\n003-000 = 1050\r\n999-999 = 0\r\n");
    auto r = LeIntPos(t);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->campos, p.campos);
}

TEST(IntPos, ComprovanteDeQualquerTamanho) {
    std::string t = "000-000 = CRT\r\n009-000 = 0\r\n028-000 = 500\r\n";
    for (int i = 1; i <= 500; ++i) {
        char k[16];
        snprintf(k, sizeof k, "029-%03d", i);
        t += std::string(k) + " = linha " + std::to_string(i) + "\r\n";
    }
    t += "999-999 = 0\r\n";
    auto r = LeIntPos(t);
    ASSERT_TRUE(r);
    auto tr = TTefArquivos::DaResposta(*r, TTefFormatoValor::Centavos);
    ASSERT_EQ(tr.comprovante.size(), 500u);
    EXPECT_EQ(tr.comprovante.front(), "linha 1");
    EXPECT_EQ(tr.comprovante.back(), "linha 500");
}

TEST(IntPos, RespostaViraTransacao) {
    auto r = LeIntPos(
        "000-000 = CRT\r\n001-000 = 9\r\n002-000 = 000123\r\n003-000 = 260,70\r\n009-000 = 0\r\n010-000 = "
        "REDE\r\n"
        "011-000 = 20\r\n012-000 = 004567\r\n013-000 = AUT1\r\n018-000 = 3\r\n022-000 = 05032026\r\n"
        "023-000 = 083015\r\n027-000 = FIN\r\n028-000 = 1\r\n029-001 = UNICA\r\n029-002 = ALEM\r\n708-000 = "
        "20,00\r\n"
        "999-999 = 0\r\n");
    ASSERT_TRUE(r);
    auto t = TTefArquivos::DaResposta(*r, TTefFormatoValor::Virgula);
    EXPECT_EQ(t.situacao, TTefSituacao::Aprovada);
    EXPECT_TRUE(t.pendente());
    EXPECT_EQ(t.valor, Currency::FromCents(26070));
    EXPECT_EQ(t.res.Saque, Currency::FromCents(2000));
    EXPECT_TRUE(t.res.Debito);
    EXPECT_FALSE(t.res.Credito);
    EXPECT_EQ(t.res.QtdParcelas, 3);
    EXPECT_EQ(t.nsu, "004567");
    EXPECT_EQ(FormatDateTime("ddmmyyhhnnss", t.res.DataHoraTransacaoHost), "050326083015");
    // 028-000 says one line: the second is not part of the voucher.
    EXPECT_EQ(t.comprovante, std::vector<std::string>{"UNICA"});
}

struct CasoValor {
    TTefFormatoValor f;
    int64_t centavos;
    const char* texto;
};
TEST(IntPos, Valores) {
    const CasoValor casos[] = {{TTefFormatoValor::Centavos, 10000, "10000"},
                               {TTefFormatoValor::Centavos, 5, "5"},
                               {TTefFormatoValor::Virgula, 26070, "260,70"},
                               {TTefFormatoValor::Virgula, 5, "0,05"},
                               {TTefFormatoValor::Virgula, 100000, "1000,00"}};
    for (const auto& c : casos) {
        EXPECT_EQ(ValorTexto(Currency::FromCents(c.centavos), c.f), c.texto);
        EXPECT_EQ(ValorDeTexto(c.texto, c.f), Currency::FromCents(c.centavos)) << c.texto;
    }
    // Amounts are truncated to cents, as devices are sent them.
    EXPECT_EQ(ValorTexto(Currency::FromRaw(123456), TTefFormatoValor::Centavos), "1234");
    for (const char* ruim : {"", "abc", "1,2,3", "12,345", "-5", "99999999999999999"})
        EXPECT_FALSE(ValorDeTexto(ruim, TTefFormatoValor::Virgula).has_value()) << ruim;
}
