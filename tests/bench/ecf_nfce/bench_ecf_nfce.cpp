// Times, on this machine, with the SEFAZ stand-in on loopback (it validates every note
// against the schemas and checks its signature):
//   - a sale's NFC-e from the operator's last key to the DANFE on the printer: the first of
//     the run (certificate load and TLS handshake included) and the median of the next ones
//     (the connection kept);
//   - the main screen's timer tick that starts a transfer while SEFAZ answers slowly, and
//     the ticks that look at it while it waits (what the screen is held for).
// Prints the figures; fails only when a sale does not come out authorised.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/envio_nfce/EcfNfceSefaz.h"

namespace nfce_teste {
namespace {

using Relogio = std::chrono::steady_clock;
double Ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

TEST_F(EcfNfceSefaz, TempoDaVendaANotaImpressa) {
    constexpr int kVendas = 21;
    std::vector<int> trns;
    for (int i = 0; i < kVendas; ++i) trns.push_back(Grava(Simples()));
    std::vector<double> tempos;
    for (int trn : trns) {
        const auto t0 = Relogio::now();
        ASSERT_EQ(nfce->Emite(trn), 0);
        tempos.push_back(Ms(Relogio::now() - t0));
    }
    const double primeira = tempos.front();
    tempos.erase(tempos.begin());
    std::printf(
        "NFC-e da venda ao DANFE: primeira %.1f ms (TLS novo), mediana das %d seguintes %.1f ms, pior %.1f "
        "ms\n",
        primeira, int(tempos.size()), Mediana(tempos), *std::max_element(tempos.begin(), tempos.end()));
}

TEST_F(EcfNfceSefaz, TelaDuranteTransferenciaLenta) {
    srv.Falha("fora");
    for (int i = 0; i < 2; ++i) ASSERT_EQ(nfce->Emite(Grava(Simples())), -6);
    srv.Limpa("fora");
    srv.Falha("lento", "1500");
    nfce->SetDHC(nfce::SemContingencia());
    const auto t0 = Relogio::now();
    ASSERT_EQ(nfce->TransfContingencia(), -1);
    const double inicio = Ms(Relogio::now() - t0);
    std::vector<double> olhadas;
    int r = -1;
    while (r == -1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto t = Relogio::now();
        r = nfce->TransfContingencia();
        olhadas.push_back(Ms(Relogio::now() - t));
    }
    EXPECT_EQ(r, 2);
    std::printf(
        "Transferência com a SEFAZ lenta (1,5 s por chamada): tique que a inicia %.3f ms; %d tiques durante "
        "a "
        "espera, pior %.3f ms; a transferência levou %.0f ms\n",
        inicio, int(olhadas.size()), *std::max_element(olhadas.begin(), olhadas.end()),
        Ms(Relogio::now() - t0));
}

}  // namespace
}  // namespace nfce_teste
