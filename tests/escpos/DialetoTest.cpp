// The bytes of every tag and command, per dialect: one table, one test body.
#include <gtest/gtest.h>

#include <string>

#include "platform/escpos/PosPrinter.h"

namespace zorbal::escpos {
namespace {

std::string Hex(const std::string& s) {
    static const char* d = "0123456789ABCDEF";
    std::string h;
    for (unsigned char c : s) {
        if (!h.empty()) h += ' ';
        h += d[c >> 4];
        h += d[c & 15];
    }
    return h;
}

struct TCaso {
    const char* modelo;
    const char* entrada;  // text with tags
    const char* bytes;    // expected, in hex
};

void PrintTo(const TCaso& c, std::ostream* os) { *os << c.modelo << " \"" << c.entrada << "\""; }

class BytesPorDialeto : public ::testing::TestWithParam<TCaso> {};

TEST_P(BytesPorDialeto, TagGeraOsBytesDoFabricante) {
    const auto& c = GetParam();
    TPosPrinter p;
    p.SetModelo(c.modelo);
    p.Imprimir(c.entrada);
    EXPECT_EQ(Hex(p.Buffer()), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, BytesPorDialeto,
    ::testing::Values(
        // Epson ESC/POS
        TCaso{"EPSON", "<n>", "1B 45 01"}, TCaso{"EPSON", "<n>x</n>", "1B 45 01 78 1B 45 00"},
        TCaso{"EPSON", "<e>", "1D 21 10"}, TCaso{"EPSON", "<a>", "1D 21 01"},
        TCaso{"EPSON", "<e><a>", "1D 21 10 1D 21 11"}, TCaso{"EPSON", "<s>", "1B 2D 01"},
        TCaso{"EPSON", "<i>", "1D 42 01"}, TCaso{"EPSON", "<c>", "1B 4D 01"},
        TCaso{"EPSON", "<ce>", "1B 61 01"}, TCaso{"EPSON", "</ce>", "1B 61 01"},
        TCaso{"EPSON", "<ad>x\ny", "1B 61 02 78 0A 1B 61 00 79"},
        TCaso{"EPSON", "<ce>a\n<n>b", "1B 61 01 61 0A 1B 45 01 1B 61 00 62"},
        TCaso{"EPSON", "<ce>a\n<ce>b", "1B 61 01 61 0A 62"}, TCaso{"EPSON", "<corte>", "1D 56 00"},
        TCaso{"EPSON", "<corte_parcial>", "1D 56 01"}, TCaso{"EPSON", "x<corte>", "78 0A 1D 56 00"},
        TCaso{"EPSON", "<gaveta>", "1B 70 00 19 FA"}, TCaso{"EPSON", "<gaveta2>", "1B 70 01 19 FA"},
        TCaso{"EPSON", "<qrcode>AB</qrcode>",
              "1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 31 "
              "1D 28 6B 05 00 31 50 30 41 42 1D 28 6B 03 00 31 51 30"},
        // Tags that are not ours print as text; so do unterminated ones.
        TCaso{"EPSON", "<b>", "3C 62 3E"}, TCaso{"EPSON", "a<n", "61 3C 6E"},
        TCaso{"EPSON", "<N>", "1B 45 01"},
        // Same-command-set makers
        TCaso{"ELGIN", "<n><corte>", "1B 45 01 1D 56 00"}, TCaso{"ZJIANG", "<e>", "1D 21 10"},
        TCaso{"GPRINTER", "<gaveta>", "1B 70 00 19 FA"}, TCaso{"QUALQUER", "<n>", "1B 45 01"},
        // Bematech ESC/Bema
        TCaso{"BEMATECH", "<n>x</n>", "1B 45 78 1B 46"}, TCaso{"BEMATECH", "<e>", "1B 57 01 1B 64 00"},
        TCaso{"BEMATECH", "<a>", "1B 57 00 1B 64 01"}, TCaso{"BEMATECH", "<c></c>", "0F 12"},
        TCaso{"BEMATECH", "<corte>", "1B 77"}, TCaso{"BEMATECH", "<corte_parcial>", "1B 6D"},
        TCaso{"BEMATECH", "<gaveta>", "1B 76 32"}, TCaso{"BEMATECH", "<gaveta2>", "1B 80 32"},
        TCaso{"BEMATECH", "<qrcode>AB</qrcode>", "41 42 0A"},
        // Daruma
        TCaso{"DARUMA", "<n></n>", "1B 45 1B 46"}, TCaso{"DARUMA", "<e>", "1B 57 01 1B 77 00"},
        TCaso{"DARUMA", "<ce>", "1B 6A 01"}, TCaso{"DARUMA", "<corte>", "1B 6D"},
        TCaso{"DARUMA", "<gaveta>", "1B 70"}, TCaso{"DARUMA", "<i>x", "78"},
        // Star line mode
        TCaso{"STAR", "<n></n>", "1B 45 1B 46"}, TCaso{"STAR", "<e>", "1B 69 00 01"},
        TCaso{"STAR", "<a>", "1B 69 01 00"}, TCaso{"STAR", "<i></i>", "1B 34 1B 35"},
        TCaso{"STAR", "<ce>", "1B 1D 61 01"}, TCaso{"STAR", "<corte>", "1B 64 00"},
        TCaso{"STAR", "<corte_parcial>", "1B 64 01"}, TCaso{"STAR", "<gaveta>", "07"},
        TCaso{"STAR", "<gaveta2>", "1A"},
        // Diebold
        TCaso{"DIEBOLD", "<n>", "1B 45 01"}, TCaso{"DIEBOLD", "<corte>", "0A 11"},
        TCaso{"DIEBOLD", "<gaveta>", "1B 26 30 0C 30"},
        // Plain text: no control byte at all, CR LF line ends
        TCaso{"TEXTO", "<n><e>x</e></n><corte><gaveta>", "78 0D 0A"}, TCaso{"TEXTO", "a\nb", "61 0D 0A 62"}));

struct TCasoPagina {
    const char* modelo;
    const char* pagina;
    const char* bytes;  // after ESC @
};

class PaginaPorDialeto : public ::testing::TestWithParam<TCasoPagina> {};

TEST_P(PaginaPorDialeto, ZerarSelecionaATabelaDoFabricante) {
    const auto& c = GetParam();
    TPosPrinter p;
    p.SetModelo(c.modelo);
    p.SetPaginaCodigo(c.pagina);
    p.Zerar();
    EXPECT_EQ(Hex(p.Buffer()), c.bytes) << c.modelo << " " << c.pagina;
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, PaginaPorDialeto,
    ::testing::Values(
        TCasoPagina{"EPSON", "437", "1B 40 1B 74 00"}, TCasoPagina{"EPSON", "850", "1B 40 1B 74 02"},
        TCasoPagina{"EPSON", "860", "1B 40 1B 74 03"}, TCasoPagina{"EPSON", "852", "1B 40 1B 74 12"},
        TCasoPagina{"EPSON", "1252", "1B 40 1B 74 10"},
        TCasoPagina{"EPSON", "UTF8", "1B 40 1C 28 43 02 00 30 02"},
        TCasoPagina{"EPSON", "999", "1B 40 1B 74 02"},  // unknown keeps 850
        TCasoPagina{"BEMATECH", "850", "1B 40 1B 74 02"}, TCasoPagina{"BEMATECH", "437", "1B 40 1B 74 03"},
        TCasoPagina{"BEMATECH", "860", "1B 40 1B 74 04"}, TCasoPagina{"BEMATECH", "1252", "1B 40"},
        TCasoPagina{"STAR", "1252", "1B 40 1B 1D 74 20"}, TCasoPagina{"STAR", "860", "1B 40 1B 1D 74 06"},
        TCasoPagina{"DARUMA", "850", "1B 40"}, TCasoPagina{"TEXTO", "850", ""}));

TEST(TPosPrinter, TextoNaoLevaComandosEscondidos) {
    // A description from outside that carries ESC p (drawer) or GS V (cut) must
    // print as harmless text, never reach the printer as a command.
    TPosPrinter p;
    p.ImprimirLinha(
        std::string("PAO\x1B"
                    "p\x00\x19\xFA"
                    "FIM\x1DV\x01\tX\r",
                    17));
    // (0xFA alone is not UTF-8: it prints as '?'.)
    EXPECT_EQ(p.Buffer(), "PAOp?FIMV X\n");
}

TEST(TPosPrinter, LinhaOcupaAsColunasDaFonteAtual) {
    TPosPrinter p;
    p.SetColunas(48);
    p.Imprimir("<linha>");
    EXPECT_EQ(p.Buffer(), std::string(48, '-') + "\n");
    TPosPrinter q;
    q.SetColunas(48);
    q.Imprimir("<e><linha_dupla>");
    EXPECT_EQ(q.Buffer(), "\x1D!\x10" + std::string(24, '=') + "\n");
    EXPECT_EQ(q.ColunasAtuais(), 24);
    q.Imprimir("</e><c>");
    EXPECT_EQ(q.ColunasAtuais(), 64);
}

TEST(TPosPrinter, CorteAvancaAsLinhasEntreCupons) {
    TPosPrinter p;
    p.SetLinhasEntreCupons(5);
    p.Imprimir("fim");
    p.CortarPapel(true);
    EXPECT_EQ(Hex(p.Buffer()), "66 69 6D 0A 1B 64 05 1D 56 01");
}

TEST(TPosPrinter, QrLongoDemaisERecusado) {
    TPosPrinter p;
    EXPECT_THROW(p.ImprimirQRCode(std::string(3000, 'x')), EPortaPos);
    EXPECT_TRUE(p.Buffer().empty());
}

}  // namespace
}  // namespace zorbal::escpos
