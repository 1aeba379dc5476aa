// Payments that must not be lost or counted twice: the payment phase entered again, the
// change worked out again, the raw receipt path, the consumer on the fiscal coupon.
#include <cups/cups.h>

#include <cstdlib>

#include "tests/escpos/CupsFixture.h"
#include "tests/escpos/TcpListener.h"
#include "tests/venda/VendaTeste.h"

namespace venda_teste {
namespace {

// Each case is one config.ini text, with a name that PrintTo and the instantiation's name
// generator use to label the run.
struct CasoReentrada {
    const char* nome;
    std::string config;
};
// With this overload gtest prints a failing case by its name instead of dumping the struct's
// bytes.
void PrintTo(const CasoReentrada& c, std::ostream* os) { *os << c.nome; }
class PagamentoReaberto : public VendaTeste, public ::testing::WithParamInterface<CasoReentrada> {};

// The numbers: the item is 10,00 and the discount 1,00, so 9,00 is owed. After 4,00 is paid and
// the payment phase is entered again, TotPag must still show 5,00 owed, so the 4,00 is neither
// lost nor counted twice. Paying that 5,00 settles the sale exactly, so the change is zero.
TEST_P(PagamentoReaberto, OQueFoiPagoContinuaPago) {
    Prepara(GetParam().config);
    ASSERT_EQ(Vende(Item("1", "CESTA", 1, Currency::FromCents(1000))), 0);
    ecf->SetDesconto(Currency::FromCents(100));
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(400)), 0);
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);  // the payment screen opened again
    EXPECT_EQ(ecf->TotPag(), Currency::FromCents(500));
    EXPECT_EQ(ecf->JaPago(2), TResJaPago::Falta);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(500)), 0);
    EXPECT_EQ(ecf->JaPago(2), TResJaPago::Pago);
    EXPECT_EQ(ecf->UltTrc(), Currency());
    ASSERT_EQ(Encerra(), 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, PagamentoReaberto,
                         ::testing::Values(CasoReentrada{"NaoFiscal", kNFiscPos},
                                           CasoReentrada{"Fiscal", kEcf}),
                         [](const auto& i) { return std::string(i.param.nome); });

// Paying 20,00 for 10,00 leaves change. The change is then written again with 10,00 and with 7,00,
// and still only one TRC row exists, holding the last value. Writing a zero change leaves no TRC
// row.
TEST_F(VendaTeste, UmaLinhaDeTrocoPorVenda) {
    Prepara(kNFiscPos);
    ASSERT_EQ(Vende(Item("1", "CESTA", 1, Currency::FromCents(1000))), 0);
    const int trn = ecf->Trn();
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(2000)), 0);
    // A lambda so that each check runs the query again and sees the rows as they are at that
    // moment.
    auto trocos = [&] {
        return Sql(
            "select count(*) as n, coalesce(sum(PagVal),0) as v from cdpag000 where PagTrn=? and "
            "PagEsp='TRC'",
            {trn});
    };
    ASSERT_EQ(ecf->GravaPagamento({"TRC", Currency::FromCents(1000)}), TResGravaPag::Gravado);
    ASSERT_EQ(ecf->GravaPagamento({"TRC", Currency::FromCents(700)}), TResGravaPag::Gravado);
    EXPECT_EQ(trocos()->FieldByName("n").AsInteger(), 1);
    EXPECT_EQ(trocos()->FieldByName("v").AsCurrency(), Currency::FromCents(700));
    ASSERT_EQ(ecf->GravaPagamento({"TRC", Currency()}), TResGravaPag::Gravado);
    EXPECT_EQ(trocos()->FieldByName("n").AsInteger(), 0);
}

// The consumer is set before the first item, so the header row written when the sale opens already
// carries the CPF.
TEST_F(VendaTeste, ConsumidorNoCupomFiscal) {
    Prepara(kEcf);
    ecf->SetConsCpf("12345678909");
    ecf->SetConsNom("JOAO DA SILVA");
    ecf->SetConsDoc("RG 1234");
    ASSERT_EQ(Vende(Item("1", "CESTA", 1, Currency::FromCents(1000))), 0);
    auto c = Sql("select PagCpf,PagNom from cdcup00c where PagTrn=?", {ecf->Trn()});
    EXPECT_EQ(c->FieldByName("PagCpf").AsString(), "12345678909");
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(1000)), 0);
    ASSERT_EQ(Encerra(), 0);
    const std::string b = Bobina();
    EXPECT_NE(b.find("CONSUMIDOR CPF/CNPJ: 12345678909"), std::string::npos) << b;
    EXPECT_NE(b.find("DOC : RG 1234"), std::string::npos) << b;
    // The consumer fields are cleared once the sale is closed.
    EXPECT_EQ(ecf->ConsCpf(), "");  // the next sale starts without a consumer
}

// ---- the raw receipt path: one raw job per line to a network receipt printer ----------------

class ServidorCups {
  public:
    // Any earlier CUPS_SERVER is kept so the destructor can put it back. The server is set both in
    // the environment and in the CUPS library's process-wide setting, so both ways of finding the
    // server reach the private one.
    explicit ServidorCups(const std::string& s) {
        if (const char* v = std::getenv("CUPS_SERVER")) antes_ = v, tinha_ = true;
        setenv("CUPS_SERVER", s.c_str(), 1);
        cupsSetServer(s.c_str());
    }
    ~ServidorCups() {
        if (tinha_)
            setenv("CUPS_SERVER", antes_.c_str(), 1);
        else
            unsetenv("CUPS_SERVER");
        // Passing null makes the library go back to finding its server the default way.
        cupsSetServer(nullptr);
    }

  private:
    std::string antes_;
    bool tinha_ = false;
};

TEST_F(VendaTeste, VendaNoCaminhoRaw) {
    using zorbal::testes::TCupsPrivado;
    // The raw path needs a private CUPS server, so the test is skipped where none can be started,
    // with the reason.
    if (!TCupsPrivado::Instalado()) GTEST_SKIP() << TCupsPrivado::PorQueNao();
    zorbal::testes::TTcpListener impressora;
    TCupsPrivado cups;
    // The queue's name matches PORTA=CAIXA1 in the config below, so the receipt printer's output
    // reaches the local listener.
    cups.AdicionarFilaRaw("CAIXA1", "socket://127.0.0.1:" + std::to_string(impressora.Porta()));
    ServidorCups servidor(cups.Servidor());
    Prepara(
        "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=EPSON\nPORTA=CAIXA1\nLINFIMCUP=0\nFIM DE LINHA OBRIGATORIO=S\n");
    ASSERT_EQ(Vende(Item("1", "CAFE 500G", 2, Currency::FromCents(1890))), 0);
    ecf->SetDesconto(Currency::FromCents(180));
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(4000)), 0);
    ASSERT_EQ(Encerra(), 0);
    // No messages to the operator means the printing raised no error.
    EXPECT_TRUE(op->mensagens.empty());
    // Head 7 lines (2 header, "-", DAV, 2 titles, "="), item 2, subtotal 4, payment and
    // change 2, closing 5, and the cut of the end.
    ASSERT_TRUE(impressora.EsperarConexoes(7 + 2 + 4 + 2 + 5 + 1)) << cups.Log();
    const std::string r = impressora.Recebido();
    // The figures: 2 × 18,90 = 37,80, minus the 1,80 discount leaves 36,00, and 40,00 paid leaves
    // 4,00 change.
    for (const char* l : {"CAFE 500G", "T O T A L               R$                 37,80",
                          "DESCONTO                R$                  1,80",
                          "TROCO        R$                             4,00", "EXIJA O DOCUMENTO FISCAL"})
        EXPECT_NE(r.find(l), std::string::npos) << l << "\n" << r;
}

// Several cash boxes on the raw path: each receipt is held until its end and goes out as
// one job, so box 2's whole sale between box 1's lines leaves two whole receipts on paper.
TEST_F(VendaTeste, CaixasNoCaminhoRawCadaReciboInteiro) {
    using zorbal::testes::TCupsPrivado;
    if (!TCupsPrivado::Instalado()) GTEST_SKIP() << TCupsPrivado::PorQueNao();
    zorbal::testes::TTcpListener impressora;
    TCupsPrivado cups;
    cups.AdicionarFilaRaw("CAIXA1", "socket://127.0.0.1:" + std::to_string(impressora.Porta()));
    ServidorCups servidor(cups.Servidor());
    Prepara("[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=EPSON\nPORTA=CAIXA1\nLINFIMCUP=0\nFIM DE LINHA OBRIGATORIO=S\n",
            "[SISTEMA]\nMULTI=S\n");
    // MULTI=S in the second config text is what turns on several cash boxes.
    ASSERT_TRUE(ecf->MultiCx());
    ASSERT_EQ(ecf->TrocaCaixa(1), 1);
    // A weighed line, 0,812 kg, with type "P".
    ASSERT_EQ(Vende(Item("2000101", "PICANHA KG", 0.812, Currency::FromCents(6990), "P")), 0);
    ASSERT_EQ(Vende(Item("7891000100103", "ARROZ 5KG", 1, Currency::FromCents(2290))), 0);
    ASSERT_EQ(ecf->TrocaCaixa(2), 2);
    ASSERT_EQ(Vende(Item("7891000400405", "CAFE 500G", 1, Currency::FromCents(1599))), 0);
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(1599)), 0);
    ASSERT_EQ(Encerra(), 0);
    // Making box 1 current again takes up its open sale, so the oil joins the meat and rice.
    ASSERT_EQ(ecf->TrocaCaixa(1), 1);
    ASSERT_EQ(Vende(Item("7891000300301", "OLEO 900ML", 1, Currency::FromCents(750))), 0);
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(20000)), 0);
    ASSERT_EQ(Encerra(), 0);
    EXPECT_TRUE(op->mensagens.empty());

    // Two jobs: box 2's receipt, then box 1's.
    ASSERT_TRUE(impressora.EsperarConexoes(2)) << cups.Log();
    // Only two connections are expected, against one per line on the single-box path, because each
    // receipt is held until its end and sent as one job.
    const std::string r = impressora.Recebido();
    const size_t cafe = r.find("CAFE 500G"), picanha = r.find("PICANHA KG");
    ASSERT_NE(cafe, std::string::npos) << r;
    ASSERT_NE(picanha, std::string::npos) << r;
    // Box 2's sale was closed first, so its receipt arrives first, even though box 1 started
    // earlier.
    EXPECT_LT(cafe, picanha) << r;
    // The search for the shop's header begins after box 2's item, so it finds where box 1's
    // receipt starts.
    const size_t segundo = r.find("MERCADO ZORBAL", cafe);
    ASSERT_NE(segundo, std::string::npos) << "box 1's receipt has its head\n" << r;
    const std::string so1 = r.substr(segundo);
    for (const char* d : {"DAV : ", "PICANHA KG", "ARROZ 5KG", "OLEO 900ML", "EXIJA O DOCUMENTO FISCAL"})
        EXPECT_NE(so1.find(d), std::string::npos) << d << "\n" << so1;
    // Box 1's receipt holds none of box 2's lines.
    EXPECT_EQ(so1.find("CAFE 500G"), std::string::npos) << so1;
}

}  // namespace
}  // namespace venda_teste
