// TPagVndCore over the terminal's TEcf: a sale rung up on the non-fiscal receipt, paid
// by the payment rules, closed and concluded by the fiscal core.
#include <gtest/gtest.h>

#include "frontend/pagamento/core/uPagVndCore.h"
#include "frontend/pagamento/ecf/uEcfPag.h"
#include "tests/pagamento/DialogosScript.h"
#include "tests/venda/VendaTeste.h"

namespace {

using venda_teste::VendaTeste;

class PagamentoEcf : public VendaTeste {};

TEST_F(PagamentoEcf, DinheiroComTrocoFechaEConclui) {
    Prepara(venda_teste::kNFiscPos);
    ASSERT_EQ(Vende(Item("7891000100103", "ARROZ 5KG", 1, Currency::FromDouble(42.30))), 0);
    TEcfPag porta(*ecf);
    DialogosScript dlg;
    TPagVndCore p(porta, dlg);
    bool limpou = false;
    p.LimpaTelaPrincipal = [&] { limpou = true; };
    p.Ativa();
    EXPECT_EQ(p.Estado().labPagTot, "42,30");
    p.Tecla(Tecla::F4);
    p.Enter(Currency(50));
    EXPECT_EQ(p.Estado().resultado, TPagVndEstado::OK);
    EXPECT_TRUE(limpou);
    auto rs = Sql("select PagSeq,PagEsp,PagVal,PagUsd from cdpag000 where PagDHA=? order by PagSeq", {venda_teste::kDHA});
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->FieldByName("PagEsp").AsString(), "DIN");
    EXPECT_DOUBLE_EQ(rs->FieldByName("PagVal").AsFloat(), 50.00);
    EXPECT_DOUBLE_EQ(rs->FieldByName("PagUsd").AsFloat(), 42.30);
    rs->Next();
    EXPECT_EQ(rs->FieldByName("PagEsp").AsString(), "TRC");
    EXPECT_DOUBLE_EQ(rs->FieldByName("PagVal").AsFloat(), 7.70);
    EXPECT_EQ(ecf->Estado(), "Livre");
    EXPECT_NE(Recibo().find("ARROZ 5KG"), std::string::npos);
}

}  // namespace
