// The raw path: one CUPS raw job per receipt line, against a private cupsd whose
// queue prints to an in-test TCP listener (a network receipt printer), and a
// printer that cannot be reached.
#include <cups/cups.h>

#include <cstdlib>

#include "platform/rawprint/RawSequences.h"
#include "tests/escpos/CupsFixture.h"
#include "tests/escpos/TcpListener.h"
#include "tests/fiscal_cfg/EcfTeste.h"

namespace fiscal_teste {
namespace {

using zorbal::testes::TCupsPrivado;
using zorbal::testes::TTcpListener;

using ServidorCups = zorbal::testes::TUsaServidorCups;

struct CasoRaw {
    const char* chaves;
    std::string esperado;  // bytes of the line "AB" at W = 10
};
void PrintTo(const CasoRaw& c, std::ostream* os) { *os << '"' << c.chaves << '"'; }
class RawCups : public EcfTeste, public ::testing::WithParamInterface<CasoRaw> {};

TEST_P(RawCups, UmaLinhaUmJob) {
    if (!TCupsPrivado::Instalado()) GTEST_SKIP() << TCupsPrivado::PorQueNao();
    TTcpListener impressora;
    TCupsPrivado cups;
    cups.AdicionarFilaRaw("IMPPDV", "socket://127.0.0.1:" + std::to_string(impressora.Porta()));
    ServidorCups servidor(cups.Servidor());
    Config(std::string("[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=EPSON\nTAMMAXLIN=10\n") + GetParam().chaves);
    ASSERT_EQ(Cria(), 0);
    ASSERT_EQ(ecf->ImpNFis("AB"), 0) << cups.Log();
    ASSERT_EQ(ecf->ImpNFis("ÇÃ"), 0);
    ASSERT_TRUE(impressora.EsperarConexoes(2)) << cups.Log();
    std::string segunda = GetParam().esperado;
    segunda.replace(segunda.find("AB"), 2, "\xC7\xC3");  // Windows-1252
    EXPECT_EQ(impressora.Recebido(), GetParam().esperado + segunda);
    EXPECT_TRUE(op->mensagens.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RawCups,
    ::testing::Values(CasoRaw{"", "AB        "}, CasoRaw{"FIM DE LINHA OBRIGATORIO=SIM\n", "AB        \r\n"},
                      CasoRaw{"CARACTER ANTES=27\n",
                              "\x1B"
                              "AB        "},
                      CasoRaw{"CARACTER ANTES=27\nCARACTER DEPOIS=10\nFIM DE LINHA OBRIGATORIO=S\n",
                              "\x1B"
                              "AB        \n\r\n"}));

TEST_F(EcfTeste, ReciboRawCompletoComCorteEGaveta) {
    if (!TCupsPrivado::Instalado()) GTEST_SKIP() << TCupsPrivado::PorQueNao();
    TTcpListener impressora;
    TCupsPrivado cups;
    cups.AdicionarFilaRaw("CAIXA1", "socket://127.0.0.1:" + std::to_string(impressora.Porta()));
    ServidorCups servidor(cups.Servidor());
    Cabec("LOJA\nASS\n");
    Config(
        "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=DARUMA\nPORTA=CAIXA1\nLINFIMCUP=1\nFIM DE LINHA OBRIGATORIO=S\n");
    ASSERT_EQ(Cria(), 0);
    ecf->SetDav(7);
    ecf->nfAbreCupom("", "", "");
    ecf->nfFimCup();
    ecf->nfAbreGaveta();
    // Head: header, "-", DAV, two titles, "="; end: one blank line, the cut; the drawer: two sequences.
    const int jobs = 6 + 1 + 1 + 2;
    ASSERT_TRUE(impressora.EsperarConexoes(jobs)) << cups.Log();
    const std::string r = impressora.Recebido();
    EXPECT_EQ(r.rfind(std::string(22, ' ') + "LOJA" + std::string(22, ' ') + "\r\n", 0), 0u);
    EXPECT_NE(r.find("DAV : 000007"), std::string::npos);
    const std::string fim = std::string(48, ' ') + "\r\n" + std::string(zorbal::rawprint::seq::kCorteDaruma) +
                            std::string(zorbal::rawprint::seq::kGavetaDaruma) +
                            std::string(zorbal::rawprint::seq::kGavetaBematech2);
    ASSERT_GE(r.size(), fim.size());
    EXPECT_EQ(r.substr(r.size() - fim.size()), fim);
}

TEST_F(EcfTeste, ImpressoraRawForaDoArAvisaUmaVezPorRecibo) {
    // No CUPS server behind this socket: every job fails.
    ServidorCups servidor(Caminhos::Raiz() + "/sem-cups.sock");
    Config("[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=EPSON\nPORTA=IMPPDV\nLINFIMCUP=2\n");
    ASSERT_EQ(Cria(), 0);
    auto venda = [&] {
        ecf->nfAbreCupom("", "", "");
        ecf->nfVendeItem("1", "ARROZ", "A", "$", "UN", Currency(), Currency(5), 1, "18");
        ecf->SetTotCup(Currency(5));
        ecf->nfSubTotalizacupom(Currency());
        ecf->nfEfetuaPagamento("DINHEIRO", Currency(10));
        ecf->nfFechaCupom("");
        ecf->nfFimCup();
    };
    venda();
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].first, "RECIBO NÃO IMPRESSO");
    EXPECT_EQ(op->mensagens[0].second, "Verifique a impressora IMPPDV");
    // Every lost line is in the log.
    const std::string log = LeArquivo(Caminhos::Log() + "impressora.log");
    EXPECT_GT(std::count(log.begin(), log.end(), '\n'), 10);
    EXPECT_NE(log.find("05-03 14:30:15 impressora IMPPDV: "), std::string::npos);

    venda();  // the next receipt is told again, once
    EXPECT_EQ(op->mensagens.size(), 2u);
    // A report that cannot print answers -1 to its caller.
    EXPECT_EQ(ecf->nfRelatorioGerencial({"SANGRIA"}, 1), -1);
    EXPECT_EQ(op->mensagens.size(), 3u);
}

}  // namespace
}  // namespace fiscal_teste
