// Which NFC-e numbers are voided (fiscal/uEcf_inutiliza.h), from the sale records alone: a
// series from the first note the terminal stored to the last number drawn, numbers held by a
// sale not cancelled or by a signed note kept, ranges split by year and by what is stored.
#include "fiscal/uEcf_inutiliza.h"
#include "tests/nfce/NfceTeste.h"

namespace nfce_teste {
namespace {

class FaixasInutil : public NfceTeste {
  protected:
    // A sale header holding number `n` (dev "N" concluded, "S" cancelled, "-" open), with its
    // document when `xml` is given.
    void Venda(int n, const std::string& dev, const std::string& dht, const std::string& xml = {}) {
        const int trn = 1000 + n;
        DM().dbPDV->Executa(
            "insert into cdcup00c (PagFil,PagPdv,PagDHA,PagTrn,PagCup,PagDHT,PagTip,PagDev) values "
            "(1,3,?,?,?,?,'V',?)",
            {kDHA, trn, n, dht, dev});
        if (xml.empty()) return;
        char chave[64];
        std::snprintf(chave, sizeof chave, "3526121122233300018165003%09d1%08d0", n, n + 1);
        DM().dbPDV->Executa(
            "insert into cdcup00x (CupPdv,CupDHA,CupTrn,CupXML,CupChv,CupCup) values (3,?,?,?,?,?)",
            {kDHA, trn, xml, std::string(chave), n});
    }
    static constexpr const char* kAssinada = "<NFe><SignatureValue>QUJD</SignatureValue></NFe>";
    static constexpr const char* kSemAssinar = "<NFe><SignatureValue></SignatureValue></NFe>";
};

TEST_F(FaixasInutil, LacunasDaSerie) {
    DM().dbPDV->Executa("update cdsis000 set SisNFC=22");
    Venda(2, "S", "20261201100000");  // before the first note: not judged
    Venda(5, "N", "20261201100000", kAssinada);
    Venda(6, "S", "20261201100000");
    Venda(7, "S", "20261201100000", kSemAssinar);  // composed, never signed
    Venda(8, "S", "20261201100000", kAssinada);    // signed: may be at the authority
    Venda(9, "-", "20261201100000");               // open
    Venda(10, "N", "20261201100000");              // concluded, note pending
    Venda(12, "S", "20251231235900");              // last year's
    Venda(15, "N", "20261201100000", kAssinada);
    nfce::TInutilizacao voided;
    voided.faixa = {3, 2026, 16, 17};
    voided.sta = "I";
    nfce::GravaInutilizacao(*DM().dbPDV, voided, "<x/>", "20261201100000");
    nfce::TInutilizacao perdida;
    perdida.faixa = {3, 2026, 20, 21};
    perdida.sta = "P";
    nfce::GravaInutilizacao(*DM().dbPDV, perdida, "<x/>", "20261201100000");

    const auto f = nfce::FaixasAInutilizar(*DM().dbPDV, 3, 2026);
    struct Esperada {
        int ano, ini, fin;
        bool reenvio;
    };
    const std::vector<Esperada> esperadas = {
        {2026, 20, 21, true},  // sent before, answer lost: again, as it was
        {2026, 6, 7, false},   {2026, 11, 11, false}, {2025, 12, 12, false},
        {2026, 13, 14, false}, {2026, 18, 19, false}, {2026, 22, 22, false},
    };
    ASSERT_EQ(f.size(), esperadas.size());
    for (size_t i = 0; i < f.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f[i].serie, 3);
        EXPECT_EQ(f[i].ano, esperadas[i].ano);
        EXPECT_EQ(f[i].ini, esperadas[i].ini);
        EXPECT_EQ(f[i].fin, esperadas[i].fin);
        EXPECT_EQ(f[i].reenvio, esperadas[i].reenvio);
    }
}

// No NFC-e stored yet: the terminal does not know where its series starts, so nothing is voided;
// a long gap goes in ranges of at most 2000 numbers (the manual's limit per request).
TEST_F(FaixasInutil, SemNotaNadaEFaixasDeAte2000) {
    DM().dbPDV->Executa("update cdsis000 set SisNFC=5000");
    EXPECT_TRUE(nfce::FaixasAInutilizar(*DM().dbPDV, 3, 2026).empty());
    Venda(1, "N", "20261201100000", kAssinada);
    const auto f = nfce::FaixasAInutilizar(*DM().dbPDV, 3, 2026);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].ini, 2);
    EXPECT_EQ(f[0].fin, 2001);
    EXPECT_EQ(f[1].ini, 2002);
    EXPECT_EQ(f[1].fin, 4001);
    EXPECT_EQ(f[2].ini, 4002);
    EXPECT_EQ(f[2].fin, 5000);
    // Another terminal's series is not this one's.
    EXPECT_TRUE(nfce::FaixasAInutilizar(*DM().dbPDV, 4, 2026).empty());
}

}  // namespace
}  // namespace nfce_teste
