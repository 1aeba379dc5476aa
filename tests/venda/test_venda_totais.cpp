// A sale's running totals are the same whichever way the sale came to be on the screen:
// rung up live, taken up again after a restart, or taken up when its cash box is made
// current again. Lines whose figures carry more places than the records keep (a weighed
// total to four places, a quantity a hair under a whole unit, a tax rate to three places)
// are where the ways used to part.
#include "tests/support/DependenciasTeste.h"
#include "tests/venda/VendaTeste.h"

namespace venda_teste {
namespace {

struct LinhaCaso {
    const char* cod;
    double qtd;
    int64_t vndRaw;  // unit price, Currency units (1/10000)
    const char* tip;
    double fed, est, mun;
};

struct CasoTotais {
    const char* nome;
    std::vector<LinhaCaso> linhas;
    std::vector<int> canceladas;  // item sequences cancelled after ringing up
};
void PrintTo(const CasoTotais& c, std::ostream* os) { *os << c.nome; }

class TotaisDaVenda : public VendaTeste, public ::testing::WithParamInterface<CasoTotais> {
  protected:
    TTotaisVenda Lidos() {
        TTotaisVenda t;
        t.cup = ecf->TotCup();
        t.itens = ecf->Itens();
        t.fed = ecf->ImpFed();
        t.est = ecf->ImpEst();
        t.mun = ecf->ImpMun();
        return t;
    }
    static std::string Mostra(const TTotaisVenda& t) {
        return "cup=" + std::to_string(t.cup.Raw()) + " itens=" + std::to_string(t.itens) +
               " fed=" + std::to_string(t.fed.Raw()) + " est=" + std::to_string(t.est.Raw()) +
               " mun=" + std::to_string(t.mun.Raw());
    }
};

TEST_P(TotaisDaVenda, AoVivoAposReinicioENaTrocaDeCaixa) {
    const CasoTotais& c = GetParam();
    Prepara(kNFiscPos);
    int seq = 0;
    for (const LinhaCaso& lc : c.linhas) {
        auto l = Item(lc.cod, "PRODUTO " + std::string(lc.cod), lc.qtd, Currency::FromRaw(lc.vndRaw), lc.tip,
                      lc.fed, lc.est, lc.mun);
        l.tot = Currency::FromRaw(lc.vndRaw) * lc.qtd;  // as priced, before any cut to the cent
        ASSERT_EQ(Vende(l), 0) << lc.cod;
        ++seq;
    }
    for (int item : c.canceladas) ASSERT_EQ(ecf->CncIte(item), TResCncIte::Cancelado) << item;
    const int trn = ecf->Trn();
    const TTotaisVenda aoVivo = Lidos();
    ASSERT_GT(aoVivo.cup, Currency());

    // The cash box made current again: the sale read back from its records.
    ASSERT_EQ(ecf->TrocaCaixa(2), 2);
    EXPECT_EQ(ecf->TotCup(), Currency());
    ASSERT_EQ(ecf->TrocaCaixa(1), 1);
    ASSERT_EQ(ecf->Trn(), trn);
    EXPECT_EQ(Lidos(), aoVivo) << "troca de caixa: " << Mostra(Lidos()) << " ao vivo: " << Mostra(aoVivo);

    // A new start of the terminal takes it up again.
    ecf.reset();
    ecf = std::make_unique<TEcf>(DependenciasDoProcesso());
    ASSERT_EQ(ecf->IdEcf(), 0);
    ecf->SetDHA(kDHA);
    ecf->SetCaixa(1);
    ASSERT_TRUE(ecf->RetomaVenda());
    ASSERT_EQ(ecf->Trn(), trn);
    EXPECT_EQ(Lidos(), aoVivo) << "reinicio: " << Mostra(Lidos()) << " ao vivo: " << Mostra(aoVivo);

    // What the records hold is what was counted.
    auto rs =
        Sql("select coalesce(sum(CupTot),0) as t from cdcup00d where CupDHA=? and CupTrn=? and CupDev<>'S'",
            {kDHA, trn});
    EXPECT_EQ(rs->FieldByName("t").AsCurrency().Round2(), aoVivo.cup);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TotaisDaVenda,
    ::testing::Values(CasoTotais{"Inteiros",
                                 {{"7891000100103", 2, 18900, "N", 10.5, 18, 0},
                                  {"7891000100202", 1, 459000, "N", 4.2, 12, 2}},
                                 {}},
                      // 0,735 kg at 19,99: 14,69265 as priced; the cent is cut.
                      CasoTotais{"Pesados",
                                 {{"2000011", 0.735, 199900, "P", 10.675, 18, 0},
                                  {"2000012", 1.250, 89900, "P", 6, 0, 1}},
                                 {}},
                      // A quantity a hair under three units counts as the three the records keep.
                      CasoTotais{"QuaseInteiro", {{"7891000100301", 2.9996, 10000, "N", 0, 0, 0}}, {}},
                      // Rates with a third place: the records keep two.
                      CasoTotais{"TaxasQuebradas",
                                 {{"7891000100400", 3, 33300, "N", 13.455, 17.995, 2.125},
                                  {"7891000100401", 1, 700, "N", 99.99, 0, 0}},
                                 {}},
                      CasoTotais{"ComCancelamentos",
                                 {{"7891000100500", 2.5, 39900, "N", 10, 18, 0},
                                  {"2000013", 0.333, 123450, "P", 5.555, 0, 0},
                                  {"7891000100501", 4, 12500, "N", 0, 0, 3.3}},
                                 {1, 2}}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace venda_teste
