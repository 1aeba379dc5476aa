// The emission time of the NFC-e is the clock's instant written in the legal time of the
// emitter's place, whatever zone the machine itself was set to: a machine left on UTC, one
// on São Paulo's and one on Manaus' time write the same instant for the same emitter.
#include <cstdlib>
#include <ctime>

#include "common/Estados.h"
#include "common/HoraLegal.h"
#include "common/ports/ISistema.h"
#include "tests/nfce/NfceTeste.h"
#include "tests/support/ZonaDaMaquina.h"

namespace nfce_teste {
namespace {

using nfe_teste::Tag;
using std::chrono::system_clock;

class RelogioFixo : public ISistema {
  public:
    explicit RelogioFixo(system_clock::time_point t) : t_(t) {}
    system_clock::time_point Agora() const override { return t_; }

  private:
    system_clock::time_point t_;
};

struct CasoEmitente {
    const char* nome;
    const char* uf;
    const char* municipio;
    const char* ibge;
    const char* zonaConfig;  // [SISTEMA] FUSO HORARIO
    const char* dhEmi;       // the expected text
    const char* aamm;        // year and month of the key
};

class RelogioNfce : public NfceTeste, public ::testing::WithParamInterface<CasoEmitente> {};

// 02:30:15 UTC on 1 January 2027: still New Year's Eve in the legal time of every state,
// already the new year on Fernando de Noronha and on a machine set to UTC.
TEST_P(RelogioNfce, MesmoInstanteComAHoraLegalDoEmitente) {
    std::tm u{};
    u.tm_year = 127;
    u.tm_mon = 0;
    u.tm_mday = 1;
    u.tm_hour = 2;
    u.tm_min = 30;
    u.tm_sec = 15;
    const auto instante = system_clock::from_time_t(timegm(&u));
    const CasoEmitente& c = GetParam();
    std::string config = ConfigNfc();
    if (*c.zonaConfig)
        config.replace(config.find("PDV=3\n"), 6, std::string("PDV=3\nFUSO HORARIO=") + c.zonaConfig + "\n");
    for (const char* maquina : {"UTC", "America/Sao_Paulo", "America/Manaus"}) {
        SCOPED_TRACE(maquina);
        ZonaDaMaquina z(maquina);
        DM().dbPDV->Executa("update cdfil000 set FilUF=?, FilMun=?, FilMunIBG=?",
                            {c.uf, c.municipio, c.ibge});
        TDependenciasEcf deps = DependenciasDoProcesso();
        deps.sistema = std::make_shared<RelogioFixo>(instante);
        ASSERT_EQ(CriaNfce(config, std::move(deps)), 0);
        const int trn = Grava(Simples());
        const int r = nfce->Emite(trn);
        const std::string xml = Xml(trn);
        ASSERT_FALSE(xml.empty()) << r << (op->mensagens.empty() ? "" : op->mensagens.back().second);
        EXPECT_EQ(Tag(xml, "dhEmi"), c.dhEmi);
        const auto lido = InstanteDoLayout(Tag(xml, "dhEmi"));
        ASSERT_TRUE(lido);
        EXPECT_TRUE(*lido == instante);
        const std::string chave =
            Sql("select CupChv from cdcup00x where CupTrn=?", {trn})->Field(0).AsString();
        ASSERT_EQ(chave.size(), 44u);
        EXPECT_EQ(chave.substr(0, 2), std::to_string(CodigoUF(c.uf)));
        EXPECT_EQ(chave.substr(2, 4), c.aamm);
        // The document's stamp in the store is the same legal time.
        const std::string dh = c.dhEmi;
        EXPECT_EQ(Sql("select CupDHI from cdcup00x where CupTrn=?", {trn})->Field(0).AsString(),
                  dh.substr(0, 4) + dh.substr(5, 2) + dh.substr(8, 2) + dh.substr(11, 2) + dh.substr(14, 2) +
                      dh.substr(17, 2));
    }
}
INSTANTIATE_TEST_SUITE_P(
    Tabela, RelogioNfce,
    ::testing::Values(
        CasoEmitente{"SP", "SP", "SAO PAULO", "3550308", "", "2026-12-31T23:30:15-03:00", "2612"},
        CasoEmitente{"AM", "AM", "MANAUS", "1302603", "", "2026-12-31T22:30:15-04:00", "2612"},
        CasoEmitente{"AC", "AC", "RIO BRANCO", "1200401", "", "2026-12-31T21:30:15-05:00", "2612"},
        CasoEmitente{"Noronha", "PE", "FERNANDO DE NORONHA", "2605459", "America/Noronha",
                     "2027-01-01T00:30:15-02:00", "2701"}),
    [](const auto& i) { return std::string(i.param.nome); });

// A zone the database does not know is told and left for the state's.
TEST_F(NfceTeste, FusoDesconhecidoFicaODoEstado) {
    std::string config = ConfigNfc();
    config.replace(config.find("PDV=3\n"), 6, "PDV=3\nFUSO HORARIO=America/Atlantida\n");
    ASSERT_EQ(CriaNfce(config), 0);
    bool avisou = false;
    for (auto& [a, b] : op->mensagens) avisou = avisou || a.find("America/Atlantida") != std::string::npos;
    EXPECT_TRUE(avisou);
    EXPECT_EQ(nfce->AgoraLegal().Fuso(), "-03:00");
}

}  // namespace
}  // namespace nfce_teste
