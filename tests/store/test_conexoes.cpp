/*
 * Opens a connection on a database file through the connection factory and builds datasets over it
 * with the dataset factory. A statement is set with Sentenca, optionally bound with Parametros,
 * then run with EndExecute or with Open followed by EndDataSet to get its result. Failures surface
 * as EDatabaseError with messages starting "Erro : ". Each test uses a fresh temporary folder, so
 * no tables carry over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "store/EDatabaseError.h"
#include "store/tavri.controller.conexoes.factory.h"
#include "tests/support/TempDir.h"

namespace {
std::string leArquivo(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Members are built in declaration order: the temporary folder exists before con opens t.db in it,
// and ds is built over con.
class Conexoes : public ::testing::Test {
  protected:
    TempDir dir{"zorbal-con"};
    iModelConexaoPtr con = TControllerConexoesFactoryConexao::Conexao(dir / "t.db");
    iModelDataSetPtr ds = TControllerFactoryDataSet::DataSet(con);
};
}  // namespace

// rfind with position 0 tests a prefix: the message must start with "Erro : " and also name the
// table.
TEST_F(Conexoes, FailedStatementRaisesWrappedError) {
    try {
        ds->Sentenca("insert into naoexiste values (1)").EndExecute();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro : ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("naoexiste"), std::string::npos);
    }
}

// Each dataset keeps its own result, so r1 still holds three rows after ds2 opens. Opening ds
// again replaces its earlier result.
TEST_F(Conexoes, DatasetsKeepIndependentResultsAndSecondOpenReplacesFirst) {
    ds->Sentenca("create table t (a integer, b text)").EndExecute();
    ds->Sentenca("insert into t values (1,'x'),(2,'y'),(3,'z')").EndExecute();
    auto ds2 = TControllerFactoryDataSet::DataSet(con);
    ds->Sentenca("select * from t order by a").Open();
    ds2->Sentenca("select * from t where a=2").Open();
    auto r1 = ds->EndDataSet();
    auto r2 = ds2->EndDataSet();
    EXPECT_EQ(r1->RecordCount(), 3);
    EXPECT_EQ(r2->RecordCount(), 1);
    EXPECT_EQ(r2->FieldByName("B").AsString(), "y");  // names without regard to case
    ds->Sentenca("select * from t where a>1").Open();
    EXPECT_EQ(ds->EndDataSet()->RecordCount(), 2);
}

// The text with a quote and a statement separator is bound as a parameter. It is stored verbatim,
// and the table survives to be read back.
TEST_F(Conexoes, BoundValuesAreDataNotSql) {
    ds->Sentenca("create table t (a text)").EndExecute();
    const std::string perigoso = "x'); drop table t; --";
    ds->Sentenca("insert into t values (?)").Parametros({perigoso}).EndExecute();
    ds->Sentenca("select a from t").Open();
    EXPECT_EQ(ds->EndDataSet()->FieldByName("a").AsString(), perigoso);
}

// The catch checks the message prefix and rethrows, so EXPECT_THROW still sees EDatabaseError.
// RollBack then ends the open transaction.
TEST_F(Conexoes, VacuumInsideTransactionFailsWrapped) {
    ds->BeginTransaction();
    EXPECT_THROW(
        {
            try {
                ds->Vacuum();
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(std::string(e.what()).rfind("Erro : ", 0), 0u);
                throw;
            }
        },
        EDatabaseError);
    ds->RollBack();
}

// Bracketed names and double-quoted text are both accepted, with "N" and "S" taken as string
// values.
TEST_F(Conexoes, DoubleQuotedStringLiteralsAreAccepted) {
    ds->Sentenca("CREATE TABLE [x] ( [a] CHAR(1) DEFAULT \"N\")").EndExecute();
    ds->Sentenca("insert into x default values").EndExecute();
    ds->Sentenca("update x set a=\"S\"").EndExecute();
    ds->Sentenca("select a from x").Open();
    EXPECT_EQ(ds->EndDataSet()->FieldByName("a").AsString(), "S");
}

// Opening a missing path creates the file. The empty database then fails on a table it lacks.
TEST(ConexoesArquivo, MissingFileIsCreatedAndMissingTableFails) {
    TempDir dir{"zorbal-con"};
    auto con = TControllerConexoesFactoryConexao::Conexao(dir / "novo.db");
    EXPECT_TRUE(std::filesystem::exists(dir / "novo.db"));
    auto ds = TControllerFactoryDataSet::DataSet(con);
    EXPECT_THROW(ds->Sentenca("select * from cdsis000").Open(), EDatabaseError);
}

// A 4096-byte file of 'Z' is refused with its path in the message. Its bytes stay unchanged, and
// no "-wal" file appears beside it.
TEST(ConexoesArquivo, FileThatIsNotADatabaseIsNamedAndLeftUntouched) {
    TempDir dir{"zorbal-con"};
    const std::string p = dir / "tavri.dat";
    const std::string lixo(4096, 'Z');
    std::ofstream(p, std::ios::binary) << lixo;
    try {
        TControllerConexoesFactoryConexao::Conexao(p);
        FAIL() << "opened a file that is not a database";
    } catch (const EDatabaseError& e) {
        std::string m = e.what();
        EXPECT_EQ(m.rfind("Erro : ", 0), 0u);
        EXPECT_NE(m.find(p), std::string::npos) << m;
    }
    EXPECT_EQ(leArquivo(p), lixo);
    EXPECT_FALSE(std::filesystem::exists(p + "-wal"));
}

// d1's delete is still uncommitted when d2 counts, so d2 sees one row. RollBack ends the
// transaction before the folder is removed.
TEST(ConexoesArquivo, TwoConnectionsSeeEachOthersCommitsOnly) {
    TempDir dir{"zorbal-con"};
    auto c1 = TControllerConexoesFactoryConexao::Conexao(dir / "t.db");
    auto c2 = TControllerConexoesFactoryConexao::Conexao(dir / "t.db");
    auto d1 = TControllerFactoryDataSet::DataSet(c1);
    auto d2 = TControllerFactoryDataSet::DataSet(c2);
    d1->Sentenca("create table t (a integer)").EndExecute();
    d1->Sentenca("insert into t values (1)").EndExecute();
    d1->BeginTransaction();
    d1->Sentenca("delete from t").EndExecute();
    d2->Sentenca("select count(*) as n from t").Open();
    EXPECT_EQ(d2->EndDataSet()->FieldByName("n").AsInteger(), 1);
    d1->RollBack();
}

// Running the same query text after the table is recreated returns the three new columns in their
// new order, with names found regardless of case.
TEST_F(Conexoes, QueryRunAgainAfterTheTableChangedReadsTheNewColumns) {
    ds->Sentenca("create table t (a integer, b text)").EndExecute();
    ds->Sentenca("insert into t values (1,'x')").EndExecute();
    ds->Sentenca("select * from t").Open();
    EXPECT_EQ(ds->EndDataSet()->FieldCount(), 2);
    ds->Sentenca("drop table t").EndExecute();
    ds->Sentenca("create table t (c real, a integer, z text)").EndExecute();
    ds->Sentenca("insert into t values (2.5, 7, 'q')").EndExecute();
    ds->Sentenca("select * from t").Open();
    auto r = ds->EndDataSet();
    ASSERT_EQ(r->FieldCount(), 3);
    EXPECT_EQ(r->FieldName(0), "c");
    EXPECT_EQ(r->FieldByName("A").AsInteger(), 7);
    EXPECT_EQ(r->FieldByName("z").AsString(), "q");
}
