// The choosers' lists on a real installation: reasons, transactions, lines,
// sales people, the item search.
#include <gtest/gtest.h>

#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "entities/tavri.controller.entity.Cupons.h"
#include "entities/tavri.controller.entity.Icms.h"
#include "entities/tavri.controller.entity.Motivos.h"
#include "entities/tavri.controller.entity.Produtos.h"
#include "entities/tavri.controller.entity.factory.h"
#include "frontend/dialogs/logic/ConsultaPreco.h"
#include "frontend/dialogs/logic/ListasDialogos.h"
#include "frontend/dialogs/logic/PesquisaItem.h"
#include "frontend/dialogs/logic/SenhaOperador.h"
#include "store/uDM.h"
#include "tests/support/Instalacao.h"

namespace {
// Each test gets a fresh installation and global data module. The ICMS record with code 1 saved
// here is the one every item() refers to through IcmCod(1).
class Listas : public ::testing::Test {
  protected:
    // The members inst and fab are initialised before this body runs, so the installation exists
    // by the time CriaDM opens it.
    Listas() {
        CriaDM();
        fab->Icms()
            ->Parametros()
            .Codigo(1)
            .Desc("ICMS 18%")
            .Base(100)
            .Aliq(18)
            .Imp("18")
            .EndParametros()
            .Salvar();
    }
    // Releases the global data module created in the constructor, so the next test's CriaDM starts
    // clean.
    ~Listas() override { LiberaDM(); }
    // Adds a reason row straight through SQL. MotDes is always written as 'N', and the third value
    // is the column that MotivosCancelamento filters on.
    void motivo(int cod, const std::string& dsc, const std::string& cnc) {
        ASSERT_TRUE(DM().FazRTx("insert into cdmot000 (MotCod,MotDsc,MotCnc,MotDes) values (?,?,?,'N')",
                                {cod, dsc, cnc}));
    }
    // The internal code keeps the last five digits of the barcode: 7891000100103 gives 103, while
    // 1001 stays 1001.
    void item(int64_t cod, const std::string& dsc, double vnd) {
        fab->Produtos()
            ->Parametros()
            .Cba(cod)
            .CodInt(int(cod % 100000))
            .Dsc(dsc)
            .Und("UN")
            .Tip("N")
            .Vnd(vnd)
            .Cst(1)
            .IcmCod(1)
            .IcmImp("18")
            .EndParametros()
            .Salvar();
    }
    InstalacaoTeste inst;
    std::shared_ptr<TControllerEntityFactory> fab = TControllerEntityFactory::New();
};
}  // namespace

TEST_F(Listas, FixedReasonUnlessAskedAndThereAreRows) {
    auto mot = fab->Motivos();
    // With the reasons table empty, the answer is a single entry with code 0 and text kMotivoFixo,
    // and escolher is false, so no choice is offered.
    auto r = MotivosCancelamento(*mot, "S");
    ASSERT_EQ(r.itens.size(), 1u);
    EXPECT_FALSE(r.escolher);
    EXPECT_EQ(r.itens[0].cod, 0);
    EXPECT_EQ(r.itens[0].dsc, kMotivoFixo);
    motivo(7, "DESISTENCIA", "S");
    motivo(8, "DESCONTO GERENTE", "N");
    motivo(3, "ERRO DE DIGITACAO", "S");
    // Passing "N" still yields only the fixed entry, even though rows now exist.
    r = MotivosCancelamento(*mot, "N");
    ASSERT_EQ(r.itens.size(), 1u);
    EXPECT_EQ(r.itens[0].cod, 0);
    // With "S", only the two rows whose third column is "S" come back and code 8 is left out. Code
    // 7 comes before code 3, so the list is not in code order.
    r = MotivosCancelamento(*mot, "S");
    EXPECT_TRUE(r.escolher);
    ASSERT_EQ(r.itens.size(), 2u);
    EXPECT_EQ(r.itens[0].dsc, "DESISTENCIA");
    EXPECT_EQ(r.itens[0].cod, 7);
    EXPECT_EQ(r.itens[1].cod, 3);
}

TEST_F(Listas, PasswordsThroughTheUsersTable) {
    // The password is stored in the form SenhaCifrada produces, so Confere has to match the typed
    // text against that stored form.
    ASSERT_TRUE(DM().FazRTx("insert into cdusu000 (UsuCod,UsuNom,UsuNiv,UsuSen) values (?,?,?,?)",
                            {"012", "JOANA", 2, SenhaCifrada("4321")}));
    // Built without an identifier, so it looks people up in the installation's cdusu000.
    TSenhaResponsavel s;
    EXPECT_EQ(s.Confere("1234"), TRespSenha::Invalido);
    EXPECT_EQ(s.Confere("4321"), TRespSenha::Aceito);
    EXPECT_EQ(s.aut().nom, "JOANA");
    EXPECT_EQ(s.aut().niv, 2);
}

TEST_F(Listas, SalesPeopleByName) {
    // ZECA is inserted first and code 002 comes before 001, so BETO coming first shows the list is
    // ordered by name.
    for (auto [c, n] : {std::pair{"002", "ZECA"}, {"001", "BETO"}})
        ASSERT_TRUE(
            DM().FazRTx("insert into cdusu000 (UsuCod,UsuNom,UsuNiv,UsuSen) values (?,?,1,'')", {c, n}));
    const auto v = ListaVendedores();
    // The check is at least two, since the installation may already hold users of its own.
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v[0].nom, "BETO");
    EXPECT_EQ(v[0].cod, "001");
}

TEST_F(Listas, SearchStartsWithThenContains) {
    item(1001, "ARROZ TIPO 1", 20);
    item(1002, "ARVORE DE NATAL", 99.9);
    item(1003, "CARRO DE BRINQUEDO", 35);
    item(1004, "FEIJAO", 8);
    TPesquisaItens p(fab->Produtos());
    // The trailing space does not count: ARROZ and ARVORE match, though neither begins with "AR ".
    EXPECT_EQ(p.ListaInicio("AR ")->RecordCount(), 2);
    // Contains also finds CARRO DE BRINQUEDO, giving 3.
    EXPECT_EQ(p.ListaContendo("AR")->RecordCount(), 3);
    // A previous search does not narrow the next one.
    EXPECT_EQ(p.ListaContendo("")->RecordCount(), 4);
    // No description begins with "100", and the percent sign in the typed text does not turn this
    // into a match.
    EXPECT_EQ(p.ListaInicio("100%")->RecordCount(), 0);
}

TEST_F(Listas, PriceCheckOfAnUnknownCode) {
    item(7891000100103, "LEITE INTEGRAL 1L", 4.99);
    TConsultaCadastro c;
    // A found code answers 0 and fills dsc and vnd. The price is compared with a value parsed from
    // comma-decimal text.
    EXPECT_EQ(c.busca("7891000100103"), 0);
    EXPECT_EQ(c.dsc(), "LEITE INTEGRAL 1L");
    EXPECT_EQ(c.vnd(), StrToCurr("4,99"));
    // An unknown short code answers kNaoCadastrado.
    EXPECT_EQ(c.busca("123"), TConsultaCadastro::kNaoCadastrado);
    // A code too long for any stored barcode is translated to the same not-registered message, and
    // the failed search leaves dsc empty.
    EXPECT_EQ(c.TraduzErroProduto(c.busca("99999999999999999999999")), "Produto não Cadastrado");
    EXPECT_EQ(c.dsc(), "");
}

TEST_F(Listas, TransactionsOnePerNumberAndErrorsAnswerNothing) {
    auto cup = fab->Cupons();
    // Nothing in an empty session.
    EXPECT_TRUE(ListaTransacoes(*cup, "20240315080000", "ECF", "CNC").empty());
    // The item list of a transaction that does not exist is empty as well, rather than an error.
    EXPECT_TRUE(ListaItens(*cup, 3, "20240315080000", 1).empty());
}

// The cancellation and reprint lists show sales only, never a withdrawal, an
// addition or a receivable of the same session.
TEST_F(Listas, CancelarEReimprimirListamSoVendas) {
    // Every header shares the session PagDHA, terminal 3 and a blank PagSta. Only the transaction
    // number, time, type and total vary per row.
    const char* cab =
        "insert into cdcup00c (PagTrn,PagCup,PagDav,PagDHA,PagDHT,PagPdv,PagTip,PagDev,PagSta,PagTot) "
        "values (?,0,0,'20240315080000',?,3,?,'N','',?)";
    ASSERT_TRUE(DM().FazRTx(cab, {1, "20240315081000", "V", 25.5}));
    ASSERT_TRUE(DM().FazRTx(cab, {2, "20240315082000", "S", 100.0}));
    ASSERT_TRUE(DM().FazRTx(cab, {3, "20240315083000", "U", 50.0}));
    ASSERT_TRUE(DM().FazRTx(cab, {4, "20240315084000", "R", 12.0}));
    ASSERT_TRUE(DM().FazRTx(cab, {5, "20240315085000", "V", 9.9}));
    auto cup = fab->Cupons();
    // Both operations must give the same filtered answer.
    for (const char* op : {"CNC", "RMP"}) {
        std::vector<int> trns;
        for (const auto& l : ListaTransacoes(*cup, "20240315080000", "NFISC", op)) trns.push_back(l.trn);
        // Of the types V, S, U, R, V, only the two V rows remain, and the later transaction 5
        // comes before 1.
        EXPECT_EQ(trns, (std::vector<int>{5, 1})) << op;
        // The counting query, given the same session, display and operation, agrees with the
        // length of the list.
        EXPECT_EQ(fab->Cupons()
                      ->Parametros()
                      .DHA("20240315080000")
                      .DspFiscal("NFISC")
                      .Operacao(op)
                      .EndParametros()
                      .ContarTransacao(),
                  2)
            << op;
    }
}
