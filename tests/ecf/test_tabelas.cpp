/*
 * Checks the tables of the virtual fiscal printer. A new printer holds only its fixed entries.
 * Payment forms, tax rates, non-fiscal receipts and management reports take indexes in order and
 * refuse duplicates, and their totals show after a reload. The tests also cover the terminal
 * number and the drawer sensor, which is read through a count of readings and a polarity. The last
 * test checks the text file used when no output is set.
 */
#include <fstream>
#include <sstream>

#include "tests/ecf/EcfTeste.h"

TEST_F(EcfTeste, ImpressoraNovaTemSoAsEntradasFixas) {
    auto& e = Novo();
    const auto& formas = e.FormasPagamento();
    // The only fixed payment form is "01" DINHEIRO. No tax rate exists until one is programmed.
    ASSERT_EQ(formas.size(), 1u);
    EXPECT_EQ(formas[0].Indice, "01");
    EXPECT_EQ(formas[0].Descricao, "DINHEIRO");
    EXPECT_TRUE(e.Aliquotas().empty());
    EXPECT_FALSE(e.AchaICMSAliquota(18, 'T'));
    EXPECT_FALSE(e.AchaFPGDescricao("CHEQUE"));
    // SANGRIA is found without being programmed, but RECEBIMENTOS is not.
    EXPECT_TRUE(e.AchaCNFDescricao("SANGRIA"));
    EXPECT_FALSE(e.AchaCNFDescricao("RECEBIMENTOS"));
    ASSERT_EQ(e.RelatoriosGerenciais().size(), 1u);
    // 7 is the terminal number from the fixture's Config().
    EXPECT_EQ(e.NumECF(), 7);
}

TEST_F(EcfTeste, NumeroDoTerminalNaoDefinido) {
    auto cfg = Config();
    // The test's name calls this number not defined. It is kept as given until a technical
    // intervention sets 3, which also moves the CRO to 000002.
    cfg.NumECF = -9999;
    auto& e = Novo(cfg);
    EXPECT_EQ(e.NumECF(), -9999);
    e.IntervencaoTecnica(3, std::nullopt);
    EXPECT_EQ(e.NumECF(), 3);
    EXPECT_EQ(e.NumCRO(), "000002");
}

TEST_F(EcfTeste, ProgramacaoDeFormasAliquotasERelatorios) {
    auto& e = Novo();
    // Indexes follow on from the fixed "01", so the first programmed form gets "02".
    EXPECT_EQ(e.ProgramaFormaPagamento("CHEQUE", true, ""), "02");
    EXPECT_EQ(e.ProgramaFormaPagamento("CARTAO TEF", true, ""), "03");
    // Descriptions beyond what the printer keeps are cut, and still found by the long text.
    EXPECT_EQ(e.ProgramaFormaPagamento("CARTAO DE CREDITO PARCELADO", true, ""), "04");
    EXPECT_TRUE(e.AchaFPGDescricao("CARTAO DE CREDITO PARCELADO"));
    // The description lookup ignores case. That is why "Cheque" clashes with CHEQUE and is
    // refused.
    EXPECT_EQ(e.AchaFPGDescricao("cheque")->Indice, "02");
    EXPECT_THROW(e.ProgramaFormaPagamento("Cheque", true, ""), EcfErro);

    // Tax rates are numbered from "01". A repeated rate with the same type is refused, and so is a
    // zero rate.
    EXPECT_EQ(e.ProgramaAliquota(18, 'T', ""), "01");
    EXPECT_EQ(e.ProgramaAliquota(12, 'T', ""), "02");
    EXPECT_EQ(e.ProgramaAliquota(5, 'S', ""), "03");
    EXPECT_THROW(e.ProgramaAliquota(18, 'T', ""), EcfErro);
    EXPECT_THROW(e.ProgramaAliquota(0, 'T', ""), EcfErro);
    ASSERT_EQ(e.Aliquotas().size(), 3u);
    EXPECT_EQ(e.AchaICMSAliquota(12, 'T')->Indice, "02");
    EXPECT_FALSE(e.AchaICMSAliquota(5, 'T'));  // the 5% is ISSQN

    // The index of a non-fiscal receipt is given by the caller, and a second receipt on "05" is
    // refused.
    EXPECT_EQ(e.ProgramaComprovanteNaoFiscal("RECEBIMENTOS", "05"), "05");
    EXPECT_THROW(e.ProgramaComprovanteNaoFiscal("OUTRO", "05"), EcfErro);
    // The index is "02" because one management report exists from the start.
    EXPECT_EQ(e.ProgramaRelatorioGerencial("RECEBIMENTO", ""), "02");

    // The day's totals come with the lists once reloaded.
    e.AbreCupom("", "", "");
    // "T02" picks the 12% rate by its index and "12,00" picks it by value, with a decimal comma.
    // So its total is 10 + 5 = 15, and the payment on form "02" is found again by
    // AchaFPGIndice("2") without the leading zero.
    e.VendeItem("1", "A", "T02", 1, Currency(10), {}, "UN", "$", "D");   // by index: 12%
    e.VendeItem("2", "B", "12,00", 1, Currency(5), {}, "UN", "$", "D");  // by value
    e.SubtotalizaCupom({});
    e.EfetuaPagamento("02", Currency(15), "");
    e.FechaCupom("");
    e.CarregaAliquotas();
    e.CarregaFormasPagamento();
    EXPECT_EQ(e.AchaICMSAliquota(12, 'T')->Total, Currency(15));
    EXPECT_EQ(e.AchaFPGIndice("2")->Total, Currency(15));
}

TEST_F(EcfTeste, GavetaFechaDepoisDeNLeituras) {
    auto cfg = Config();
    // With 2, the drawer reads open for two readings after it is opened and closed on the third.
    cfg.GavetaFechaAposLeituras = 2;
    auto& e = Novo(cfg);
    EXPECT_FALSE(e.GavetaAberta());
    e.AbreGaveta();
    // Each opening sends one pulse, counted on the fixture's paper output.
    EXPECT_EQ(papel->pulsos, 1);
    EXPECT_TRUE(e.GavetaAberta());
    EXPECT_TRUE(e.GavetaAberta());
    EXPECT_FALSE(e.GavetaAberta());
}

TEST_F(EcfTeste, SinalDaGavetaInvertido) {
    auto cfg = Config();
    cfg.SensorGavetaInvertido = true;
    // With 0 readings, an opened drawer reads closed at once.
    cfg.GavetaFechaAposLeituras = 0;
    auto& e = Novo(cfg);
    // The configuration says the sensor is inverted, but the core reads it the normal way until
    // DefineSinalGavetaInvertido(true) is called.
    EXPECT_TRUE(e.GavetaAberta());  // read with the wrong polarity
    e.DefineSinalGavetaInvertido(true);
    EXPECT_FALSE(e.GavetaAberta());
    e.AbreGaveta();
    EXPECT_FALSE(e.GavetaAberta());  // closes at once
}

TEST_F(EcfTeste, SaidaEmArquivoTextoPorPadrao) {
    auto cfg = Config();
    // With no output set, printing goes to dat/ecf/impressao.txt, and the cut is written there as
    // the text "[CORTE PARCIAL]".
    cfg.Saida = nullptr;
    auto& e = Novo(cfg);
    e.ProgramaAliquota(18, 'T', "");
    VendaSimples(e, Currency(2));
    e.CortaPapel(true);
    std::ifstream in(pasta + "/dat/ecf/impressao.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_NE(ss.str().find("CUPOM FISCAL"), std::string::npos);
    EXPECT_NE(ss.str().find("[CORTE PARCIAL]"), std::string::npos);
}
