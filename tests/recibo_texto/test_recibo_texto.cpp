// The receipt's header from cabec.dat and its lines fitted to the paper: UTF-8 of the
// paper's width whatever bytes they came from, and the same bytes on the raw printer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/CodePage.h"
#include "fiscal/uReciboTexto.h"

namespace {
std::string Fixture(const std::string& nome) {
    std::ifstream f(std::string(ZORBAL_SOURCE_DIR) + "/tests/recibo_texto/dados/" + nome, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
}  // namespace

// cabec.dat in Windows-1252 with CR LF: five lines centred on the paper, the signature
// line left out, a sixth line ignored, a line longer than the paper kept whole.
TEST(ReciboTexto, CabecalhoCentradoSemAssinatura) {
    const std::string cabec = CodePage::Utf8ParaCp1252(
        "PADARIA SÃO JOÃO\r\nAV. BRASIL, 1000\r\n\r\nUMA LINHA MUITO MAIS LONGA QUE O PAPEL DE "
        "VINTE\r\nQUINTA\r\n"
        "SEXTA\r\nASSINATURA\r\n");
    const auto l = recibo::LinhasCabecalho(cabec, 20);
    EXPECT_EQ(l[0], "  PADARIA SÃO JOÃO  ");
    EXPECT_EQ(l[1], "  AV. BRASIL, 1000  ");
    EXPECT_EQ(l[2], std::string(20, ' '));
    EXPECT_EQ(l[3], "UMA LINHA MUITO MAIS LONGA QUE O PAPEL DE VINTE");
    EXPECT_EQ(l[4], "       QUINTA       ");
    const auto so = recibo::LinhasCabecalho("SO A ASSINATURA\n", 20);
    for (const auto& x : so) EXPECT_EQ(x, "");
}

// Found by fuzz_recibo: a line of bytes that are not UTF-8 and fit the paper came out as
// they were (invalid UTF-8), unlike a longer one. It is now the Windows-1252 characters
// they are, in UTF-8, of the paper's width; the raw printer gets the same bytes as before.
TEST(ReciboTexto, LinhaQueNaoEUtf8SaiEmUtf8) {
    const std::string entrada = Fixture("linha_nao_utf8.bin");
    ASSERT_GT(entrada.size(), 2u);
    const int largura = static_cast<unsigned char>(entrada[0]);
    const std::string bytes = entrada.substr(entrada.find('\0') + 1);
    const std::string l = recibo::LinhaCheiaTexto(bytes, largura);
    EXPECT_TRUE(CodePage::Utf8Valido(l));
    EXPECT_EQ(recibo::Largura(l), largura);
    EXPECT_EQ(CodePage::Utf8ParaCp1252(l), bytes + std::string(size_t(largura) - bytes.size(), ' '));
    // Cut or not, the same characters.
    EXPECT_EQ(recibo::Corta(bytes, 3), recibo::Corta(recibo::Corta(bytes, 100), 3));
}

TEST(ReciboTexto, LinhaCortadaEPreenchida) {
    struct Caso {
        const char* entrada;
        int largura;
        const char* saida;
    };
    for (const Caso& c : {Caso{"AÇÚCAR", 8, "AÇÚCAR  "}, Caso{"FEIJÃO PRETO", 6, "FEIJÃO"},
                          Caso{"", 3, "   "}, Caso{"X", 0, ""}, Caso{"X", -2, ""}})
        EXPECT_EQ(recibo::LinhaCheiaTexto(c.entrada, c.largura), c.saida) << c.entrada;
}
