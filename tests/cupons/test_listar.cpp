// Which transactions may be cancelled ("CNC") or reprinted ("RMP").
#include <gtest/gtest.h>

#include "tests/cupons/CuponsTeste.h"

namespace {

class ListaTeste : public CuponsTeste {
  protected:
    struct Cab {
        int trn;
        int cup = 0;
        std::string dev = "N";
        std::string sta = "";
        double tot = 10;
        std::string dht = "20240315100000";
        std::string dha = "";
    };
    void cabecalho(const Cab& c) {
        sql("insert into cdcup00c (PagTrn,PagCup,PagDev,PagSta,PagTot,PagDHT,PagDHA,PagPdv) values "
            "(?,?,?,?,?,?,?,3)",
            {c.trn, c.cup, c.dev, c.sta, c.tot, c.dht, c.dha.empty() ? kDHA : c.dha});
    }
    void xml(int trn, const std::string& dhi) {
        sql("insert into cdcup00x (CupPdv,CupDHA,CupTrn,CupDHI) values (3,?,?,?)", {kDHA, trn, dhi});
    }
    // Numbers listed, in the order listed; and the count must agree.
    std::string lista(const std::string& operacao, const std::string& dsp) {
        cup->Parametros().DHA(kDHA).Operacao(operacao).DspFiscal(dsp).EndParametros();
        auto rs = cup->Listar();
        std::string s;
        for (const auto& l : rs->Rows()) s += (s.empty() ? "" : ",") + l[0].AsString();
        EXPECT_EQ(cup->ContarTransacao(), rs->RecordCount()) << operacao << " " << dsp;
        return s;
    }
};

struct CasoJanela {
    const char* nome;
    int cup;
    const char* dhi;  // issue time in the XML row; nullptr: no XML row
    const char* dht;  // opening time of the header
    bool listado;
};

class JanelaCancelamento : public ListaTeste, public ::testing::WithParamInterface<CasoJanela> {};

// The clock says 10:40:00; a fiscal document may be cancelled for 30 whole minutes.
TEST_P(JanelaCancelamento, FiscalDocumentOnlyWithinThirtyMinutes) {
    const auto& c = GetParam();
    cabecalho({.trn = 5, .cup = c.cup, .dht = c.dht});
    if (c.dhi) xml(5, c.dhi);
    for (const char* dsp : {"SAT", "NFC"}) EXPECT_EQ(lista("CNC", dsp), c.listado ? "5" : "") << dsp;
    // Reprints are not limited in time.
    EXPECT_EQ(lista("RMP", "NFC"), "5");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, JanelaCancelamento,
    ::testing::Values(CasoJanela{"Emitido29MinAtras", 123, "20240315101100", "20240315100000", true},
                      CasoJanela{"Emitido30MinAtras", 123, "20240315101000", "20240315100900", false},
                      CasoJanela{"Emitido29Min59sAtras", 123, "20240315101001", "20240315100000", true},
                      CasoJanela{"SemXmlAberto29MinAtras", 123, nullptr, "20240315101100", true},
                      CasoJanela{"SemXmlAberto30MinAtras", 123, nullptr, "20240315101000", false},
                      CasoJanela{"SemDocumentoFiscal", 0, nullptr, "20240314080000", true}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ListaTeste, WindowFollowsTheInjectedClock) {
    cabecalho({.trn = 5, .cup = 123});
    xml(5, "20240315101100");
    EXPECT_EQ(lista("CNC", "NFC"), "5");
    relogio->t += std::chrono::minutes(1);
    EXPECT_EQ(lista("CNC", "NFC"), "");
}

TEST_F(ListaTeste, FiscalPrinterCancelsOnlyTheLastCouponOfTheSession) {
    cabecalho({.trn = 1, .cup = 10});
    cabecalho({.trn = 2, .cup = 12});
    cabecalho({.trn = 3, .cup = 0});
    cabecalho({.trn = 4, .cup = 11});
    // Another session's higher coupon does not count.
    cabecalho({.trn = 9, .cup = 50, .dha = "20240314080000"});
    EXPECT_EQ(lista("CNC", "ECF"), "3,2");
    // Only non-fiscal receipts are reprinted from a fiscal printer.
    EXPECT_EQ(lista("RMP", "ECF"), "3");
    EXPECT_EQ(lista("RMP", "SAT"), "4,3,2,1");
}

TEST_F(ListaTeste, OpenCancelledZeroAndUnsettledStatesAreInNeitherList) {
    cabecalho({.trn = 1, .dev = "N", .sta = ""});
    cabecalho({.trn = 2, .dev = "N", .sta = "O"});
    cabecalho({.trn = 3, .dev = "N", .sta = "F"});
    cabecalho({.trn = 4, .dev = "N", .sta = "C"});
    cabecalho({.trn = 5, .dev = "-", .sta = ""});
    cabecalho({.trn = 6, .dev = "S", .sta = ""});
    cabecalho({.trn = 7, .dev = "N", .sta = "H"});
    cabecalho({.trn = 8, .dev = "N", .sta = "", .tot = 0});
    for (const char* op : {"CNC", "RMP"})
        for (const char* dsp : {"SAT", "NFC", "ECF", ""})
            EXPECT_EQ(lista(op, dsp), "3,2,1") << op << " " << dsp;
}

TEST_F(ListaTeste, WithoutOperationFiltersByNumberTransferAndState) {
    cabecalho({.trn = 1, .dev = "N"});
    cabecalho({.trn = 2, .dev = "-"});
    cabecalho({.trn = 3, .dev = "S"});
    sql("update cdcup00c set PagTrf='S' where PagTrn=3");
    struct Caso {
        std::string encerrados, cancel, trf;
        int trn;
        std::string esperado;
    };
    for (const auto& c : {Caso{"", "", "", 0, "3,2,1"}, Caso{"S", "", "", 0, "3,1"},
                          Caso{"N", "", "", 0, "2"}, Caso{"", "S", "", 0, "3"}, Caso{"N", "S", "", 0, "2"},
                          Caso{"", "", "S", 0, "3"}, Caso{"", "", "", 1, "1"}}) {
        cup->Parametros().Encerrados(c.encerrados).Cancel(c.cancel).TRF(c.trf).TRN(c.trn).EndParametros();
        EXPECT_EQ(lista("", ""), c.esperado)
            << c.encerrados << "/" << c.cancel << "/" << c.trf << "/" << c.trn;
    }
}

TEST_F(ListaTeste, ListingCarriesTheOpeningTime) {
    cabecalho({.trn = 1, .dht = "20240315093005"});
    cup->Parametros().DHA(kDHA).Operacao("RMP").DspFiscal("SAT").EndParametros();
    auto rs = cup->Listar();
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->FieldByName("PagHor").AsString(), "09:30:05");
}

}  // namespace
