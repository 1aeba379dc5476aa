#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "entities/tavri.controller.entity.Usuarios.h"
#include "entities/tavri.controller.entity.factory.h"
#include "tests/support/Instalacao.h"

namespace {
void salva(iControllerEntityUsuarios& u, const char* cod, const char* nom, int niv, const char* sen) {
    u.Parametros().codigo(cod).usuario(nom).senha(sen).nivel(niv).EndParametros().Salvar();
}
}  // namespace

TEST(Usuarios, SavesTrimmedValuesIntactAndListsByName) {
    InstalacaoTeste inst;
    auto u = TControllerEntityFactory::New()->Usuarios();
    salva(*u, " 02 ", "  Zé D'Ávila ", 1, "a'b;%_");
    salva(*u, "01", "Ana", 5, "xyz");
    auto todos = TControllerEntityFactory::New()->Usuarios();  // nothing set: every user
    auto rs = todos->Listar();
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->FieldByName("UsuNom").AsString(), "Ana");
    rs->Next();
    EXPECT_EQ(rs->FieldByName("UsuNom").AsString(), "Zé D'Ávila");
    EXPECT_EQ(rs->FieldByName("UsuCod").AsString(), "02");
    EXPECT_EQ(rs->FieldByName("UsuSen").AsString(), "a'b;%_");

    // Conditions only for the values set; a quote in a value is just a character.
    auto f = TControllerEntityFactory::New()->Usuarios();
    f->Parametros().senha("a'b;%_");
    EXPECT_EQ(f->Listar()->RecordCount(), 1);
    f->Parametros().senha("%");
    EXPECT_EQ(f->Listar()->RecordCount(), 0);
}

TEST(Usuarios, GettersJsonAndPasswordDigest) {
    InstalacaoTeste inst;
    auto u = TControllerEntityFactory::New()->Usuarios();
    u->Parametros().codigo("07").usuario("Caixa").senha("abc").nivel(3);
    std::string cod, nome, senha;
    int nivel = 0;
    u->GetCodigo(cod).GetUsuario(nome).GetNivel(nivel).GetSenha(senha);
    EXPECT_EQ(cod, "07");
    EXPECT_EQ(nome, "Caixa");
    EXPECT_EQ(nivel, 3);
    EXPECT_EQ(senha, "900150983CD24FB0D6963F7D28E17F72");  // MD5("abc"), never the password itself
    auto j = nlohmann::ordered_json::parse(u->ToJSON());
    std::vector<std::string> chaves;
    for (auto& [k, v] : j.items()) chaves.push_back(k);
    EXPECT_EQ(chaves, (std::vector<std::string>{"UsuCod", "UsuCodNome", "UsuSen", "UsuNivel"}));
    EXPECT_TRUE(j["UsuNivel"].is_number());
}

TEST(Usuarios, UncommittedReplacementLeavesTheTableWholeForOthers) {
    InstalacaoTeste inst;
    salva(*TControllerEntityFactory::New()->Usuarios(), "01", "Ana", 5, "xyz");
    {
        auto carga = TControllerEntityFactory::New()->Usuarios();
        carga->BeginTransaction();
        carga->ZeraArquivo();
        salva(*carga, "09", "Novo", 1, "n");
        // Released without Commit.
    }
    auto rs = TControllerEntityFactory::New()->Usuarios()->Listar();
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->FieldByName("UsuNom").AsString(), "Ana");
}
