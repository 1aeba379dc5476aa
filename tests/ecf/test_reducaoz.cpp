/*
 * Tests the end of the fiscal day. A Redução Z records the day's totals and counters in the fiscal
 * memory, empties the day's movement and blocks the printer until midnight. Movement left from the
 * previous day puts the printer in RequerZ. Leitura X prints the totals without clearing them.
 * Fiscal memory readings select by date or by CRZ, go either to a file or to paper, and are still
 * allowed on a blocked day. Summer time may change only when there is no movement. The fixture
 * clock, relogio->agora, is moved by hand to cross days.
 */
#include <fstream>
#include <sstream>

#include "tests/ecf/EcfTeste.h"

TEST_F(EcfTeste, ReducaoZFechaODiaEBloqueiaAteAMeiaNoite) {
    auto& e = Programado();
    VendaSimples(e, Currency(10));
    VendaSimples(e, Currency(15));
    relogio->agora = Quando(2020, 3, 5, 22, 30);
    e.ReducaoZ(std::nullopt);
    EXPECT_TRUE(papel->Tem("REDUÇÃO Z"));
    EXPECT_TRUE(papel->Tem("MOVIMENTO DO DIA:"));
    EXPECT_TRUE(papel->Tem("05/03/2020"));
    const auto& mf = e.Memoria();
    ASSERT_EQ(mf.Reducoes.size(), 1u);
    const auto& rz = mf.Reducoes[0];
    EXPECT_EQ(rz.CRZ, 1);
    EXPECT_EQ(rz.DataMovimento, "20200305");
    EXPECT_EQ(rz.VendaBruta, Currency(25));
    EXPECT_EQ(rz.Parciais.at("01T1800"), Currency(25));
    EXPECT_EQ(rz.Formas.at("01"), Currency(25));
    EXPECT_EQ(rz.GTInicial, Currency());
    EXPECT_EQ(rz.GTFinal, Currency(25));
    EXPECT_EQ(rz.COOInicial, 1);
    // Sales took COO 1 and 2 and the Redução Z itself took 3, so the reduction covers COO 1
    // through 3.
    EXPECT_EQ(rz.COO, 3);
    EXPECT_EQ(e.NumCRZ(), "000001");
    EXPECT_TRUE(mf.Movimento.Vazio());

    EXPECT_EQ(e.Estado(), EstadoECF::Bloqueada);
    EXPECT_THROW(e.AbreCupom("", "", ""), EcfErro);
    // One second before midnight the day is still closed; from 00:00:01 on 6 March the printer is
    // free and the grand total keeps growing, 25 + 5 = 30.
    relogio->agora = Quando(2020, 3, 5, 23, 59, 59);
    EXPECT_EQ(e.Estado(), EstadoECF::Bloqueada);
    // Readings of the fiscal memory are still allowed.
    EXPECT_NO_THROW(e.LeituraMemoriaFiscal("20200301", "20200331", true));

    relogio->agora = Quando(2020, 3, 6, 0, 0, 1);
    EXPECT_EQ(e.Estado(), EstadoECF::Livre);
    VendaSimples(e, Currency(5));
    EXPECT_EQ(e.DataMovimento(), "20200306");
    EXPECT_EQ(e.GrandeTotal(), Currency(30));
}

TEST_F(EcfTeste, MovimentoDeOntemExigeReducaoZQueNaoBloqueiaHoje) {
    auto& e = Programado();
    VendaSimples(e, Currency(10));
    relogio->agora = Quando(2020, 3, 6, 8, 0);
    EXPECT_EQ(e.Estado(), EstadoECF::RequerZ);
    // The reduction is dated by the movement it closes (5 March), not by the clock, so today is
    // not blocked.
    e.ReducaoZ(Quando(2020, 3, 6, 8, 0));
    EXPECT_EQ(e.Memoria().Reducoes.back().DataMovimento, "20200305");
    EXPECT_EQ(e.Estado(), EstadoECF::Livre);  // today is a new day, not closed
    VendaSimples(e, Currency(10));
}

TEST_F(EcfTeste, ReducaoZSemMovimento) {
    auto& e = Programado();
    e.ReducaoZ(std::nullopt);
    const auto& rz = e.Memoria().Reducoes.back();
    EXPECT_EQ(rz.VendaBruta, Currency());
    // With no sales, the date is that of the fixture clock's starting day.
    EXPECT_EQ(rz.DataMovimento, "20200305");
    EXPECT_EQ(e.Estado(), EstadoECF::Bloqueada);
}

TEST_F(EcfTeste, LeituraXNaoZeraOsTotais) {
    auto& e = Programado();
    VendaSimples(e, Currency(12));
    papel->Limpa();
    e.LeituraX();
    EXPECT_TRUE(papel->Tem("LEITURA X"));
    EXPECT_TRUE(papel->Tem("VENDA BRUTA DIÁRIA:"));
    EXPECT_TRUE(papel->Tem("12,00"));
    EXPECT_EQ(e.VendaBruta(), Currency(12));
    EXPECT_EQ(e.Estado(), EstadoECF::Livre);
}

TEST_F(EcfTeste, LeituraDaMemoriaFiscalPorDataEPorCRZEmArquivo) {
    auto& e = Programado();
    int dia = 5;
    for (int valor : {10, 20, 30}) {
        relogio->agora = Quando(2020, 3, dia, 10);
        VendaSimples(e, Currency(valor));
        relogio->agora = Quando(2020, 3, dia, 21);
        e.ReducaoZ(std::nullopt);
        ++dia;
    }
    auto le = [](const std::string& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    std::string arq = pasta + "/lmf.txt";
    // Dates select days 6 and 7 only, so net sales for the period are 20,00 + 30,00 = 50,00.
    e.LeituraMemoriaFiscalSerial("06/03/2020", "07/03/2020", arq, true);
    std::string t = le(arq);
    EXPECT_NE(t.find("LEITURA DA MEMÓRIA FISCAL"), std::string::npos);
    EXPECT_EQ(t.find("05/03/2020 CRZ"), std::string::npos);
    EXPECT_NE(t.find("06/03/2020 CRZ:000002"), std::string::npos);
    EXPECT_NE(t.find("07/03/2020 CRZ:000003"), std::string::npos);
    EXPECT_NE(t.find("50,00"), std::string::npos);  // the period's net sales

    // CRZ 1 to 1 covers only the first reduction; false asks for the complete form, which lists
    // each Redução Z.
    e.LeituraMemoriaFiscalSerial(1, 1, arq, false);
    t = le(arq);
    EXPECT_NE(t.find("COMPLETA"), std::string::npos);
    EXPECT_NE(t.find("REDUÇÃO Z CRZ:"), std::string::npos);
    EXPECT_NE(t.find("05/03/2020"), std::string::npos);
    EXPECT_EQ(t.find("06/03/2020"), std::string::npos);

    // Printed: takes a COO, even on a closed day.
    int coo = e.Memoria().COO;
    e.LeituraMemoriaFiscal(1, 3, true);
    EXPECT_EQ(e.Memoria().COO, coo + 1);
    EXPECT_EQ(e.Estado(), EstadoECF::Bloqueada);
}

TEST_F(EcfTeste, HorarioDeVeraoSoMudaEntreDias) {
    auto& e = Programado();
    EXPECT_FALSE(e.HorarioVerao());
    // Without an argument the call switches summer time on here. It is refused once the day has a
    // sale, and allowed again after the Redução Z even though the printer is then blocked.
    e.MudaHorarioVerao();
    EXPECT_TRUE(e.HorarioVerao());
    VendaSimples(e, Currency(1));
    EXPECT_THROW(e.MudaHorarioVerao(false), EcfErro);
    e.ReducaoZ(std::nullopt);
    e.MudaHorarioVerao(false);
    EXPECT_FALSE(e.HorarioVerao());
}
