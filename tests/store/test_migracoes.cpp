#include <gtest/gtest.h>

#include <map>

#include "entities/uAtualizaBanco.h"
#include "store/SQLiteConexao.h"
#include "store/uMigracoes.h"
#include "tests/support/Instalacao.h"

namespace {

using Esquema = std::map<std::string, std::vector<std::string>>;  // table -> "name type default pk"

Esquema esquema(const std::string& arquivo) {
    TSQLiteConexao c(arquivo);
    Esquema e;
    auto t = c.Consulta("select name from sqlite_master where type='table' order by name");
    for (t->First(); !t->Eof(); t->Next()) {
        auto nome = t->FieldByName("name").AsString();
        auto cols =
            c.Consulta("select name,type,dflt_value,pk from pragma_table_info(?) order by cid", {nome});
        for (cols->First(); !cols->Eof(); cols->Next())
            e[nome].push_back(cols->Field(0).AsString() + " " + cols->Field(1).AsString() + " " +
                              cols->Field(2).AsString() + " " + cols->Field(3).AsString());
    }
    return e;
}

std::vector<std::string> colunas(TSQLiteConexao& c, const std::string& tabela) {
    std::vector<std::string> v;
    auto r = c.Consulta("select name from pragma_table_info(?) order by cid", {tabela});
    for (r->First(); !r->Eof(); r->Next()) v.push_back(r->Field(0).AsString());
    return v;
}

std::string versaoGravada(const char* coluna) {
    TSQLiteConexao c(Caminhos::TavriDat());
    return c.Consulta(std::string("select ") + coluna + " from cdsis000")->FieldByName(coluna).AsString();
}

bool migra(OperadorScript& op) {
    TAtualizaBanco a;
    return a.AtualizaDat() && a.AtualizaIte();
}

// The schema every installation must end with: a new installation migrated from scratch.
const Esquema& esquemaFinal() {
    static Esquema dat, ite;
    if (dat.empty()) {
        InstalacaoTeste inst(true);
        dat = esquema(Caminhos::TavriDat());
        ite = esquema(Caminhos::TavriIte());
        for (auto& [k, v] : ite) dat["ite:" + k] = v;
    }
    return dat;
}

Esquema esquemaAtual() {
    Esquema e = esquema(Caminhos::TavriDat());
    for (auto& [k, v] : esquema(Caminhos::TavriIte())) e["ite:" + k] = v;
    return e;
}

}  // namespace

TEST(Migracoes, NewInstallationEndsAtCurrentVersionsWithTheExpectedTables) {
    InstalacaoTeste inst(false);
    EXPECT_TRUE(migra(*inst.operador));
    EXPECT_EQ(versaoGravada("SisVrsDat"), kVersaoDatAtual);
    EXPECT_EQ(versaoGravada("SisVrsIte"), kVersaoIteAtual);
    TSQLiteConexao dat(Caminhos::TavriDat());
    EXPECT_EQ(colunas(dat, "cdcup000"), (std::vector<std::string>{"CupCai", "CupTrn"}));
    auto c00c = colunas(dat, "cdcup00c");
    // The last column: the reason a paid sale's fiscal document is still pending.
    EXPECT_EQ(c00c.back(), "PagPnd");
    EXPECT_EQ(c00c.size(), 30u);
    // The sale header's key replaces a row written again with the same key.
    dat.Executa(
        "insert into cdcup00c (PagFil,PagPdv,PagDHA,PagTrn,PagTot) values (1,1,'20261213100000',5,10)");
    dat.Executa(
        "insert into cdcup00c (PagFil,PagPdv,PagDHA,PagTrn,PagTot) values (1,1,'20261213100000',5,20)");
    EXPECT_EQ(dat.Consulta("select count(*) n, max(PagTot) t from cdcup00c")->FieldByName("t").AsFloat(),
              20.0);
    // cdcup00xc keeps its odd text default of CupSes.
    EXPECT_EQ(dat.Consulta("select dflt_value from pragma_table_info('cdcup00xc') where name='CupSes'")
                  ->Field(0)
                  .AsString(),
              "\"N\"");

    TSQLiteConexao ite(Caminhos::TavriIte());
    ite.Executa("insert into cdite000 (IteCod) values (789)");
    auto r = ite.Consulta("select IteUnd,IteTip,IteSit,IteOri,IteGrp,IteImpFed from cdite000");
    EXPECT_EQ(r->FieldByName("IteUnd").AsString(), "UN");
    EXPECT_EQ(r->FieldByName("IteTip").AsString(), "N");
    EXPECT_EQ(r->FieldByName("IteSit").AsString(), "FF");
    EXPECT_EQ(r->FieldByName("IteOri").AsString(), "0");
    EXPECT_EQ(r->FieldByName("IteGrp").AsString(), " ");
    EXPECT_DOUBLE_EQ(r->FieldByName("IteImpFed").AsFloat(), 10.564);
    EXPECT_FALSE(ite.Consulta("select 1 from sqlite_master where name='indite02'")->IsEmpty());
}

struct Partida {
    const char* dat;
    const char* ite;
};

void PrintTo(const Partida& p, std::ostream* os) { *os << "dat '" << p.dat << "' ite '" << p.ite << "'"; }

class MigracaoDesde : public ::testing::TestWithParam<Partida> {};

TEST_P(MigracaoDesde, EndsWithTheSameSchemaAndKeepsRows) {
    const auto& alvo = esquemaFinal();
    InstalacaoTeste inst(false);
    const std::string vDat = GetParam().dat, vIte = GetParam().ite;
    LevaAteVersao(vDat, vIte);
    {
        TSQLiteConexao dat(Caminhos::TavriDat());
        dat.Executa("insert into cdrez000 (RezDat) values ('20260101')");
        dat.Executa("insert into cdcup00c (PagTrn,PagDHA,PagTot,PagPdv) values (7,'20260101080000',12.5,1)");
        dat.Executa("insert into cdusu000 (UsuCod,UsuNom,UsuNiv,UsuSen) values ('01','D''Ávila',3,'abc')");
        if (vDat < "01050533") dat.Executa("insert into cdcup000 (CupDsc) values ('ITEM ANTIGO')");
    }
    inst.operador->textos.clear();
    ASSERT_TRUE(migra(*inst.operador));
    EXPECT_EQ(esquemaAtual(), alvo);
    EXPECT_EQ(versaoGravada("SisVrsDat"), kVersaoDatAtual);
    EXPECT_EQ(versaoGravada("SisVrsIte"), kVersaoIteAtual);

    TSQLiteConexao dat(Caminhos::TavriDat());
    // The closing recorded before the flag existed counts as closed; a new one does not.
    dat.Executa("insert into cdrez000 (RezDat) values ('20261213')");
    auto rez = dat.Consulta("select RezDat,RezFec from cdrez000 order by RezDat");
    EXPECT_EQ(rez->FieldByName("RezFec").AsString(), vDat < "01050408" ? "S" : "N");
    rez->Next();
    EXPECT_EQ(rez->FieldByName("RezFec").AsString(), "N");
    auto cup = dat.Consulta("select PagTrn,PagTot,PagFil from cdcup00c");
    ASSERT_EQ(cup->RecordCount(), 1);
    EXPECT_EQ(cup->FieldByName("PagTrn").AsInteger(), 7);
    EXPECT_DOUBLE_EQ(cup->FieldByName("PagTot").AsFloat(), 12.5);
    EXPECT_EQ(cup->FieldByName("PagFil").AsInteger(), 1);
    EXPECT_EQ(dat.Consulta("select UsuNom from cdusu000")->Field(0).AsString(), "D'Ávila");
    EXPECT_TRUE(dat.Consulta("select * from cdcup000")->IsEmpty());

    // The texts: the opening one of each run, a line per step run, the closing one.
    const auto& t = inst.operador->textos;
    size_t passosDat = 0, passosIte = 0;
    for (const auto& p : MigracoesDat()) passosDat += vDat < p.versao;
    for (const auto& p : MigracoesIte()) passosIte += vIte < p.versao;
    ASSERT_EQ(t.size(), 4 + passosDat + passosIte);
    EXPECT_EQ(t.front(), "Aguarde, Atualizando Banco de Dados de Sistema...");
    EXPECT_EQ(t[1 + passosDat], "Aguarde, Carregando o Sistema...");
    EXPECT_EQ(t[2 + passosDat], "Aguarde, Atualizando Banco de Dados de Ítens...");
    EXPECT_EQ(t.back(), "Aguarde, Carregando o Sistema...");
    EXPECT_EQ(inst.operador->errosMostrados, 0);
}

INSTANTIATE_TEST_SUITE_P(Versoes, MigracaoDesde,
                         ::testing::Values(Partida{"", ""}, Partida{"01050406", ""},
                                           Partida{"01050512", "01050519"}, Partida{"01050524", "01050521"},
                                           Partida{"01050533", "01050523"}, Partida{"01050534", "01050523"},
                                           Partida{"01050535", "01050523"}),
                         [](const ::testing::TestParamInfo<Partida>& i) {
                             return std::string("dat_") + (*i.param.dat ? i.param.dat : "vazio") + "_ite_" +
                                    (*i.param.ite ? i.param.ite : "vazio");
                         });

TEST(Migracoes, CurrentDatabasesShowOnlyOpeningAndClosingTexts) {
    InstalacaoTeste inst(true);
    ASSERT_TRUE(migra(*inst.operador));
    EXPECT_EQ(inst.operador->textos,
              (std::vector<std::string>{
                  "Aguarde, Atualizando Banco de Dados de Sistema...", "Aguarde, Carregando o Sistema...",
                  "Aguarde, Atualizando Banco de Dados de Ítens...", "Aguarde, Carregando o Sistema..."}));
}

TEST(Migracoes, FailingStepLeavesNothingAppliedAndRunsWholeNextTime) {
    InstalacaoTeste inst(false);
    LevaAteVersao("01050523", "01050523");
    {
        TSQLiteConexao dat(Caminhos::TavriDat());
        // The second statement of 01050524 will find its column already there.
        dat.Executa("alter table cdcup00c add PagAcr DOUBLE(10, 2) DEFAULT 0");
    }
    inst.operador->textos.clear();
    inst.operador->escapeAposConsultas = 3;
    {
        TAtualizaBanco a;
        EXPECT_FALSE(a.AtualizaDat());
    }
    const auto& t = inst.operador->textos;
    EXPECT_NE(std::find(t.begin(), t.end(), "Erro Atualizando Banco de Dados de Sistema para 01050524"),
              t.end());
    EXPECT_EQ(t.back(), "Aguarde, Carregando o Sistema...");
    EXPECT_EQ(inst.operador->errosMostrados, 1);
    EXPECT_EQ(inst.operador->consultasEscape, 3);  // waited until Escape was down
    EXPECT_EQ(versaoGravada("SisVrsDat"), "01050523");
    {
        TSQLiteConexao dat(Caminhos::TavriDat());
        auto c = colunas(dat, "cdcup00c");
        EXPECT_EQ(std::count(c.begin(), c.end(), "PagFil"), 0) << "first statement of the failed step stayed";
        EXPECT_EQ(std::count(c.begin(), c.end(), "PagLim"), 0) << "later statement of the failed step stayed";
        auto p = colunas(dat, "cdpag000");
        EXPECT_EQ(std::count(p.begin(), p.end(), "PagFil"), 0);
        dat.Executa("alter table cdcup00c drop column PagAcr");
    }
    inst.operador->textos.clear();
    ASSERT_TRUE(migra(*inst.operador));
    EXPECT_EQ(versaoGravada("SisVrsDat"), kVersaoDatAtual);
}

TEST(Migracoes, RepeatedStepPassesOnDatabasesBelowIt) {
    for (const char* inicio : {"01050511", "01050512"}) {
        InstalacaoTeste inst(false);
        LevaAteVersao(inicio, "");
        EXPECT_TRUE(migra(*inst.operador)) << inicio;
        TSQLiteConexao dat(Caminhos::TavriDat());
        for (const char* t : {"cdcup00x", "cdcup00xc"}) {
            auto c = colunas(dat, t);
            EXPECT_EQ(std::count(c.begin(), c.end(), "CupTrf"), 1) << t;
        }
    }
}

TEST(Migracoes, ItemDatabaseAt01050521DropsTheItemTableTwice) {
    InstalacaoTeste inst(false);
    LevaAteVersao(kVersaoDatAtual, "01050521");
    {
        TSQLiteConexao ite(Caminhos::TavriIte());
        ite.Executa("insert into cdite000 (IteCod,IteDsc) values (1,'VELHO')");
    }
    inst.operador->textos.clear();
    ASSERT_TRUE(migra(*inst.operador));
    TSQLiteConexao ite(Caminhos::TavriIte());
    EXPECT_TRUE(ite.Consulta("select * from cdite000")->IsEmpty());
    EXPECT_EQ(colunas(ite, "cdite000").front(), "IteCod");
    const auto& t = inst.operador->textos;
    EXPECT_EQ(std::count(t.begin(), t.end(), "Aguarde, Atualizando Banco de Dados de Itens para 01050522"),
              1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Aguarde, Atualizando Banco de Dados de Itens para 01050523"),
              1);
}

TEST(Migracoes, ItemFailureTextsAndTheTransactionDatabaseFirst) {
    struct Caso {
        const char* inicio;
        const char* bloqueio;
        const char* texto;
    };
    const Caso casos[] = {
        {"01050522", "drop index indite02; create table x (a); create index indite02 on x(a);",
         "Erro Atualizando Banco de Dados de Itens para 01050523 <ESC>"},
        {"01050518", "alter table cdite000 add IteOri CHAR(1);",
         "Erro Atualizando Banco de Dados de Itens para 01050519"},
    };
    for (const auto& caso : casos) {
        InstalacaoTeste inst(false);
        LevaAteVersao("", caso.inicio);
        {
            TSQLiteConexao ite(Caminhos::TavriIte());
            ite.Executa(caso.bloqueio);
        }
        inst.operador->textos.clear();
        TAtualizaBanco a;
        EXPECT_TRUE(a.AtualizaDat());
        EXPECT_FALSE(a.AtualizaIte());
        const auto& t = inst.operador->textos;
        EXPECT_NE(std::find(t.begin(), t.end(), caso.texto), t.end()) << caso.texto;
        EXPECT_EQ(versaoGravada("SisVrsIte"), caso.inicio);
        EXPECT_EQ(versaoGravada("SisVrsDat"), kVersaoDatAtual);
    }
}

TEST(Migracoes, FailedTransactionStepStopsBeforeTheItemDatabase) {
    InstalacaoTeste inst(false);
    LevaAteVersao("01050533", "");
    {
        TSQLiteConexao dat(Caminhos::TavriDat());
        dat.Executa("alter table cdsis000 add SisCerTip CHAR(1)");
    }
    inst.operador->textos.clear();
    TAtualizaBanco a;
    ASSERT_FALSE(a.AtualizaDat());
    // The start-up ends here: the item run is never reached.
    for (const auto& t : inst.operador->textos) EXPECT_EQ(t.find("Ítens"), std::string::npos);
    EXPECT_EQ(versaoGravada("SisVrsIte"), "");
}

TEST(Splash, ErrorTextInAnyCaseWaitsForEscapeOthersNever) {
    struct Caso {
        const char* texto;
        bool espera;
    };
    for (auto c : {Caso{"erro qualquer", true}, Caso{"Falha: ERRO", true}, Caso{"Aguarde...", false},
                   Caso{"Terror", true}}) {
        auto op = std::make_shared<OperadorScript>();
        op->escapeAposConsultas = 4;
        DefineOperador(op);
        TAtualizaBanco::Fala(c.texto);
        EXPECT_EQ(op->errosMostrados, c.espera ? 1 : 0) << c.texto;
        EXPECT_EQ(op->consultasEscape, c.espera ? 4 : 0) << c.texto;
        EXPECT_EQ(op->textos, std::vector<std::string>{c.texto});
        DefineOperador(nullptr);
    }
}
