// What our printer writes, read back by the decoder.
#include <gtest/gtest.h>

#include "platform/escpos/EscPosDecoder.h"
#include "platform/escpos/PosPrinter.h"

namespace zorbal::escpos {
namespace {

constexpr const char* kAcentos = "ÇÃÕÁÉÍÓÚÂÊÔÀçãõáéíóúâêôà";

struct TCasoAcento {
    const char* pagina;
    const char* esperado;  // what comes back (letters the page lacks lose their accent)
};

class AcentosPorPagina : public ::testing::TestWithParam<TCasoAcento> {};

TEST_P(AcentosPorPagina, VoltamPeloDecodificador) {
    const auto& c = GetParam();
    TPosPrinter p;
    p.SetPaginaCodigo(c.pagina);
    p.Zerar();
    p.ImprimirLinha(kAcentos);
    const auto d = DecodificarEscPos(p.Buffer());
    EXPECT_EQ(d.TextoPlano(), std::string(c.esperado) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Tabela, AcentosPorPagina,
                         ::testing::Values(TCasoAcento{"850", kAcentos}, TCasoAcento{"860", kAcentos},
                                           TCasoAcento{"1252", kAcentos}, TCasoAcento{"UTF8", kAcentos},
                                           TCasoAcento{"437", "ÇAOAÉIOUAEOAçaoáéíóúâêôà"},
                                           TCasoAcento{"852", "ÇAOÁÉÍÓÚÂEÔAçaoáéíóúâeôa"},
                                           TCasoAcento{"0", "CAOAEIOUAEOAcaoaeiouaeoa"}));

TEST(CodePage, BytesDasLetrasPortuguesas) {
    // Spot checks against the published tables.
    EXPECT_EQ(Codificar("ÇçÃã", TPaginaCodigo::Cp850), "\x80\x87\xC7\xC6");
    EXPECT_EQ(Codificar("ÇçÃã", TPaginaCodigo::Cp860), "\x80\x87\x8E\x84");
    EXPECT_EQ(Codificar("ÇçÃã€", TPaginaCodigo::Cp1252), "\xC7\xE7\xC3\xE3\x80");
    EXPECT_EQ(Codificar("R$ 1,00 – “ok”", TPaginaCodigo::Cp850), "R$ 1,00 - \"ok\"");
    EXPECT_EQ(Codificar("\xC3", TPaginaCodigo::Cp850), "?");                // cut UTF-8 sequence
    EXPECT_EQ(Codificar("\xC0\xAF", TPaginaCodigo::Utf8), "\xEF\xBF\xBD");  // overlong '/'
}

TEST(Decodificador, ReciboComQrCorteGavetaEEstilos) {
    TPosPrinter p;
    p.SetPaginaCodigo("850");
    p.SetColunas(32);
    p.Zerar();
    p.ImprimirLinha("<ce><e><n>LOJA</n></e>");
    p.ImprimirLinha("Pão de açúcar <ad>");
    p.ImprimirLinha("<ce><qrcode>https://nfce.exemplo/q?p=1</qrcode>");
    p.AbrirGaveta();
    p.CortarPapel(true);
    const auto d = DecodificarEscPos(p.Buffer());
    EXPECT_EQ(d.Texto(),
              "[INICIALIZAR]\n"
              "[PAGINA 850]\n"
              "<ce><e><n>LOJA</n></e>\n"
              "<ae>Pão de açúcar <ad>\n"
              "<ce>\n"
              "[QRCODE M 4: https://nfce.exemplo/q?p=1]\n"
              "\n"
              "[GAVETA 1 50ms/500ms]\n"
              "[CORTE PARCIAL]\n");
    ASSERT_EQ(d.Contar(TTipoEvento::QRCode), 1);
    EXPECT_EQ(d.Contar(TTipoEvento::Corte), 1);
    EXPECT_EQ(d.Contar(TTipoEvento::Gaveta), 1);
}

TEST(Decodificador, ComandosDeOutrasFontes) {
    // ESC ! (all modes at once), GS V with feed, status requests, and bytes it does
    // not know, which it shows instead of dropping.
    const std::string b(
        "\x1B!\x38"
        "A"
        "\x1B!\x00"
        "\x1DV\x42\x03"
        "\x10\x04\x01"
        "\x1B\x7A"
        "\x1D",
        17);
    const auto d = DecodificarEscPos(b);
    EXPECT_EQ(d.Texto(),
              "<n><e><a>A</n></e></a>\n"
              "[CORTE PARCIAL]\n"
              "[STATUS DLE EOT 1]\n"
              "[?? 1B]\n"
              "z\n"
              "[?? 1D]\n");
}

}  // namespace
}  // namespace zorbal::escpos
