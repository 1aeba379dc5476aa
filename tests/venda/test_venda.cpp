// Whole sales driven through TEcf, as the sale and payment screens drive them, on the
// non-fiscal receipt, the virtual fiscal printer and with dual issuing; the records read
// back from the database and the receipts from the printer files.
#include "tests/support/DependenciasTeste.h"
#include "tests/venda/VendaTeste.h"

namespace venda_teste {
namespace {

struct Config {
    const char* nome;
    std::string texto;
    bool fiscal;  // the fiscal printer prints the sale
};
void PrintTo(const Config& c, std::ostream* os) { *os << c.nome; }

class VendaCompleta : public VendaTeste, public ::testing::WithParamInterface<Config> {};

TEST_P(VendaCompleta, AbreRegistraCancelaDescontaPagaFechaConclui) {
    Prepara(GetParam().texto);
    ASSERT_EQ(ecf->Estado(), "Livre");
    ASSERT_EQ(Vende(Item("7891000100103", "ARROZ 5KG", 3, Currency::FromCents(1000))), 0);  // 30.00
    const int trn = ecf->Trn();
    ASSERT_GT(trn, 0);
    EXPECT_EQ(ecf->GetTrn4Cx(1), trn);
    ASSERT_EQ(Vende(Item("2000123", "BANANA", 0.5, Currency::FromCents(600), "P", 10, 18, 2)), 0);  // 3.00
    ASSERT_EQ(Vende(Item("2123400015009", "QUEIJO ETIQUETA", 1, Currency::FromCents(1500))),
              0);  // label: 15.00
    EXPECT_EQ(ecf->Itens(), 5);
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(4800));
    EXPECT_EQ(ecf->Estado(), "Venda");

    ASSERT_EQ(ecf->CncIte(3), TResCncIte::Cancelado);
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(3300));
    EXPECT_EQ(ecf->Itens(), 4);

    ecf->SetDesconto(Currency::FromCents(300));
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    EXPECT_EQ(ecf->JaPago(2), TResJaPago::Falta);
    ASSERT_EQ(Paga("CHQ", Currency::FromCents(1000)), 0);
    EXPECT_EQ(ecf->JaPago(2), TResJaPago::Falta);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(5000)), 0);  // 30.00 due: 20.00 change
    ASSERT_EQ(ecf->JaPago(2), TResJaPago::Pago);
    EXPECT_EQ(ecf->UltTrc(), Currency::FromCents(3000));
    ASSERT_EQ(Encerra(), 0);
    EXPECT_EQ(ecf->UltTrn(), trn);
    EXPECT_EQ(ecf->Trn(), 0);
    EXPECT_EQ(ecf->GetTrn4Cx(1), 0);
    EXPECT_EQ(ecf->Estado(), "Livre");
    EXPECT_TRUE(op->mensagens.empty()) << op->mensagens[0].first;

    auto cab =
        Sql("select PagSub,PagDes,PagTot,PagDev,PagTrf,PagOpe from cdcup00c where PagDHA=? and PagTrn=?",
            {kDHA, trn});
    ASSERT_EQ(cab->RecordCount(), 1);
    EXPECT_EQ(cab->FieldByName("PagSub").AsCurrency(), Currency::FromCents(3300));
    EXPECT_EQ(cab->FieldByName("PagDes").AsCurrency(), Currency::FromCents(300));
    EXPECT_EQ(cab->FieldByName("PagTot").AsCurrency(), Currency::FromCents(3000));
    EXPECT_EQ(cab->FieldByName("PagDev").AsString(), "N");
    EXPECT_EQ(cab->FieldByName("PagTrf").AsString(), "N");
    EXPECT_EQ(cab->FieldByName("PagOpe").AsString(), "001");
    EXPECT_TRUE(Sql("select * from cdcup000")->IsEmpty());
    auto itens =
        Sql("select CupSeq,CupDev,CupTot,CupImpFed from cdcup00d where CupTrn=? order by CupSeq", {trn});
    ASSERT_EQ(itens->RecordCount(), 3);
    itens->Next();
    EXPECT_DOUBLE_EQ(itens->FieldByName("CupImpFed").AsFloat(), 10.0);  // the rate, in percent
    itens->Next();
    EXPECT_EQ(itens->FieldByName("CupDev").AsString(), "S");
    auto pags = Sql("select PagSeq,PagEsp,PagVal,PagUsd from cdpag000 where PagTrn=? order by PagSeq", {trn});
    ASSERT_EQ(pags->RecordCount(), 3);
    EXPECT_EQ(pags->FieldByName("PagEsp").AsString(), "CHQ");
    pags->Next();
    EXPECT_EQ(pags->FieldByName("PagEsp").AsString(), "DIN");
    EXPECT_EQ(pags->FieldByName("PagUsd").AsCurrency(), Currency::FromCents(2000));
    pags->Next();
    EXPECT_EQ(pags->FieldByName("PagEsp").AsString(), "TRC");
    EXPECT_EQ(pags->FieldByName("PagSeq").AsInteger(), 3);
    EXPECT_EQ(pags->FieldByName("PagVal").AsCurrency(), Currency::FromCents(3000));

    if (GetParam().fiscal) {
        const std::string b = Bobina();
        EXPECT_NE(b.find("ARROZ 5KG"), std::string::npos) << b;
        EXPECT_NE(b.find("cancelamento item 003"), std::string::npos) << b;
        EXPECT_NE(b.find("DESCONTO R$"), std::string::npos) << b;
        EXPECT_NE(b.find("TROCO R$"), std::string::npos) << b;
        EXPECT_NE(b.find("OBRIGADO, VOLTE SEMPRE"), std::string::npos) << b;
    } else {
        const std::string r = Recibo();
        EXPECT_NE(r.find("DAV : 000001"), std::string::npos) << r;
        EXPECT_NE(r.find("ARROZ 5KG"), std::string::npos) << r;
        EXPECT_NE(r.find(" *** Cancelamento de Item : 003 R$ 15,00"), std::string::npos) << r;
        EXPECT_NE(r.find("T O T A L               R$                 33,00"), std::string::npos) << r;
        EXPECT_NE(r.find("DESCONTO                R$                  3,00"), std::string::npos) << r;
        EXPECT_NE(r.find("                        R$                 30,00"), std::string::npos) << r;
        EXPECT_NE(r.find("Dinheiro                                   50,00"), std::string::npos) << r;
        EXPECT_NE(r.find("TROCO        R$                            30,00"), std::string::npos) << r;
        EXPECT_NE(r.find("EXIJA O DOCUMENTO FISCAL"), std::string::npos) << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Dispositivos, VendaCompleta,
                         ::testing::Values(Config{"NaoFiscalPosPrinter", kNFiscPos, false},
                                           Config{"ImpressoraFiscalVirtual", kEcf, true},
                                           Config{"DualNaFiscal", kDual, true}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(VendaTeste, DualVendeNaNaoFiscalDepoisDeTrocar) {
    Prepara(kDual);
    ASSERT_TRUE(ecf->Dual());
    EXPECT_EQ(ecf->ConsultDual(), 0);
    EXPECT_EQ(ecf->SwitchDual(-1), 1);
    EXPECT_EQ(ecf->ConsultDual(), 1);
    EXPECT_EQ(ecf->ImpNow(), "NFISC");
    ASSERT_EQ(Vende(Item("1", "PAO", 2, Currency::FromCents(150))), 0);
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(300)), 0);
    ASSERT_EQ(Encerra(), 0);
    EXPECT_NE(Recibo().find("PAO"), std::string::npos);
    EXPECT_EQ(Bobina().find("PAO"), std::string::npos);  // nothing on the fiscal printer
    EXPECT_EQ(ecf->SwitchDual(-1), 0);
    EXPECT_EQ(ecf->ImpNow(), "BEMATECH");
}

TEST_F(VendaTeste, DualReemiteNaFiscalAVendaFeitaNaNaoFiscal) {
    Prepara(kDual);
    ASSERT_EQ(ecf->SwitchDual(1), 1);
    ecf->SetConsCpf("12345678909");
    ASSERT_EQ(Vende(Item("1", "PAO", 2, Currency::FromCents(150))), 0);
    ASSERT_EQ(Vende(Item("2", "LEITE", 1, Currency::FromCents(500))), 0);
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(1000)), 0);
    ASSERT_EQ(Encerra(), 0);
    const int trn = ecf->UltTrn();
    EXPECT_EQ(Bobina().find("PAO"), std::string::npos);

    // The main screen issues it on the fiscal printer because it carries a CPF.
    ASSERT_EQ(ecf->SwitchDual(0), 0);
    ecf->SetOnLine(99);
    ASSERT_EQ(ecf->ReImprime(trn, 1, "S"), TResReImprime::Feito);
    const std::string b = Bobina();
    EXPECT_NE(b.find("PAO"), std::string::npos) << b;
    EXPECT_NE(b.find("LEITE"), std::string::npos) << b;
    EXPECT_NE(b.find("CONSUMIDOR CPF/CNPJ: 12345678909"), std::string::npos) << b;
    EXPECT_NE(b.find("TROCO R$"), std::string::npos) << b;
    EXPECT_EQ(ecf->EcfDriver()->Estado(), EstadoECF::Livre);
    auto p = Sql("select PagCup,PagTrf from cdpag000 where PagTrn=? and PagEsp='DIN'", {trn});
    EXPECT_GT(p->FieldByName("PagCup").AsInteger(), 0);
    EXPECT_EQ(p->FieldByName("PagTrf").AsString(), "N");
    EXPECT_EQ(Sql("select count(*) as n from cdcup00c")->FieldByName("n").AsInteger(), 1);
    EXPECT_EQ(ecf->ConsCpf(), "");
}

TEST_F(VendaTeste, SegundaViaReimprimeSemGravarOutraVenda) {
    Prepara(kNFiscPos);
    ecf->SetConsCpf("");
    ASSERT_EQ(Vende(Item("1", "CAFE 500G", 1, Currency::FromCents(1890))), 0);
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(2000)), 0);
    ASSERT_EQ(Encerra(), 0);
    const int trn = ecf->UltTrn();
    const std::string primeira = Recibo();

    ecf->SetOnLine(99);
    ASSERT_EQ(ecf->ReImprime(trn, 1, "S"), TResReImprime::Feito);
    const std::string tudo = Recibo();
    ASSERT_GT(tudo.size(), primeira.size());
    const std::string segunda = tudo.substr(primeira.size());
    EXPECT_NE(segunda.find("DAV : 000001"), std::string::npos) << segunda;  // the same receipt number
    EXPECT_NE(segunda.find("CAFE 500G"), std::string::npos);
    EXPECT_NE(segunda.find("TROCO"), std::string::npos);
    EXPECT_EQ(Sql("select count(*) as n from cdcup00c")->FieldByName("n").AsInteger(), 1);
    EXPECT_EQ(ecf->OnLine(), ecf->FOB());
    EXPECT_EQ(ecf->Trn(), 0);
    EXPECT_EQ(ecf->Dav(), 0);  // the next sale takes a new number
}

TEST_F(VendaTeste, CaixasMultiplosComVendasAbertasEm1E3) {
    Prepara(kNFiscPos, "[SISTEMA]\nMULTI=SIM\n");
    ecf->SetCaixa(1);
    ASSERT_EQ(Vende(Item("1", "LEITE", 1, Currency::FromCents(500))), 0);
    const int t1 = ecf->Trn();
    ecf->LimparCupomVenda();
    ecf->SetCaixa(3);
    ASSERT_EQ(Vende(Item("2", "OVOS", 1, Currency::FromCents(1200))), 0);
    const int t3 = ecf->Trn();
    ecf->LimparCupomVenda();
    ecf->SetCaixa(2);
    ASSERT_EQ(Vende(Item("3", "SAL", 1, Currency::FromCents(200))), 0);
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(200)), 0);
    ASSERT_EQ(Encerra(), 0);
    EXPECT_NE(t1, t3);
    EXPECT_EQ(ecf->GetTrn4Cx(1), t1);
    EXPECT_EQ(ecf->GetTrn4Cx(3), t3);
    EXPECT_EQ(ecf->GetTrn4Cx(2), 0);
    EXPECT_EQ(Sql("select count(*) as n from cdcup000")->FieldByName("n").AsInteger(), 2);

    // A new start finds both sales open and finishes the one of box 3.
    ecf.reset();
    ecf = std::make_unique<TEcf>(DependenciasDoProcesso());
    ASSERT_EQ(ecf->IdEcf(), 0);
    ecf->SetDHA(kDHA);
    EXPECT_EQ(ecf->GetTrn4Cx(1), t1);
    ecf->SetCaixa(3);
    ASSERT_TRUE(ecf->RetomaVenda());
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(1200));
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(1200)), 0);
    ASSERT_EQ(Encerra(), 0);
    EXPECT_EQ(ecf->UltTrn(), t3);
    EXPECT_EQ(ecf->GetTrn4Cx(3), 0);
    EXPECT_EQ(ecf->GetTrn4Cx(1), t1);
}

TEST_F(VendaTeste, ItemQueNaoGravaSaiDoReciboEDosTotais) {
    Prepara(kNFiscPos);
    ASSERT_EQ(Vende(Item("1", "LEITE", 1, Currency::FromCents(500))), 0);
    // The item table is gone: the next line cannot be stored.
    DM().dbPDV->Executa("alter table cdcup00d rename to cdcup00d_x");
    EXPECT_EQ(Vende(Item("2", "OVOS", 1, Currency::FromCents(1200))), -1);
    DM().dbPDV->Executa("alter table cdcup00d_x rename to cdcup00d");
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(500));
    EXPECT_EQ(ecf->Itens(), 1);
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, "ITEM NÃO GRAVADO");
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(500)), 0);
    ASSERT_EQ(Encerra(), 0);
    EXPECT_NE(Recibo().find(" *** Cancelamento de Item : 002 R$ 12,00"), std::string::npos);
}

TEST_F(VendaTeste, PagamentoNaoGravadoNaoVaiAoRecibo) {
    Prepara(kNFiscPos);
    ASSERT_EQ(Vende(Item("1", "LEITE", 1, Currency::FromCents(500))), 0);
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    DM().dbPDV->Executa("alter table cdpag000 rename to cdpag000_x");
    EXPECT_EQ(Paga("DIN", Currency::FromCents(500)), -1);
    DM().dbPDV->Executa("alter table cdpag000_x rename to cdpag000");
    EXPECT_EQ(ecf->TotPag(), Currency());
    EXPECT_EQ(ecf->JaPago(2), TResJaPago::Falta);
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, "PAGAMENTO NÃO GRAVADO");
}

TEST_F(VendaTeste, PagamentoRecusadoPelaImpressoraFiscalNaoFicaGravado) {
    Prepara(kEcf);
    ASSERT_EQ(Vende(Item("1", "LEITE", 1, Currency::FromCents(500))), 0);
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    EXPECT_EQ(Paga("BOL", Currency::FromCents(500)), 1);  // no such form on the printer
    EXPECT_TRUE(Sql("select * from cdpag000")->IsEmpty());
    ASSERT_EQ(Paga("DIN", Currency::FromCents(500)), 0);
    ASSERT_EQ(Encerra(), 0);
}

}  // namespace
}  // namespace venda_teste
