// The system record through the data module, user identification by password
// and the sales-person query.
#include <gtest/gtest.h>

#include "common/Funcoes.h"
#include "store/tavri.controller.conexoes.factory.h"
#include "store/uDM.h"
#include "tests/support/Instalacao.h"

namespace {
class Sistema : public ::testing::Test {
  protected:
    InstalacaoTeste inst;
    TDM dm;
    // Another connection to the same file, as the sale-record entity has.
    TSQLiteConexao outra{Caminhos::TavriDat()};
};
}  // namespace

TEST_F(Sistema, InstalledRowReadsThroughQrSis) {
    EXPECT_EQ(dm.SisTamPap(), 48);
    EXPECT_EQ(dm.SisPag("DIN"), "Dinheiro");
    EXPECT_EQ(dm.SisPag("CRT"), "Cartao");
    EXPECT_EQ(dm.SisPag("BOL"), "");  // not offered
    EXPECT_EQ(dm.SisPag("XYZ"), "");  // not a kind
    EXPECT_EQ(dm.SisDHA(), "");
    EXPECT_FALSE(dm.SisVrsDat().empty());
}

TEST_F(Sistema, SessionFieldsMoveTogether) {
    dm.GravaSessao("20240307080000", "01", 0);
    EXPECT_EQ(dm.SisDHA(), "20240307080000");
    EXPECT_EQ(dm.SisUsu(), "01");
    EXPECT_EQ(dm.SisTrn(), 0);
    dm.GravaSessao("20240306070000", "02", 12);  // resuming another operator's session
    EXPECT_EQ(dm.SisTrn(), 12);
    EXPECT_EQ(dm.SisUsu(), "02");
    dm.LimpaSessao();
    EXPECT_EQ(dm.SisDHA(), "");
    EXPECT_EQ(dm.SisUsu(), "");
    EXPECT_EQ(dm.SisTrn(), 0);
}

TEST_F(Sistema, CounterAfterAnotherConnectionsSaleNeedsARefresh) {
    dm.GravaSessao("20240307080000", "01", 7);
    EXPECT_EQ(dm.SisTrn(), 7);
    outra.Executa("update cdsis000 set SisTrn=SisTrn+1");  // a sale opened elsewhere
    EXPECT_EQ(dm.SisTrn(), 7);                             // qrSis still holds the old row
    dm.AtualizaSis();
    EXPECT_EQ(dm.SisTrn(), 8);
    EXPECT_EQ(dm.ProxSisTrn(), 9);  // the withdrawal's number
    EXPECT_EQ(dm.SisTrn(), 9);
}

TEST_F(Sistema, ModeCheckDateAndDavAreWritten) {
    dm.GravaSisMod(5);
    dm.GravaSisChk("20240307");
    int dav = dm.SisDav();
    EXPECT_EQ(dm.ProxSisDav(), dav + 1);
    auto rs = outra.Consulta("select SisMod,SisChk,SisDav from cdsis000");
    EXPECT_EQ(rs->FieldByName("SisMod").AsInteger(), 5);
    EXPECT_EQ(rs->FieldByName("SisChk").AsString(), "20240307");
    EXPECT_EQ(rs->FieldByName("SisDav").AsInteger(), dav + 1);
    EXPECT_EQ(dm.SisMod(), 5);
}

namespace {
void usuario(TSQLiteConexao& c, const char* cod, const char* nom, int niv, const std::string& digitada) {
    c.Executa("insert into cdusu000 (UsuCod,UsuNom,UsuNiv,UsuSen) values (?,?,?,?)",
              {cod, nom, niv, SenhaCifrada(digitada)});
}
}  // namespace

TEST_F(Sistema, IdentificationByPassword) {
    usuario(outra, "01", "MARIA", 1, "123");
    usuario(outra, "02", "JOAO", 5, "segredo");  // stored as its first six: "segred"
    usuario(outra, "03", "ANA", 9, "123");       // same password as MARIA: the first row wins
    usuario(outra, "04", "D'AVILA", 3, "a'b%_;");
    struct Caso {
        const char* digitada;
        const char* cod;  // nullptr: not identified
    };
    const Caso casos[] = {
        {"123", "01"},    {"123   ", "01"}, {"segred", "02"}, {"segredo", "02"},        {"segredoX", "02"},
        {"a'b%_;", "04"}, {"12", nullptr},  {"", nullptr},    {"' or '1'='1", nullptr},
    };
    for (const auto& c : casos) {
        auto quem = dm.IdentificaUsuario(c.digitada);
        if (!c.cod) {
            EXPECT_FALSE(quem.has_value()) << c.digitada;
            continue;
        }
        ASSERT_TRUE(quem.has_value()) << c.digitada;
        EXPECT_EQ(quem->cod, c.cod) << c.digitada;
    }
    auto maria = dm.IdentificaUsuario("123");
    EXPECT_EQ(maria->nom, "MARIA");
    EXPECT_EQ(maria->niv, 1);
}

TEST_F(Sistema, SalesPeopleByName) {
    usuario(outra, "01", "MARIA", 1, "1");
    usuario(outra, "02", "ANA", 1, "2");
    usuario(outra, "03", "JOAO", 1, "3");
    dm.AbreVendedores();
    std::vector<std::string> nomes;
    for (dm.qrVen.First(); !dm.qrVen.Eof(); dm.qrVen.Next())
        nomes.push_back(dm.qrVen.FieldByName("UsuNom").AsString());
    EXPECT_EQ(nomes, (std::vector<std::string>{"ANA", "JOAO", "MARIA"}));
}
