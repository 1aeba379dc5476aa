// The roll-paper PDF read back from its bytes: the page box (cairo writes one MediaBox per
// page), the number of pages, and how the layout choices change the length of the roll.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/pdf/BobinaPdf.h"
#include "platform/pdf/Code128.h"

using zorbal::pdf::Code128Larguras;
using zorbal::pdf::TBobinaPdf;
using zorbal::pdf::TPaginaBobina;

namespace {

struct Caixa {
    double largura = 0, altura = 0;
    int paginas = 0;
};

Caixa LeCaixa(const std::string& pdf) {
    Caixa c;
    for (auto p = pdf.find("/MediaBox"); p != std::string::npos; p = pdf.find("/MediaBox", p + 1)) {
        double x0 = 0, y0 = 0;
        if (std::sscanf(pdf.c_str() + p, "/MediaBox [ %lf %lf %lf %lf", &x0, &y0, &c.largura, &c.altura) == 4)
            ++c.paginas;
    }
    return c;
}

TPaginaBobina Bobina(double mm) {
    TPaginaBobina p;
    p.largura = mm;
    p.topo = p.fundo = 5;
    p.esquerda = p.direita = 0.2;
    return p;
}

const std::vector<std::string> kRodape{
    "<ce><n>SAT No. 900004019</n>",
    "<code128>35260311111111111111599000040190000011234567</code128>",
    "<qrcode>35260311111111111111599000040190000011234567|20260305143015|25.90||QUJD</qrcode>",
    "<ce><c>Consulte o QR Code pelo aplicativo \"De olho na nota\",</c>",
    "<linha>",
    "<ce>fim"};

struct CasoColunas {
    double mm;
    int colunas;
};
void PrintTo(const CasoColunas& c, std::ostream* os) { *os << c.mm << " mm"; }

class Colunas : public ::testing::TestWithParam<CasoColunas> {};

TEST_P(Colunas, PelaLarguraDaBobina) {
    EXPECT_EQ(TBobinaPdf(Bobina(GetParam().mm)).Colunas(), GetParam().colunas);
}

// 80 mm holds the 48 columns of an ESC/POS roll; 58 mm about 36; a strip keeps a minimum.
INSTANTIATE_TEST_SUITE_P(Bobinas, Colunas,
                         ::testing::Values(CasoColunas{80, 49}, CasoColunas{58, 36}, CasoColunas{10, 20}));

TEST(BobinaPdf, UmaPaginaDaLarguraDaBobinaEComprimentoDoTexto) {
    const TBobinaPdf b(Bobina(80));
    const Caixa curto = LeCaixa(b.Gera({"uma linha"}, true));
    const Caixa longo = LeCaixa(b.Gera(std::vector<std::string>(200, "linha"), true));
    EXPECT_EQ(curto.paginas, 1);
    EXPECT_EQ(longo.paginas, 1);
    EXPECT_NEAR(curto.largura, 80 * 72 / 25.4, 0.01);
    EXPECT_GT(longo.altura, curto.altura + 199 * 8);
}

TEST(BobinaPdf, QrAoLadoEncurtaORolo) {
    const TBobinaPdf b(Bobina(80));
    const Caixa lado = LeCaixa(b.Gera(kRodape, true));
    const Caixa abaixo = LeCaixa(b.Gera(kRodape, false));
    ASSERT_EQ(lado.paginas, 1);
    EXPECT_LT(lado.altura + 15, abaixo.altura);
}

TEST(BobinaPdf, LinhaPoucoMaiorEncolheMuitoMaiorQuebra) {
    const TBobinaPdf b(Bobina(80));
    const double uma = LeCaixa(b.Gera({std::string(49, 'x')}, false)).altura;
    EXPECT_EQ(LeCaixa(b.Gera({std::string(52, 'x')}, false)).altura, uma);  // set smaller
    EXPECT_GT(LeCaixa(b.Gera({std::string(80, 'x')}, false)).altura, uma);  // wrapped
    // Accented letters count as one column each.
    EXPECT_EQ(LeCaixa(b.Gera({std::string(24, 'x') + std::string(12, ' ') + "ÇÃÕÉÍÓÚÂÊÔÀÜ"}, false)).altura,
              uma);
}

// ISO/IEC 15417: every symbol is 11 modules, the stop 13; set C packs two digits a symbol.
TEST(Code128, ChaveEmConjuntoC) {
    const std::string chave(44, '7');
    const std::string l = Code128Larguras(chave);
    int modulos = 0;
    for (char c : l) modulos += c - '0';
    EXPECT_EQ(modulos, (1 + 22 + 1) * 11 + 13);
    EXPECT_EQ(l.substr(0, 6), "211232");  // start C
    EXPECT_EQ(l.substr(l.size() - 7), "2331112");
    // "ABC" in set B: start B (104), 33, 34, 35; check (104 + 33 + 68 + 105) % 103 = 1.
    EXPECT_EQ(Code128Larguras("ABC"),
              "211214" + std::string("111323") + "131123" + "131321" + "222122" + "2331112");
}

}  // namespace
