// The data module's back-office entry points reach the stand-in once installed.
#include "CargaTeste.h"
#include "backoffice/uDMRetaguarda.h"
#include "common/Paths.h"
#include "common/ports/ISistema.h"

TEST_F(CargaTeste, DataModuleUsaARetaguarda) {
    Inicia({"--clock", "20240315103000"});
    InstalaRetaguardaDM(Sistema(), TPastas(Caminhos::Raiz()));
    std::string dh;
    EXPECT_EQ(DM().InitTerm(1, 7, dh), 0);
    EXPECT_EQ(dh, "20240315103000");
    DM().fil = 1;
    DM().ecf = 7;
    DM().DspFiscal = "SAT";
    double saldo = -1;
    EXPECT_EQ(DM().PegaSaldoCliente(1, saldo), 0);
    EXPECT_NEAR(saldo, -183.70, 1e-9);  // the account's sign: the customer owes
    auto e = srv_.Estado();
    EXPECT_EQ(e["logins"], e["logouts"]);
    srv_.Para();
    EXPECT_EQ(DM().PegaSaldoCliente(1, saldo), -1) << "no token without a server";
    DefineRetaguardaDM(nullptr);
}
