// The table of states and the legal time read through the time-zone database, whatever
// zone the machine itself is set to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

#include "common/Estados.h"
#include "common/HoraLegal.h"
#include "tests/support/ZonaDaMaquina.h"

namespace {

using std::chrono::system_clock;

// The instant of a UTC date-time.
system_clock::time_point Utc(int a, int m, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = a - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return system_clock::from_time_t(timegm(&t));
}

}  // namespace

TEST(Estados, VinteESeteLinhasComCodigoEZonaConhecida) {
    ASSERT_EQ(Estados().size(), 27u);
    std::set<std::string_view> siglas;
    std::set<int> codigos;
    for (const auto& e : Estados()) {
        siglas.insert(e.sigla);
        codigos.insert(e.cUF);
        EXPECT_TRUE(ZonaConhecida(e.zona)) << e.sigla << " " << e.zona;
        EXPECT_EQ(EstadoDaSigla(e.sigla), &e);
        EXPECT_EQ(EstadoDoCodigo(e.cUF), &e);
        EXPECT_EQ(CodigoUF(e.sigla), e.cUF);
    }
    EXPECT_EQ(siglas.size(), 27u);
    EXPECT_EQ(codigos.size(), 27u);
    EXPECT_EQ(CodigoUF("SP"), 35);
    EXPECT_EQ(CodigoUF("DF"), 53);
    EXPECT_EQ(CodigoUF("sp"), 0);
    EXPECT_EQ(CodigoUF("XX"), 0);
    EXPECT_EQ(EstadoDoCodigo(34), nullptr);
}

// The offset each state's legal time has today: AC -05:00; AM, MT, MS, RO, RR -04:00; the
// rest -03:00 (no daylight saving since 2019).
TEST(Estados, FusoDeCadaEstado) {
    const auto t = Utc(2026, 12, 14, 2, 30, 0);
    for (const auto& e : Estados()) {
        const std::string esperado =
            e.sigla == "AC" ? "-05:00"
            : e.sigla == "AM" || e.sigla == "MT" || e.sigla == "MS" || e.sigla == "RO" || e.sigla == "RR"
                ? "-04:00"
                : "-03:00";
        EXPECT_EQ(HoraLegal(t, e.zona).Fuso(), esperado) << e.sigla;
    }
}

struct CasoHora {
    const char* zona;
    const char* layout;
};
class HoraDaZona : public ::testing::TestWithParam<CasoHora> {};

// One instant (02:30 UTC on 14/12/2026) in the legal time of each kind of place, the day
// before in all of Brazil, and the same answer on machines set to UTC, to São Paulo and to
// Manaus.
TEST_P(HoraDaZona, MesmoInstanteEmQualquerFusoDaMaquina) {
    const auto t = Utc(2026, 12, 14, 2, 30, 15);
    for (const char* maquina : {"UTC", "America/Sao_Paulo", "America/Manaus"}) {
        ZonaDaMaquina z(maquina);
        const THoraLegal h = HoraLegal(t, GetParam().zona);
        EXPECT_EQ(h.Layout(), GetParam().layout) << maquina;
        const auto volta = InstanteDoLayout(h.Layout());
        ASSERT_TRUE(volta) << maquina;
        EXPECT_TRUE(*volta == t) << maquina;
    }
}
INSTANTIATE_TEST_SUITE_P(Tabela, HoraDaZona,
                         ::testing::Values(CasoHora{"America/Sao_Paulo", "2026-12-13T23:30:15-03:00"},
                                           CasoHora{"America/Manaus", "2026-12-13T22:30:15-04:00"},
                                           CasoHora{"America/Rio_Branco", "2026-12-13T21:30:15-05:00"},
                                           CasoHora{"America/Noronha", "2026-12-14T00:30:15-02:00"},
                                           CasoHora{"UTC", "2026-12-14T02:30:15+00:00"}));

// The zone data, not a table of offsets: São Paulo kept daylight saving until 2019.
TEST(HoraLegal, HorarioDeVeraoDaBaseDeFusos) {
    EXPECT_EQ(HoraLegal(Utc(2018, 12, 1, 12, 0, 0), "America/Sao_Paulo").Layout(),
              "2018-12-01T10:00:00-02:00");
    EXPECT_EQ(HoraLegal(Utc(2019, 12, 1, 12, 0, 0), "America/Sao_Paulo").Layout(),
              "2019-12-01T09:00:00-03:00");
}

TEST(HoraLegal, ZonaDoEmitente) {
    EXPECT_EQ(ZonaLegal("SP", ""), "America/Sao_Paulo");
    EXPECT_EQ(ZonaLegal("AC", ""), "America/Rio_Branco");
    EXPECT_EQ(ZonaLegal("PE", "America/Noronha"), "America/Noronha");
    EXPECT_EQ(ZonaLegal("", ""), "");
    EXPECT_FALSE(ZonaConhecida("America/Atlantida"));
    EXPECT_FALSE(ZonaConhecida(""));
    EXPECT_THROW(HoraLegal(system_clock::now(), "America/Atlantida"), std::runtime_error);
}

// Without a zone: the machine's own, with its offset.
TEST(HoraLegal, SemZonaEhADaMaquina) {
    const auto t = Utc(2026, 12, 14, 2, 30, 0);
    {
        ZonaDaMaquina z("UTC");
        EXPECT_EQ(HoraLegal(t, "").Layout(), "2026-12-14T02:30:00+00:00");
    }
    {
        ZonaDaMaquina z("America/Manaus");
        EXPECT_EQ(HoraLegal(t, "").Layout(), "2026-12-13T22:30:00-04:00");
    }
}

TEST(HoraLegal, LayoutInvalidoNaoTemInstante) {
    for (const char* s : {"", "2026-12-13T23:30:15", "2026-12-13 23:30:15-03:00", "2026-02-30T10:00:00-03:00",
                          "2026-12-13T24:00:00-03:00", "2026-12-13T10:00:00*03:00"})
        EXPECT_FALSE(InstanteDoLayout(s)) << s;
}
