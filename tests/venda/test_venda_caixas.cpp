// A sale that outlives its process, and sales on several cash boxes at once: what is
// taken up again (lines, totals, consumer, the receipt waiting for the end of the sale)
// and that each receipt prints whole.
#include "common/FormatFloat.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/venda/VendaTeste.h"

namespace venda_teste {
namespace {

size_t Conta(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

// Records what the fiscal core writes to the main screen's running receipt.
class TelaGravada : public ITelaVenda {
  public:
    std::vector<std::string> linhas;
    void CupVndAdiciona(const std::string& l) override { linhas.push_back(l); }
    void CupVndLimpa() override { linhas.clear(); }
};

// The process ends in the middle of a sale (nothing of its memory survives); the next
// start takes the box's sale up again, a third line is rung and the sale is paid.
TEST_F(VendaTeste, VendaAbertaVoltaDepoisDaQuedaEAcabaInteira) {
    Prepara(kNFiscPos);
    ecf->SetConsCpf("11144477735");
    ASSERT_EQ(Vende(Item("7891000100103", "ARROZ 5KG", 1, Currency::FromCents(2290))), 0);
    ASSERT_EQ(Vende(Item("7891000200207", "FEIJAO 1KG", 2, Currency::FromCents(899))), 0);
    const int trn = ecf->Trn();
    ecf.reset();  // killed: the open sale's memory is gone

    ASSERT_EQ(Cria(), 0);
    ecf->SetDHA(kDHA);
    ecf->SetIdCod("001");
    ecf->SetIdOpe("MARIA");
    auto tela = std::make_shared<TelaGravada>();
    ecf->DefineTela(tela);
    ASSERT_EQ(ecf->RetomaCaixa(), trn);
    EXPECT_EQ(ecf->Trn(), trn);
    EXPECT_EQ(ecf->Itens(), 3);
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(2290 + 2 * 899));
    EXPECT_EQ(ecf->ConsCpf(), "11144477735");
    EXPECT_EQ(ecf->Estado(), "Venda");
    ASSERT_GE(tela->linhas.size(), 6u);
    EXPECT_EQ(tela->linhas[0], "7891000100103 ARROZ 5KG");
    EXPECT_EQ(tela->linhas[3], "7891000200207 FEIJAO 1KG");

    ecf->SetTip("V");
    ASSERT_EQ(Vende(Item("7891000300301", "OLEO 900ML", 1, Currency::FromCents(750))), 0);
    EXPECT_EQ(ecf->Trn(), trn) << "the third line joins the same sale";
    ASSERT_EQ(CodigoResultado(ecf->IniciaPag(2)), 0);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(5000)), 0);
    ASSERT_EQ(Encerra(), 0);

    EXPECT_EQ(Sql("select count(*) as n from cdcup00d where CupDHA=? and CupTrn=?", {kDHA, trn})
                  ->FieldByName("n")
                  .AsInteger(),
              3);
    EXPECT_EQ(Sql("select count(*) as n from cdcup00c where PagDHA=? and PagDev='-'", {kDHA})
                  ->FieldByName("n")
                  .AsInteger(),
              0)
        << "no sale left open";
    EXPECT_EQ(Sql("select count(*) as n from cdcup000")->FieldByName("n").AsInteger(), 0);
    // The receipt is whole: the head and every line, once.
    const std::string r = Recibo();
    EXPECT_EQ(Conta(r, "MERCADO ZORBAL"), 1u) << r;
    EXPECT_EQ(Conta(r, "DAV : "), 1u) << r;
    EXPECT_EQ(Conta(r, "CPF : 11144477735"), 1u) << r;
    for (const char* d : {"ARROZ 5KG", "FEIJAO 1KG", "OLEO 900ML"})
        EXPECT_EQ(Conta(r, d), 1u) << d << "\n" << r;
    EXPECT_NE(r.find("T O T A L"), std::string::npos) << r;
}

// A sale closed before the process ended, only its conclusion missing, is concluded at the
// next start instead of being offered again.
TEST_F(VendaTeste, VendaFechadaSemConclusaoEConcluidaNaPartida) {
    Prepara(kNFiscPos);
    ASSERT_EQ(Vende(Item("1", "CESTA", 1, Currency::FromCents(1000))), 0);
    const int trn = ecf->Trn();
    ASSERT_EQ(CodigoResultado(ecf->IniciaPag(2)), 0);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(1000)), 0);
    ASSERT_EQ(CodigoResultado(ecf->JaPago(2)), 1);
    ASSERT_EQ(CodigoResultado(ecf->FechaCupom(2)), 0);
    ecf.reset();

    ASSERT_EQ(Cria(), 0);
    ecf->SetDHA(kDHA);
    EXPECT_EQ(ecf->RetomaCaixa(), 0);
    EXPECT_EQ(ecf->GetTrn4Cx(1), 0);
    EXPECT_EQ(Sql("select count(*) as n from cdcup000")->FieldByName("n").AsInteger(), 0);
    EXPECT_EQ(Sql("select PagDev from cdcup00c where PagDHA=? and PagTrn=?", {kDHA, trn})
                  ->FieldByName("PagDev")
                  .AsString(),
              "N");
}

// Box 1 rings three lines, box 2 makes a whole sale, box 1 finishes: both receipts whole.
TEST_F(VendaTeste, CadaCaixaImprimeSeuReciboInteiro) {
    Prepara(kNFiscPos, "[SISTEMA]\nMULTI=S\n");
    ASSERT_TRUE(ecf->MultiCx());
    ASSERT_EQ(ecf->TrocaCaixa(1), 1);
    ASSERT_EQ(Vende(Item("2000101", "PICANHA KG", 0.812, Currency::FromCents(6990), "P")), 0);
    ASSERT_EQ(Vende(Item("2000202", "QUEIJO KG", 0.254, Currency::FromCents(4500), "P")), 0);
    ASSERT_EQ(Vende(Item("7891000100103", "ARROZ 5KG", 1, Currency::FromCents(2290))), 0);
    const int trn1 = ecf->Trn();

    ASSERT_EQ(ecf->TrocaCaixa(2), 2);
    EXPECT_EQ(ecf->Itens(), 0);
    ASSERT_EQ(Vende(Item("7891000400405", "CAFE 500G", 1, Currency::FromCents(1599))), 0);
    ASSERT_EQ(CodigoResultado(ecf->IniciaPag(2)), 0);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(1599)), 0);
    ASSERT_EQ(Encerra(), 0);
    const std::string so2 = Recibo();
    EXPECT_EQ(Conta(so2, "DAV : "), 1u) << so2;
    EXPECT_EQ(Conta(so2, "CAFE 500G"), 1u) << so2;
    EXPECT_EQ(Conta(so2, "PICANHA"), 0u) << "box 1's lines stay with box 1\n" << so2;

    ASSERT_EQ(ecf->TrocaCaixa(1), 1);
    EXPECT_EQ(ecf->Trn(), trn1);
    EXPECT_EQ(ecf->Itens(), 3);
    ASSERT_EQ(Vende(Item("7891000300301", "OLEO 900ML", 1, Currency::FromCents(750))), 0);
    ASSERT_EQ(CodigoResultado(ecf->IniciaPag(2)), 0);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(20000)), 0);
    ASSERT_EQ(Encerra(), 0);

    const std::string todo = Recibo();
    const std::string so1 = todo.substr(so2.size());
    EXPECT_EQ(Conta(so1, "MERCADO ZORBAL"), 1u) << so1;
    EXPECT_EQ(Conta(so1, "DAV : "), 1u) << so1;
    for (const char* d : {"PICANHA KG", "QUEIJO KG", "ARROZ 5KG", "OLEO 900ML"})
        EXPECT_EQ(Conta(so1, d), 1u) << d << "\n" << so1;
    EXPECT_EQ(Conta(so1, "CAFE 500G"), 0u) << so1;
    EXPECT_NE(so1.find("T O T A L"), std::string::npos) << so1;
}

}  // namespace
}  // namespace venda_teste

namespace venda_teste {
namespace {

// A new installation on the virtual fiscal printer, the catalogue (and its tax rates) loaded
// after the start: the sale leaves its coupon on the printer.
TEST_F(VendaTeste, ImpressoraFiscalVirtualNovaEmiteOCupom) {
    DefineFabricaDispositivos({});  // the terminal's own virtual printer, as installed
    Cabec(kCabec);
    Config("[ECF]\nMARCA=EPSON\n");
    ecf = std::make_unique<TEcf>(DependenciasDoProcesso());
    auto prod = std::make_shared<TProdutoSimples>();
    ecf->DefineProd(prod);
    ASSERT_EQ(ecf->IdEcf(), 0) << (op->mensagens.empty() ? "" : op->mensagens.back().first);
    ASSERT_NE(ecf->EcfDriver(), nullptr);
    EXPECT_EQ(ecf->OnLine(), 0);
    prod->aliquotas = {"18", "FF"};  // the load brought the shop's tax rates
    DM().GravaSessao(kDHA, "001", 0);
    ecf->SetDHA(kDHA);
    ecf->SetTip("V");
    ecf->SetIdCod("001");
    ecf->SetIdOpe("MARIA");
    ASSERT_EQ(Vende(Item("7891000100103", "ARROZ 5KG", 1, Currency::FromCents(2290))), 0)
        << (op->mensagens.empty() ? "" : op->mensagens.back().second);
    ASSERT_EQ(Vende(Item("7891000200207", "FEIJAO 1KG", 2, Currency::FromCents(899))), 0);
    const int trn = ecf->Trn();
    ASSERT_EQ(CodigoResultado(ecf->IniciaPag(2)), 0);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(5000)), 0);
    ASSERT_EQ(Encerra(), 0);
    IEcfDriver& d = *ecf->EcfDriver();
    EXPECT_GT(StrToIntDef(d.NumCOO(), 0), 0);
    EXPECT_EQ(d.GrandeTotal(), Currency::FromCents(2290 + 2 * 899));
    EXPECT_GT(Sql("select PagCup from cdcup00c where PagDHA=? and PagTrn=?", {kDHA, trn})
                  ->FieldByName("PagCup")
                  .AsInteger(),
              0);
    EXPECT_NE(Bobina().find("ARROZ 5KG"), std::string::npos) << Bobina();
}

}  // namespace
}  // namespace venda_teste
