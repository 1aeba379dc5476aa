// The SAT extract through a system printer: a sale over the emulator, its extract laid out
// as a PDF and printed through a private cupsd whose queue sends to a TCP listener (a
// network printer) that keeps the bytes in a file. The PDF is read back with poppler's
// tools: the page is the roll's width, the text is the extract's, one line per item when
// asked. A queue that refuses jobs is told to the operator and the sale stays issued.
//
// ZORBAL_EXTRATO_PDF=<file> keeps a copy of the first case's PDF (for looking at it).
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "tests/escpos/CupsFixture.h"
#include "tests/escpos/TcpListener.h"
#include "tests/sat/SatTeste.h"
#include "tests/support/DependenciasTeste.h"

using namespace sat_teste;
using zorbal::testes::TCupsPrivado;
using zorbal::testes::TTcpListener;
using zorbal::testes::TUsaServidorCups;

namespace {

constexpr const char* kPdftotext = "/usr/bin/pdftotext";
constexpr const char* kPdfinfo = "/usr/bin/pdfinfo";

std::string Saida(const std::string& comando) {
    std::string r;
    std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(comando.c_str(), "r"), ::pclose);
    if (!p) return r;
    std::array<char, 4096> b{};
    size_t n = 0;
    while ((n = std::fread(b.data(), 1, b.size(), p.get())) > 0) r.append(b.data(), n);
    return r;
}

std::string ConfigCups(const std::string& lateral, const std::string& umaLinha) {
    return "[ECF]\nMARCA=SAT\n[SAT]\nMARCA=EMULADOR\n[IMPSAT]\nTIPO=WINDOWS\nPORTA=EXTRATO\n"
           "LARGURA=302\nMARGEM TOPO=50\nMARGEM FUNDO=100\nMARGEM ESQUERDA=20\nMARGEM DIREITA=20\n"
           "QRCODE LATERAL=" +
           lateral + "\nIMPRIMIR EM 1 LINHA=" + umaLinha + "\n";
}

struct CasoCups {
    const char* nome;
    const char* lateral;
    const char* umaLinha;
    bool itemNumaLinha;
};
void PrintTo(const CasoCups& c, std::ostream* os) { *os << c.nome; }

class ExtratoCupsBase : public SatTeste {
  protected:
    void PreparaCups(const std::string& config) {
        Cabec(kCabec);
        Config(config);
        ecf = std::make_unique<TEcf>(DependenciasDoProcesso());
        ecf->DefineTela(tela);
        ASSERT_EQ(ecf->IdEcf(), 0);
        ecf->SetDHA(kDHA);
        ecf->SetIdCod("001");
        ecf->SetIdOpe("MARIA");
    }
};

class ExtratoCups : public ExtratoCupsBase, public ::testing::WithParamInterface<CasoCups> {};
class FilaCups : public ExtratoCupsBase {};

TEST_P(ExtratoCups, VendaSaiComoPdfNaFila) {
    if (!TCupsPrivado::Instalado()) GTEST_SKIP() << TCupsPrivado::PorQueNao();
    TTcpListener impressora;
    TCupsPrivado cups;
    cups.AdicionarFilaRaw("EXTRATO", "socket://127.0.0.1:" + std::to_string(impressora.Porta()));
    TUsaServidorCups servidor(cups.Servidor());
    PreparaCups(ConfigCups(GetParam().lateral, GetParam().umaLinha));

    SatTeste::Venda(1, {ItemSat{}}, {{"DIN", Currency::FromCents(3000)}});
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0);
    EXPECT_TRUE(op->mensagens.empty()) << op->mensagens[0].first << ": " << op->mensagens[0].second;
    ASSERT_TRUE(impressora.EsperarConexoes(1)) << cups.Log();

    const std::string pdf = impressora.Recebido();
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u) << pdf.substr(0, 40);
    const std::string arquivo = Caminhos::Tmp() + "extrato.pdf";
    std::ofstream(arquivo, std::ios::binary) << pdf;
    if (const char* copia = std::getenv("ZORBAL_EXTRATO_PDF");
        copia && *copia && GetParam().lateral[0] == 'S')
        std::ofstream(copia, std::ios::binary) << pdf;

    if (::access(kPdftotext, X_OK) != 0 || ::access(kPdfinfo, X_OK) != 0)
        GTEST_SKIP() << "poppler-utils not installed: the PDF is not read back";
    // 302 pixels of 96 dpi: 79.9 mm, 226.5 points across; one page however long.
    const std::string info = Saida(std::string(kPdfinfo) + " " + arquivo);
    EXPECT_NE(info.find(" 226.5 x "), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    const std::string texto = Saida(std::string(kPdftotext) + " -layout " + arquivo + " -");
    EXPECT_NE(texto.find("Extrato No. 000001"), std::string::npos) << texto;
    EXPECT_NE(texto.find("CUPOM FISCAL ELETRÔNICO - SAT"), std::string::npos) << texto;
    EXPECT_NE(texto.find("SAT No. 900004019"), std::string::npos) << texto;
    const auto item = texto.find("ARROZ TIPO 1 5KG");
    ASSERT_NE(item, std::string::npos) << texto;
    const std::string linhaItem = texto.substr(item, texto.find('\n', item) - item);
    EXPECT_EQ(linhaItem.find("25,90") != std::string::npos, GetParam().itemNumaLinha) << linhaItem;
}

INSTANTIATE_TEST_SUITE_P(Disposicoes, ExtratoCups,
                         ::testing::Values(CasoCups{"QrAoLadoUmaLinha", "SIM", "SIM", true},
                                           CasoCups{"QrAbaixoDuasLinhas", "NAO", "NAO", false}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(FilaCups, QueRecusaAvisaEAVendaFicaEmitida) {
    if (!TCupsPrivado::Instalado()) GTEST_SKIP() << TCupsPrivado::PorQueNao();
    TTcpListener impressora;
    TCupsPrivado cups;
    cups.AdicionarFilaRaw("EXTRATO", "socket://127.0.0.1:" + std::to_string(impressora.Porta()));
    cups.Rejeitar("EXTRATO");
    TUsaServidorCups servidor(cups.Servidor());
    PreparaCups(ConfigCups("SIM", "SIM"));

    SatTeste::Venda(1, {ItemSat{}}, {{"DIN", Currency::FromCents(3000)}});
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0);
    EXPECT_EQ(Elemento(XmlGravado(1), "nCFe"), "000001");
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].first, "ERRO NA IMPRESSÃO DO EXTRATO");
    EXPECT_NE(op->mensagens[0].second.find("Impressora \"EXTRATO\""), std::string::npos)
        << op->mensagens[0].second;
}

}  // namespace
