// The end-to-end test at the unit: the test sale data the terminal composes, sent through
// the driver to the emulator; the test CF-e it answers follows the public layout, and data
// the unit refuses are answered with the refusal.
#include <gtest/gtest.h>

#include "tests/sat/SatTeste.h"

using namespace sat_teste;

namespace {

class FimAFim : public SatTeste, public ::testing::WithParamInterface<const char*> {};

TEST_P(FimAFim, CFeDeTesteNoLeiauteDoRegime) {
    Emitente(GetParam(), 2);
    ASSERT_EQ(Prepara(), 0);
    ISat& sat = *ecf->Sat();
    const auto r =
        sat.TesteFimAFim(ecf->SATGetcodigoDeAtivacao(), zorbal::sat::XmlVenda(ecf->ComporCFeTeste()));
    ASSERT_TRUE(r.Valida()) << r.Erro();
    ASSERT_EQ(r.Codigo(), 9000) << r.Texto();
    const auto xml = zorbal::sat::DecodificaBase64(r.Campo("arquivoCFeBase64"));
    ASSERT_TRUE(xml);
    EXPECT_EQ(ErrosDeEsquema(*xml), "") << *xml;
    EXPECT_EQ(Elemento(*xml, "nCFe"), r.Campo("numDocFiscal"));
    EXPECT_EQ(Elemento(*xml, "vCFe"), "1.00");
    EXPECT_NE(xml->find("Id=\"" + r.Campo("chaveConsulta") + "\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Regimes, FimAFim, ::testing::Values("1", "3"));

TEST_F(FimAFim, DadosRecusadosVoltamComARecusa) {
    ASSERT_EQ(Prepara(), 0);
    const auto r = ecf->Sat()->TesteFimAFim(ecf->SATGetcodigoDeAtivacao(), "<CFe/>");
    ASSERT_TRUE(r.Valida()) << r.Erro();
    EXPECT_EQ(r.Codigo(), 9099);
    EXPECT_FALSE(r.Mensagem().empty());
}

}  // namespace
