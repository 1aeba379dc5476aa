// The record operations of the sale-record controller: each one works on the values it is
// given and on nothing an earlier call set on the same controller.
#include <gtest/gtest.h>

#include <string>

#include "entities/tavri.controller.entity.Cupons.h"
#include "tests/cupons/CuponsTeste.h"

namespace {

TCupomCabecalho venda(const std::string& dha, int caixa) {
    TCupomCabecalho c;
    c.PDV = 3;
    c.DHA = dha;
    c.Caixa = caixa;
    c.Operador = "007";
    c.Tipo = "V";
    c.Cancel = "-";
    return c;
}

TCupomItem item(double qtde, Currency total, const std::string& tipo = "N") {
    TCupomItem i;
    i.CodInt = 1;
    i.Cba = 789;
    i.Qtde = qtde;
    i.Und = "UN";
    i.Descr = "ITEM";
    i.ItemTipo = tipo;
    i.IteTotal = total;
    i.ImpFed = Currency::FromDouble(4.5);
    return i;
}

// A SAT document stores its series, session and key; the next sale's NFC-e document has
// none of them, and none of the first one's may reach its row.
TEST_F(CuponsTeste, DocumentRowHoldsOnlyItsOwnKeySeriesAndSession) {
    const int t1 = cup->AbrirCupom(venda(kDHA, 1));
    const int t2 = cup->AbrirCupom(venda(kDHA, 2));
    ASSERT_GT(t1, 0);
    ASSERT_GT(t2, t1);

    TCupomCabecalho sat;
    sat.PDV = 3;
    sat.DHA = kDHA;
    sat.TRN = t1;
    sat.SerieSAT = "900004019";
    sat.XML = "<CFe/>";
    sat.Chave = "35240311111111111111590000040190000123456789";
    sat.CUP = 123;
    sat.Sessao = 4567;
    sat.Status = "O";
    ASSERT_TRUE(cup->SalvarXML(sat));

    TCupomCabecalho nfce;
    nfce.PDV = 3;
    nfce.DHA = kDHA;
    nfce.TRN = t2;
    nfce.XML = "<NFe/>";
    nfce.CUP = 55;
    ASSERT_TRUE(cup->SalvarXML(nfce));

    EXPECT_EQ(linhas("select CupTrn,CupCup,CupSer,CupChv,CupSes from cdcup00x order by CupTrn"),
              std::to_string(t1) + "|123|900004019|35240311111111111111590000040190000123456789|4567\n" +
                  std::to_string(t2) + "|55|||0\n");
    EXPECT_EQ(linhas("select PagTrn,PagCup,PagSta from cdcup00c order by PagTrn"),
              std::to_string(t1) + "|123|O\n" + std::to_string(t2) + "|55|\n");
}

// Reads answer "none" for what is not stored, whatever an earlier read found; a line
// needs its whole key and its number.
TEST_F(CuponsTeste, ReadsAnswerNoneForWhatIsNotStored) {
    const int trn = cup->AbrirCupom(venda(kDHA, 1));
    ASSERT_GT(trn, 0);
    const TChaveCupom chave{3, kDHA, trn};
    TCupomCabecalho v = venda(kDHA, 1);
    v.TRN = trn;
    ASSERT_TRUE(cup->SalvarItem(v, item(1.5, Currency::FromDouble(7.25), "P")));

    auto lida = cup->BuscarItem(chave, 1);
    ASSERT_TRUE(lida.has_value());
    EXPECT_EQ(lida->ItemTipo, "P");
    EXPECT_DOUBLE_EQ(lida->Qtde, 1.5);
    EXPECT_EQ(lida->IteTotal, Currency::FromDouble(7.25));
    EXPECT_EQ(lida->ImpFed, Currency::FromDouble(4.5));

    const struct {
        TChaveCupom chave;
        int seq;
    } ausentes[] = {
        {chave, 2},              // no such line
        {chave, 0},              // no line number: not "the first line"
        {{3, kDHA, 0}, 1},       // no transaction number: not "any transaction"
        {{0, kDHA, trn}, 1},     // no terminal
        {{3, "", trn}, 1},       // no session stamp
        {{3, kDHA, trn + 1}, 1}  // another transaction
    };
    for (const auto& c : ausentes) {
        SCOPED_TRACE(std::to_string(c.chave.PDV) + "/" + c.chave.DHA + "/" + std::to_string(c.chave.TRN) +
                     "/" + std::to_string(c.seq));
        EXPECT_FALSE(cup->BuscarItem(c.chave, c.seq).has_value());
    }

    auto cab = cup->Buscar(kDHA, trn);
    ASSERT_TRUE(cab.has_value());
    EXPECT_EQ(cab->TRN, trn);
    EXPECT_EQ(cab->Operador, "007");
    EXPECT_EQ(cab->Cancel, "-");
    EXPECT_FALSE(cup->Buscar(kDHA, trn + 1).has_value());
    EXPECT_FALSE(cup->Buscar("20240316080000", trn).has_value());

    // Cancelling needs the same whole key.
    EXPECT_FALSE(cup->DevolverItem(chave, 0));
    EXPECT_FALSE(cup->DevolverItem({3, kDHA, trn + 1}, 1));
    EXPECT_TRUE(cup->DevolverItem(chave, 1));
    EXPECT_FALSE(lida->Cancelado);
    EXPECT_TRUE(cup->BuscarItem(chave, 1)->Cancelado);
}

// A line just stored, a sale opened with its "-" and a drawer pointer must not narrow the
// next listing or count: each takes only the filter it is given.
TEST_F(CuponsTeste, ListingsAndCountsTakeOnlyTheirOwnFilter) {
    const int t1 = cup->AbrirCupom(venda(kDHA, 1));
    const int t2 = cup->AbrirCupom(venda(kDHA, 2));
    TCupomCabecalho v1 = venda(kDHA, 1);
    v1.TRN = t1;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(cup->SalvarItem(v1, item(1, Currency::FromDouble(1 + i))));
    sql("update cdcup00c set PagDev='N',PagTot=5 where PagTrn=?", {t2});

    EXPECT_EQ(cup->ListarItens({3, kDHA, t1})->RecordCount(), 3);
    EXPECT_EQ(cup->ListarItens({3, kDHA, t2})->RecordCount(), 0);

    TCupomCabecalho todas;
    todas.DHA = kDHA;
    EXPECT_EQ(cup->Listar(todas)->RecordCount(), 2);
    EXPECT_EQ(cup->ContarTransacao(todas), 2);
    TCupomCabecalho abertas = todas;
    abertas.Cancel = "-";
    EXPECT_EQ(cup->ContarTransacao(abertas), 1);
    TCupomCabecalho reimprimir = todas;
    reimprimir.Operacao = "RMP";
    reimprimir.DspFiscal = "NFISC";
    EXPECT_EQ(cup->ContarTransacao(reimprimir), 1);

    EXPECT_EQ(cup->TransacaoDoCaixa(1), t1);
    EXPECT_EQ(cup->TransacaoDoCaixa(2), t2);
    EXPECT_EQ(cup->TransacaoDoCaixa(3), 0);
}

}  // namespace
