// Identification through the user entity: the same rule as the data module's.
#include <gtest/gtest.h>

#include "common/Funcoes.h"
#include "entities/tavri.controller.entity.Usuarios.h"
#include "entities/tavri.controller.entity.factory.h"
#include "tests/support/Instalacao.h"

// Three users are saved. MARIA ("01") and ANA ("02") share the password "4321", and D'AVILA's
// password has a quote, percent sign, underscore and semicolon.
TEST(UsuariosEntidade, ValidarSenhaFillsTheFirstMatchingUser) {
    InstalacaoTeste inst;
    auto u = TControllerEntityFactory::New()->Usuarios();
    u->BeginTransaction();
    u->ZeraArquivo();
    u->Parametros()
        .codigo("01")
        .usuario("MARIA")
        .nivel(2)
        .senha(SenhaCifrada("4321"))
        .EndParametros()
        .Salvar();
    u->Parametros().codigo("02").usuario("ANA").nivel(9).senha(SenhaCifrada("4321")).EndParametros().Salvar();
    u->Parametros()
        .codigo("03")
        .usuario("D'AVILA")
        .nivel(5)
        .senha(SenhaCifrada("x'%_;yz"))
        .EndParametros()
        .Salvar();
    u->Commit();

    // A fresh entity reads the users, so its code, name and level come only from ValidarSenha.
    // With "4321", the first match in code order is "01".
    auto v = TControllerEntityFactory::New()->Usuarios();
    std::string cod, nom;
    int niv = 0;
    ASSERT_TRUE(v->ValidarSenha("4321"));
    v->GetCodigo(cod).GetUsuario(nom).GetNivel(niv);
    EXPECT_EQ(cod, "01");
    EXPECT_EQ(nom, "MARIA");
    EXPECT_EQ(niv, 2);
    ASSERT_TRUE(v->ValidarSenha("x'%_;yzEXTRA"));  // the first six count
    v->GetCodigo(cod);
    EXPECT_EQ(cod, "03");
    // A text with SQL syntax is only compared as a password. It matches no one, so the call
    // returns false.
    EXPECT_FALSE(v->ValidarSenha("' or 1=1 --"));
    v->GetCodigo(cod);
    EXPECT_EQ(cod, "03");  // a failed attempt leaves the record alone
}
