// A terminal that dies while opening a sale: the database holds the whole
// opening (number, drawer pointer, header) or none of it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/Paths.h"
#include "entities/tavri.model.entity.Cupons.h"
#include "store/SQLiteConexao.h"
#include "store/tavri.controller.conexoes.factory.h"
#include "tests/support/Instalacao.h"

namespace {

const char* kDHA = "20240315080000";

// Opens a sale in a child process that ends itself (_exit(9), no clean-up, like
// a power cut for the database) right after step `morreEm`; 0 lets it finish.
int abreNoFilho(int morreEm) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        try {
            auto ds = TControllerFactoryDataSet::DataSet(TControllerConexoesFactoryConexao::ConexaoDat());
            auto m = std::make_shared<TModelEntityCupons>(ds);
            m->AoPasso = [morreEm](TModelEntityCupons::Passo p) {
                if (int(p) == morreEm) _exit(9);
            };
            m->Parametros().PDV(3).DHA(kDHA).Operador("007").Tipo("V").Cancel("-").Caixa(1).EndParametros();
            _exit(m->AbrirCupom() == 121 ? 0 : 3);
        } catch (...) {
            _exit(4);
        }
    }
    int st = 0;
    if (waitpid(pid, &st, 0) != pid) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

class QuedaNaAbertura : public ::testing::TestWithParam<int> {};

TEST_P(QuedaNaAbertura, LeavesAllOrNothing) {
    InstalacaoTeste inst;
    {
        TSQLiteConexao c(Caminhos::TavriDat());
        c.Executa("update cdsis000 set SisTrn=120");
        c.Executa("insert into cdcup000 (CupCai,CupTrn) values (1,50)");
    }  // no connection crosses the fork

    const int passo = GetParam();
    ASSERT_EQ(abreNoFilho(passo), passo == 0 ? 0 : 9);

    TSQLiteConexao c(Caminhos::TavriDat());
    EXPECT_EQ(c.Consulta("PRAGMA integrity_check")->Field(0).AsString(), "ok");
    auto um = [&](const std::string& s) { return c.Consulta(s)->Field(0).AsString(); };
    std::string estado = um("select SisTrn from cdsis000") + " " +
                         um("select group_concat(CupCai || ':' || CupTrn) from cdcup000") + " " +
                         um("select count(*) from cdcup00c");
    EXPECT_EQ(estado, passo == 0 ? "121 1:121 1" : "120 1:50 0");

    // The next opening goes on as if the dead one had never started.
    if (passo != 0) {
        EXPECT_EQ(abreNoFilho(0), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Passos, QuedaNaAbertura,
                         ::testing::Values(0, TModelEntityCupons::NumeroTomado,
                                           TModelEntityCupons::PonteiroApagado,
                                           TModelEntityCupons::PonteiroGravado,
                                           TModelEntityCupons::CabecalhoGravado));

}  // namespace

namespace {

// An error part way through the opening undoes only the opening: the connection
// is not left inside a transaction (it would lock the database for every other
// connection), and a transaction the caller opened keeps its own work.
TEST(ErroNaAbertura, UndoesOnlyTheOpening) {
    InstalacaoTeste inst;
    auto ds = TControllerFactoryDataSet::DataSet(TControllerConexoesFactoryConexao::ConexaoDat());
    ds->Sentenca("update cdsis000 set SisTrn=120").EndExecute();
    auto m = std::make_shared<TModelEntityCupons>(ds);
    m->AoPasso = [](TModelEntityCupons::Passo p) {
        if (p == TModelEntityCupons::PonteiroGravado) throw std::runtime_error("falha simulada");
    };
    m->Parametros().PDV(3).DHA(kDHA).Operador("007").Tipo("V").Cancel("-").Caixa(1).EndParametros();
    auto conta = [&](const std::string& s) {
        return ds->Sentenca(s).Open().EndDataSet()->Field(0).AsString();
    };

    EXPECT_THROW(m->AbrirCupom(), std::runtime_error);
    EXPECT_FALSE(ds->Conexao()->EmTransacao());
    EXPECT_EQ(conta("select SisTrn from cdsis000"), "120");

    ds->BeginTransaction();
    ds->Sentenca("insert into cdcup000 (CupCai,CupTrn) values (7,70)").EndExecute();
    EXPECT_THROW(m->AbrirCupom(), std::runtime_error);
    EXPECT_TRUE(ds->Conexao()->EmTransacao());
    ds->Commit();
    EXPECT_EQ(conta("select group_concat(CupCai || ':' || CupTrn) from cdcup000"), "7:70");
    EXPECT_EQ(conta("select SisTrn || ' ' || (select count(*) from cdcup00c) from cdsis000"), "120 0");

    m->AoPasso = nullptr;
    EXPECT_EQ(m->AbrirCupom(), 121);
}

}  // namespace
