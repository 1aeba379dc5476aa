// Customers, card types and reasons received from the back office.
#include <gtest/gtest.h>

#include "entities/tavri.controller.entity.Cartoes.h"
#include "entities/tavri.controller.entity.Clientes.h"
#include "entities/tavri.controller.entity.Motivos.h"
#include "entities/tavri.controller.entity.factory.h"
#include "tests/support/Instalacao.h"

namespace {
// Each test runs on its own test installation. le() opens a new SQLite connection to the Tavri
// data file for each query, so it sees the rows stored there and not what an entity holds in
// memory.
class Cadastros : public ::testing::Test {
  protected:
    TResultSetPtr le(const std::string& sql) { return TSQLiteConexao(Caminhos::TavriDat()).Consulta(sql); }
    InstalacaoTeste inst;
    std::shared_ptr<TControllerEntityFactory> fab = TControllerEntityFactory::New();
};
}  // namespace

TEST_F(Cadastros, CustomerAddressIsStreetCommaNumber) {
    struct Caso {
        const char* rua;
        const char* num;
        const char* esperado;
    };
    // The street and the number are joined with " , ". A blank number is dropped and trailing
    // blanks are trimmed. Quotes, semicolons and percent signs stay as plain text.
    const Caso casos[] = {
        {"RUA A", "10", "RUA A , 10"},
        {"RUA A", "", "RUA A"},
        {"RUA A   ", "  ", "RUA A"},
        {"AV. D'ANGELO; 50%", "S/N", "AV. D'ANGELO; 50% , S/N"},
    };
    for (const auto& c : casos) EXPECT_EQ(EnderecoCliente(c.rua, c.num), c.esperado);

    auto cli = fab->Clientes();
    cli->BeginTransaction();
    // Inside the transaction, the table is emptied before the load, so exactly one row is expected
    // after Commit.
    cli->ZeraArquivo();
    // The name's leading and trailing blanks are trimmed on save. The quote, the underscore and
    // the percent sign are stored as given.
    cli->Parametros()
        .Codigo(15)
        .Nom(" JOANA D'ARC_100% ")
        .Fan("D'ARC; LTDA")
        .Ender("RUA A", "10")
        .Bai("CENTRO")
        .Cpf("123.456.789-09")
        .Limite(Currency::FromDouble(1500.2345))
        .EndParametros()
        .Salvar();
    cli->Commit();
    auto r = le("select * from cdcli000");
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_EQ(r->FieldByName("CliCod").AsInteger(), 15);
    EXPECT_EQ(r->FieldByName("CliNom").AsString(), "JOANA D'ARC_100%");
    EXPECT_EQ(r->FieldByName("CliFan").AsString(), "D'ARC; LTDA");
    EXPECT_EQ(r->FieldByName("CliEnd").AsString(), "RUA A , 10");
    EXPECT_EQ(r->FieldByName("CliCpf").AsString(), "123.456.789-09");
    // A limit of 1500.2345 is kept with three decimals and rounded half away from zero, which
    // gives 1500.235.
    EXPECT_DOUBLE_EQ(r->FieldByName("CliLim").AsFloat(), 1500.235);  // "###0.000"
    EXPECT_DOUBLE_EQ(r->FieldByName("CliSal").AsFloat(), 0);         // never set by the load
    // The customer entity gives an empty string for ToJSON.
    EXPECT_EQ(cli->ToJSON(), "");
    EXPECT_EQ(cli->Listar()->RecordCount(), 1);
}

TEST_F(Cadastros, CardTypeKeepsItsBrand) {
    auto crt = fab->Cartoes();
    crt->Parametros()
        .Codigo(1)
        .D_C("C")
        .Desc("VISA CREDITO")
        .Max(6)
        .Tef("S")
        .AdmCod(3)
        .AdmDsc("CIELO")
        .AdmCGC("01027058000191")
        .Bandeira(2)
        .EndParametros()
        .Salvar();
    // This card type is saved with Bandeira(0), yet it reads back as brand 1.
    crt->Parametros().Codigo(2).D_C("D").Desc("SEM BANDEIRA").Bandeira(0).EndParametros().Salvar();
    auto r = le("select CrtCod,CrtBan,CrtDsc,CrtMax,CrtAdmCGC from cdcrt000 order by CrtCod");
    ASSERT_EQ(r->RecordCount(), 2);
    EXPECT_EQ(r->FieldByName("CrtBan").AsInteger(), 2);
    EXPECT_EQ(r->FieldByName("CrtMax").AsInteger(), 6);
    EXPECT_EQ(r->FieldByName("CrtAdmCGC").AsString(), "01027058000191");
    r->Next();
    EXPECT_EQ(r->FieldByName("CrtBan").AsInteger(), 1);  // the column's default
    // Listar filters by the code set in the parameters, so this is card 1's row.
    EXPECT_EQ(crt->Parametros().Codigo(1).EndParametros().Listar()->FieldByName("CrtDsc").AsString(),
              "VISA CREDITO");
    // ZeraArquivo also works outside a transaction and leaves the table empty.
    EXPECT_TRUE(crt->ZeraArquivo());
    EXPECT_EQ(le("select * from cdcrt000")->RecordCount(), 0);
}

TEST_F(Cadastros, ReasonsListedByFlags) {
    auto mot = fab->Motivos();
    struct M {
        int cod;
        const char* dsc;
        const char* cnc;
        const char* des;
    };
    const M motivos[] = {{1, "DESISTENCIA", "S", "N"},
                         {2, "CLIENTE FIEL", "N", "S"},
                         {3, "AVARIA", "S", "S"},
                         {4, "ERRO D'OPERADOR", "S", "N"}};
    for (const auto& m : motivos)
        mot->Parametros()
            .Codigo(m.cod)
            .Descricao(m.dsc)
            .Cancel(m.cnc)
            .Desconto(m.des)
            .EndParametros()
            .Salvar();
    struct Caso {
        const char* cnc;
        const char* des;
        std::vector<int> esperados;
    };
    // "S" keeps only the reasons with that flag, while "" and "N" do not filter. Results come in
    // description order: AVARIA (3), CLIENTE FIEL (2), DESISTENCIA (1), ERRO D'OPERADOR (4).
    const Caso casos[] = {
        {"S", "", {3, 1, 4}},   {"", "S", {3, 2}},        {"S", "S", {3}},
        {"", "", {3, 2, 1, 4}}, {"N", "N", {3, 2, 1, 4}},
    };
    for (const auto& c : casos) {
        auto rs = mot->Parametros().Cancel(c.cnc).Desconto(c.des).EndParametros().Listar();
        std::vector<int> v;
        for (rs->First(); !rs->Eof(); rs->Next()) v.push_back(int(rs->FieldByName("MotCod").AsInteger()));
        EXPECT_EQ(v, c.esperados) << c.cnc << "/" << c.des;
    }
    // The parameters are set without Salvar. ToJSON shows them as set, with the apostrophe left as
    // it is.
    mot->Parametros().Codigo(4).Descricao("ERRO D'OPERADOR").Cancel("S").Desconto("N");
    EXPECT_EQ(mot->ToJSON(), R"({"MotCod":4,"MotDsc":"ERRO D'OPERADOR","MotCnc":"S","MotDes":"N"})");
}
