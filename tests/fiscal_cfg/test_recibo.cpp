// The non-fiscal receipt, line by line: on the POSPRINTER path the lines are
// collected (so their layout can be read back), then printed to a file port and
// decoded from the ESC/POS bytes.
#include <filesystem>

#include "common/CodePage.h"
#include "platform/escpos/EscPosDecoder.h"
#include "tests/fiscal_cfg/EcfTeste.h"

namespace fiscal_teste {
namespace {

using zorbal::escpos::DecodificarEscPos;
using zorbal::escpos::TPaginaCodigo;
using zorbal::escpos::TTipoEvento;

const std::string kCabec =
    "MERCADO ZORBAL\n"
    "Rua das Palmeiras, 1234 - Centro - Campinas/SP - CEP 13010-000 - Fone 19 3333-4444\n"
    "CNPJ 12.345.678/0001-95\n"
    "-- assinatura --\n";

class Recibo : public EcfTeste {
  protected:
    // A terminal with the non-fiscal receipt current, printing to a file under the installation.
    void Prepara(int largura = 48, const std::string& extra = "") {
        Cabec(kCabec);
        Config("[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\nTAMMAXLIN=" + std::to_string(largura) +
               "\nLINFIMCUP=3\n[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\nCOLUNAS=" + std::to_string(largura) +
               "\nESPACO ENTRE CUPONS=0\n" + extra);
        ASSERT_EQ(Cria(), 0);
        ecf->SetIdOpe("MARIA");
    }
    const std::vector<std::string>& Linhas() { return ecf->CupPOSPRT(); }
    std::string Impresso() { return LeArquivo(Caminhos::Tmp() + "recibo.prn"); }
    static int Tam(const std::string& s) { return int(CodePage::Utf8ParaU32(s).size()); }
};

TEST_F(Recibo, CabecalhoCentradoSemALinhaDeAssinatura) {
    Prepara();
    EXPECT_EQ(ecf->CabLi(1), std::string(17, ' ') + "MERCADO ZORBAL" + std::string(17, ' '));
    // Longer than the line: printed whole, no spaces in front.
    EXPECT_EQ(ecf->CabLi(2),
              "Rua das Palmeiras, 1234 - Centro - Campinas/SP - CEP 13010-000 - Fone 19 3333-4444");
    EXPECT_EQ(ecf->CabLi(3), std::string(12, ' ') + "CNPJ 12.345.678/0001-95" + std::string(13, ' '));
    EXPECT_EQ(ecf->CabLi(4), "");  // the signature line is not part of the header
    EXPECT_EQ(ecf->CabLi(5), "");
}

TEST_F(Recibo, CabecalhoDeNoMaximoCincoLinhas) {
    Cabec("L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nASSINATURA");
    Config("[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\nTAMMAXLIN=10\n");
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(ecf->CabLi(1), "    L1    ");
    EXPECT_EQ(ecf->CabLi(5), "    L5    ");
}

struct CasoDav {
    int largura;
    int espacos;
};
void PrintTo(const CasoDav& c, std::ostream* os) { *os << "W=" << c.largura; }
class LinhaDav : public Recibo, public ::testing::WithParamInterface<CasoDav> {};

TEST_P(LinhaDav, NumeroEDataNaLargura) {
    Prepara(GetParam().largura);
    ecf->SetDav(123);
    ecf->nfAbreCupom("", "", "");
    const std::string esperado =
        "DAV : 000123" + std::string(size_t(GetParam().espacos), ' ') + "05/03/2026 14:30:15";
    EXPECT_EQ(Tam(esperado), std::max(GetParam().largura, 31));
    bool achou = false;
    for (const auto& l : Linhas())
        if (l.rfind("DAV : ", 0) == 0) {
            EXPECT_EQ(l, esperado);
            achou = true;
        }
    EXPECT_TRUE(achou);
    // Column titles cut to the width, then the "=" line.
    const auto& ls = Linhas();
    ASSERT_GE(ls.size(), 3u);
    EXPECT_EQ(
        ls[ls.size() - 3],
        std::string("   CODIGO         DESCRICAO DO ITEM         ").substr(0, size_t(GetParam().largura)) +
            std::string(size_t(std::max(0, GetParam().largura - 44)), ' '));
    EXPECT_EQ(ls.back(), std::string(size_t(GetParam().largura), '='));
}

INSTANTIATE_TEST_SUITE_P(Larguras, LinhaDav,
                         ::testing::Values(CasoDav{48, 17}, CasoDav{40, 9}, CasoDav{32, 1}, CasoDav{56, 25}));

TEST_F(Recibo, NumeroDoDavVemDoContadorDoSistema) {
    Prepara();
    ecf->nfAbreCupom("123.456.789-09 ", " JOSE DA SILVA", "");
    const int dav = ecf->Dav();
    EXPECT_GT(dav, 0);
    EXPECT_EQ(ecf->Dados().SisDav(), dav);
    const auto& ls = Linhas();
    auto tem = [&](const std::string& s) {
        for (const auto& l : ls)
            if (l.rfind(s, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(tem("IDENTIFICACAO DO CONSUMIDOR :"));
    EXPECT_TRUE(tem("CPF : 123.456.789-09 "));
    EXPECT_TRUE(tem("NOME: JOSE DA SILVA "));
    EXPECT_FALSE(tem("END : "));
    for (const auto& l : ls) EXPECT_EQ(Tam(l), l.rfind("Rua", 0) == 0 ? Tam(l) : 48) << l;
}

// Whatever the text (a 60-character consumer name, a long reason), no printed
// line is wider than the paper, on either paper width.
TEST_F(Recibo, TodaLinhaCortadaNaLarguraDoPapel) {
    for (int largura : {48, 32}) {
        Prepara(largura, "[RECIBOS]\nFONTE=NFISC\nSANGRIA=1\n");
        const std::string nome(60, 'X');
        ecf->nfAbreCupom("123.456.789-09", nome, std::string(70, 'R'));
        for (const auto& l : Linhas()) EXPECT_EQ(Tam(l), largura) << l;
        bool achou = false;
        for (const auto& l : Linhas())
            if (l.rfind("NOME: ", 0) == 0) {
                EXPECT_EQ(l, "NOME: " + nome.substr(0, size_t(largura - 6)));
                achou = true;
            }
        EXPECT_TRUE(achou);
        ASSERT_EQ(ecf->ImpRecibo({"SANGRIA " + std::string(80, 'M')}, "S"), 0);
        const std::string t =
            zorbal::escpos::DecodificarEscPos(Impresso(), TPaginaCodigo::Cp437).TextoPlano();
        std::string linha;
        for (char c : t + "\n") {
            if (c == '\n') {
                EXPECT_LE(Tam(linha), largura) << linha;
                linha.clear();
            } else if (c != '\r') {
                linha += c;
            }
        }
        ecf.reset();
        std::filesystem::remove(Caminhos::Tmp() + "recibo.prn");
    }
}

TEST_F(Recibo, LinhasDoItemCortadasNaLargura) {
    Prepara();
    auto prod = std::make_shared<TProdutoSimples>();
    prod->total = Currency::FromCents(1234567);
    ecf->DefineProd(prod);
    ecf->nfVendeItem("789123456789012345", "PÃO FRANCÊS INTEGRAL COM CASTANHAS DO PARÁ E MEL", "A", "$", "KG",
                     Currency(), Currency::FromCents(1899), 650.125, "18");
    ASSERT_EQ(Linhas().size(), 2u);
    EXPECT_EQ(Linhas()[0], "78912345678901 PÃO FRANCÊS INTEGRAL COM CASTANHA");
    EXPECT_EQ(Tam(Linhas()[0]), 48);
    EXPECT_EQ(Linhas()[1], "   650,125 KG X      18,99 =   12345,67         ");
}

TEST_F(Recibo, SubtotalComESemDesconto) {
    Prepara();
    ecf->SetTotCup(Currency::FromCents(123450));
    ecf->nfSubTotalizacupom(Currency());
    ASSERT_EQ(Linhas().size(), 2u);
    EXPECT_EQ(Linhas()[0], std::string(48, '-'));
    EXPECT_EQ(Linhas()[1], "T O T A L               R$              1.234,50");

    ecf->nfSubTotalizacupom(Currency::FromCents(-3450));
    ASSERT_EQ(Linhas().size(), 6u);
    EXPECT_EQ(Linhas()[4], "DESCONTO                R$                 34,50");
    EXPECT_EQ(Linhas()[5], "                        R$              1.200,00");
    // Printing never changes the sale: its total stays the items' total, and a second
    // subtotal prints the same figures.
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(123450));
    ecf->nfSubTotalizacupom(Currency::FromCents(-3450));
    ASSERT_EQ(Linhas().size(), 10u);
    EXPECT_EQ(Linhas()[9], "                        R$              1.200,00");
}

struct CasoPagamento {
    const char* forma;
    int64_t pagoAntes, valor;  // cents
    std::vector<std::string> linhas;
};
void PrintTo(const CasoPagamento& c, std::ostream* os) { *os << c.forma << " " << c.valor; }
class Pagamento : public Recibo, public ::testing::WithParamInterface<CasoPagamento> {};

TEST_P(Pagamento, LinhaDoPagamentoETroco) {
    Prepara();
    ecf->SetTotCup(Currency::FromCents(1550));
    ecf->SetTotPag(Currency::FromCents(GetParam().pagoAntes));
    ecf->nfEfetuaPagamento(GetParam().forma, Currency::FromCents(GetParam().valor));
    EXPECT_EQ(Linhas(), GetParam().linhas);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Pagamento,
    ::testing::Values(
        CasoPagamento{"DINHEIRO",
                      0,
                      2000,
                      {"DINHEIRO                                   20,00",
                       "TROCO        R$                             4,50"}},
        CasoPagamento{"DINHEIRO", 0, 1550, {"DINHEIRO                                   15,50"}},
        CasoPagamento{
            "CARTAO DE CREDITO DO CLIENTE", 1000, 550, {"CARTAO DE CREDITO DO                        5,50"}},
        CasoPagamento{"CHEQUE",
                      1000,
                      1000,
                      {"CHEQUE                                     10,00",
                       "TROCO        R$                             4,50"}},
        CasoPagamento{"TROCO", 0, 450, {}}, CasoPagamento{"DESCONTO", 0, 100, {}}));

TEST_F(Recibo, FechamentoEBytesEscPosDecodificados) {
    Prepara();
    auto prod = std::make_shared<TProdutoSimples>();
    ecf->DefineProd(prod);
    ecf->SetDav(42);
    ecf->nfAbreCupom("", "", "");
    prod->total = Currency::FromCents(1000);
    ecf->nfVendeItem("1", "AÇÚCAR CRISTAL 1KG", "A", "$", "UN", Currency(), Currency::FromCents(500), 2,
                     "18");
    ecf->SetTotCup(Currency::FromCents(1000));
    ecf->nfSubTotalizacupom(Currency());
    ecf->nfEfetuaPagamento("DINHEIRO", Currency::FromCents(5000));
    ecf->nfFechaCupom("OBRIGADO");
    const auto& ls = Linhas();
    ASSERT_GE(ls.size(), 5u);
    EXPECT_EQ(ls[ls.size() - 4], "SEM VALOR FISCAL, AO CONSOLIDAR A COMPRA        ");
    EXPECT_EQ(ls.back(), "OPER: MARIA                  05/03/2026 14:30:15");
    EXPECT_EQ(Impresso(), "");  // nothing printed before the end of the receipt

    ASSERT_EQ(ecf->nfFimCup(), 0);
    const auto d = DecodificarEscPos(Impresso(), TPaginaCodigo::Cp437);
    const std::string texto = d.TextoPlano();
    EXPECT_NE(texto.find("MERCADO ZORBAL"), std::string::npos);
    EXPECT_NE(texto.find("DAV : 000042"), std::string::npos);
    EXPECT_NE(texto.find("1              AÇÚCAR CRISTAL 1KG"), std::string::npos);
    EXPECT_NE(texto.find("TROCO        R$                            40,00"), std::string::npos);
    EXPECT_NE(texto.find("EXIJA O DOCUMENTO FISCAL"), std::string::npos);
    EXPECT_EQ(d.Contar(TTipoEvento::Corte), 1);
    EXPECT_TRUE(ecf->CupPOSPRT().empty());
    EXPECT_TRUE(op->mensagens.empty());
}

TEST_F(Recibo, GavetaECancelamentoNoArquivo) {
    Prepara();
    ecf->nfAbreGaveta();
    auto d = DecodificarEscPos(Impresso(), TPaginaCodigo::Cp437);
    EXPECT_EQ(d.Contar(TTipoEvento::Gaveta), 1);

    ecf->nfAbreCupom("", "", "");
    ecf->nfCancelaItemVendido(3, Currency::FromCents(123456789));
    ecf->nfCancelaCupom();
    ecf->nfFimCup();
    const std::string texto = DecodificarEscPos(Impresso(), TPaginaCodigo::Cp437).TextoPlano();
    EXPECT_NE(texto.find(" *** Cancelamento de Item : 003 R$ 1.234.567,89"), std::string::npos);
    EXPECT_NE(texto.find("*** CUPOM CANCELADO"), std::string::npos);
}

TEST_F(Recibo, ReciboDeSangriaPorCopia) {
    Prepara(48, "[RECIBOS]\nFONTE=NFISC\nSANGRIA=2\n");
    EXPECT_EQ(ecf->RecPAG(), "S");
    EXPECT_EQ(ecf->RecREC(), "N");
    // The receivable receipt is not printed: nothing happens.
    EXPECT_EQ(ecf->ImpRecibo({"RECEBIMENTO R$ 10,00"}, "R"), 0);
    EXPECT_EQ(Impresso(), "");

    ASSERT_EQ(ecf->ImpRecibo({"SANGRIA DE CAIXA", "VALOR : R$ 150,00"}, "S"), 0);
    const auto d = DecodificarEscPos(Impresso(), TPaginaCodigo::Cp437);
    EXPECT_EQ(d.Contar(TTipoEvento::Corte), 2);
    const std::string t = d.TextoPlano();
    EXPECT_NE(t.find("VALOR : R$ 150,00"), std::string::npos);
    EXPECT_NE(t.find("                             05/03/2026 14:30:15"), std::string::npos);
}

TEST_F(Recibo, VinculadoDoNaoFiscalSaiComOFimDoRecibo) {
    Prepara();
    ecf->nfAbreCupom("", "", "");
    ecf->nfCupomVinculado("000001", "", 1, {"RECONHECO A DIVIDA ACIMA"}, Currency::FromCents(2590), "COR");
    EXPECT_EQ(Impresso(), "");  // stays with the receipt's lines on this path
    bool achou = false;
    for (const auto& l : Linhas()) achou |= l.rfind("Valor deste Cupom :   R$ 25,90", 0) == 0;
    EXPECT_TRUE(achou);
}

TEST_F(EcfTeste, ImpressoraEscPosForaDoArAvisaNoFimDoRecibo) {
    // Nothing listens on this port: the receipt cannot go out.
    Config("[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\n[POSPRINTER]\nPORTA=TCP:127.0.0.1:1\n");
    ASSERT_EQ(Cria(), 0);
    ecf->nfAbreCupom("", "", "");
    ecf->nfFechaCupom("");
    EXPECT_TRUE(op->mensagens.empty());  // nothing is sent before the end
    EXPECT_EQ(ecf->nfFimCup(), -1);
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].second, "Verifique a impressora TCP:127.0.0.1:1");
    EXPECT_NE(LeArquivo(Caminhos::Log() + "impressora.log").find("TCP:127.0.0.1:1"), std::string::npos);
}

}  // namespace
}  // namespace fiscal_teste
