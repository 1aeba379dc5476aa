// The sale's records: every write one transaction with a result that says whether it was
// kept, one shape for the stored lines, the payment sequence taken inside the write; and the
// replay of a sale on the fiscal printer giving back the sale and the mode it found.
#include "fiscal/uRepositorioVenda.h"
#include "store/uDM.h"
#include "tests/venda/VendaTeste.h"

namespace venda_teste {
namespace {

class Repositorio : public VendaTeste {
  protected:
    // A sale of two lines (the second cancelled) on the non-fiscal receipt, left open.
    int VendaAberta() {
        Prepara(kNFiscPos);
        EXPECT_EQ(Vende(Item("1", "CESTA", 1, Currency::FromCents(1000), "N", 10.5, 4, 0)), 0);
        EXPECT_EQ(Vende(Item("2", "LEITE", 2, Currency::FromCents(450))), 0);
        EXPECT_EQ(ecf->CncIte(2), TResCncIte::Cancelado);
        return ecf->Trn();
    }
    TRepositorioVenda Vendas() { return TRepositorioVenda(DM().dbPDV); }
    TPagamentoNovo Pagamento(int trn, const std::string& esp, int64_t centavos) {
        TPagamentoNovo p;
        p.dha = kDHA;
        p.trn = trn;
        p.esp = esp;
        p.val = Currency::FromCents(centavos);
        p.tot = Currency::FromCents(1000);
        p.pdv = ecf->ecf();
        p.dht = "20260305081500";
        return p;
    }
    int64_t Conta(const std::string& sql, const Valores& v) { return Sql(sql, v)->Field(0).AsInteger(); }
};

TEST_F(Repositorio, LinhasGravadasNumaSoFormaComAsCanceladasMarcadas) {
    const int trn = VendaAberta();
    const auto linhas = Vendas().Linhas(kDHA, trn);
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].dsc, "CESTA");
    EXPECT_EQ(linhas[0].dev, "N");
    EXPECT_DOUBLE_EQ(linhas[0].pctFed, 10.5);
    EXPECT_EQ(linhas[0].sit, "18");
    EXPECT_TRUE(linhas[1].cancelada);
    // The totals rebuilt from them are the live ones.
    EXPECT_EQ(TotaisDasLinhas(linhas).cup, ecf->TotCup());
    EXPECT_EQ(TotaisDasLinhas(linhas).fed, ecf->ImpFed());
}

TEST_F(Repositorio, SequenciaDoPagamentoContaOsCartoesDesfeitos) {
    const int trn = VendaAberta();
    auto vendas = Vendas();
    ASSERT_TRUE(vendas.GravaPagamento(Pagamento(trn, "DIN", 300)).Gravada());
    // A card undone keeps its sequence in cdtef000: the next tender never takes it.
    TCartaoNovo c;
    c.dha = kDHA;
    c.trn = trn;
    c.nsu = "123";
    int seqCartao = 0;
    ASSERT_TRUE(vendas.Grava([&](TEscritaVenda& w) { seqCartao = w.InsereCartao(c); }).Gravada());
    EXPECT_EQ(seqCartao, 2);
    ASSERT_TRUE(vendas.SituacaoCartao(kDHA, trn, "123", "C").Gravada());
    ASSERT_TRUE(vendas.GravaPagamento(Pagamento(trn, "CHQ", 200)).Gravada());
    EXPECT_EQ(Conta("select PagSeq from cdpag000 where PagTrn=? and PagEsp='CHQ'", {trn}), 3);
    // The change row: one per sale, a zero change takes it away.
    ASSERT_TRUE(vendas.GravaPagamento(Pagamento(trn, "TRC", 50)).Gravada());
    ASSERT_TRUE(vendas.GravaPagamento(Pagamento(trn, "TRC", 70)).Gravada());
    EXPECT_EQ(Conta("select count(*) from cdpag000 where PagTrn=? and PagEsp='TRC'", {trn}), 1);
    ASSERT_TRUE(vendas.GravaPagamento(Pagamento(trn, "TRC", 0)).Gravada());
    EXPECT_EQ(Conta("select count(*) from cdpag000 where PagTrn=? and PagEsp='TRC'", {trn}), 0);
    EXPECT_EQ(vendas.Pago(kDHA, trn), Currency::FromCents(500));
    ASSERT_TRUE(vendas.RemoveUltimoPagamento(kDHA, trn).Gravada());
    EXPECT_EQ(vendas.Pago(kDHA, trn), Currency::FromCents(300));
}

TEST_F(Repositorio, EscritaRecusadaNaoDeixaNadaEDizPorque) {
    const int trn = VendaAberta();
    auto vendas = Vendas();
    ASSERT_TRUE(vendas.GravaPagamento(Pagamento(trn, "TRC", 50)).Gravada());
    // The change is written as a delete and an insert: the insert refused, the old row stays.
    Sql("create trigger recusa before insert on cdpag000 begin select raise(abort, 'disco cheio'); end");
    const TResGravacaoVenda r = vendas.GravaPagamento(Pagamento(trn, "TRC", 70));
    EXPECT_FALSE(r.Gravada());
    EXPECT_NE(r.erro.find("disco cheio"), std::string::npos);
    EXPECT_EQ(Conta("select PagVal*100 from cdpag000 where PagTrn=? and PagEsp='TRC'", {trn}), 50);
    Sql("drop trigger recusa");

    struct Caso {
        const char* nome;
        std::function<TResGravacaoVenda()> grava;
    };
    const Caso casos[] = {
        {"venda inexistente", [&] { return vendas.GravaPagamento(Pagamento(trn + 100, "DIN", 100)); }},
        {"campo fora da lista",
         [&] { return vendas.Grava([&](TEscritaVenda& w) { w.DefineCampo(kDHA, trn, "PagTot", 1); }); }},
        {"fechamento sem venda", [&] {
             return vendas.Grava([&](TEscritaVenda& w) {
                 if (!w.Fecha(kDHA, trn + 100, {}, {}, {}, ""))
                     throw std::runtime_error("venda não encontrada");
             });
         }}};
    for (const auto& c : casos) {
        const TResGravacaoVenda g = c.grava();
        EXPECT_FALSE(g.Gravada()) << c.nome;
        EXPECT_FALSE(g.erro.empty()) << c.nome;
    }
    // A closed sale takes no payment.
    ASSERT_TRUE(vendas
                    .Grava([&](TEscritaVenda& w) {
                        ASSERT_TRUE(
                            w.Fecha(kDHA, trn, Currency::FromCents(1000), {}, Currency::FromCents(1000), ""));
                    })
                    .Gravada());
    EXPECT_FALSE(vendas.GravaPagamento(Pagamento(trn, "DIN", 100)).Gravada());
    EXPECT_EQ(vendas.SituacaoDaVenda(kDHA, trn), std::optional<std::string>("N"));
}

TEST_F(Repositorio, CancelamentoMarcaCabecalhoPagamentosELinhasJuntos) {
    const int trn = VendaAberta();
    auto vendas = Vendas();
    ASSERT_TRUE(vendas.GravaPagamento(Pagamento(trn, "DIN", 1000)).Gravada());
    ASSERT_TRUE(vendas.Cancela(kDHA, trn, 7, false).Gravada());
    EXPECT_EQ(vendas.SituacaoDaVenda(kDHA, trn), std::optional<std::string>("S"));
    EXPECT_EQ(Conta("select count(*) from cdpag000 where PagTrn=? and PagDev<>'S'", {trn}), 0);
    EXPECT_EQ(Conta("select count(*) from cdcup00d where CupTrn=? and (CupDev<>'S' or CupMot<>7)", {trn}), 0);
}

// The sale rung up with the fiscal printer offline goes on it for a card: afterwards the
// terminal is in the mode it was (it used to come back in a mode 1 of no meaning) and the
// sale's figures are those it had.
TEST_F(VendaTeste, ReImprimeTefDevolveOModoEAVenda) {
    Prepara(kEcf);
    ecf->SetOnLine(ModoOnLine::SoRegistros);
    ASSERT_EQ(Vende(Item("1", "CESTA", 1, Currency::FromCents(1000), "N", 10, 0, 0)), 0);
    ASSERT_EQ(Vende(Item("2", "LEITE", 2, Currency::FromCents(450))), 0);
    ecf->SetDesconto(Currency::FromCents(100));
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("DIN", Currency::FromCents(1800)), 0);
    const int trn = ecf->Trn();
    const Currency tot = ecf->TotCup(), pag = ecf->TotPag(), des = ecf->Desconto(), fed = ecf->ImpFed();
    const int itens = ecf->Itens();
    EXPECT_EQ(Bobina().find("CESTA"), std::string::npos);

    ASSERT_EQ(ecf->ReImprimeTEF(), 0);
    EXPECT_EQ(ecf->OnLine(), ModoOnLine::SoRegistros);
    EXPECT_EQ(ecf->Trn(), trn);
    EXPECT_EQ(ecf->TotCup(), tot);
    EXPECT_EQ(ecf->TotPag(), pag);
    EXPECT_EQ(ecf->Desconto(), des);
    EXPECT_EQ(ecf->ImpFed(), fed);
    EXPECT_EQ(ecf->Itens(), itens);
    const std::string bobina = Bobina();
    EXPECT_NE(bobina.find("CESTA"), std::string::npos);
    EXPECT_NE(bobina.find("LEITE"), std::string::npos);
    // The payments carry the coupon the sale now has.
    EXPECT_NE(ecf->Cupom(), 0);
    EXPECT_EQ(Sql("select count(*) from cdpag000 where PagTrn=? and PagCup<>?", {trn, ecf->Cupom()})
                  ->Field(0)
                  .AsInteger(),
              0);
}

}  // namespace
}  // namespace venda_teste
