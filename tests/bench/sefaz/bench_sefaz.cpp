// Authorisation of one signed NFC-e at the stand-in (loopback, TLS 1.2, client certificate):
//   BM_AutorizaConexaoNova     a new client per note: certificate load, TCP, TLS handshake, call
//   BM_AutorizaConexaoReusada  one client, the connection kept between notes
//   BM_StatusReusado           the smallest call on a kept connection (the floor of the transport)
// Notes are signed beforehand (xmlsec1), outside the timing; each iteration sends a new number.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/nfe/ws/SefazWs.h"
#include "tests/support/sefaz/ServidorSefaz.h"

using namespace nfe::ws;
using namespace sefazteste;

namespace {

ServidorSefaz& Servidor() {
    static ServidorSefaz s;
    if (!s.Ativo()) s.Inicia();
    return s;
}

TSefazCfg Cfg() {
    TSefazCfg c;
    c.uf = "SP";
    c.ambiente = 2;
    c.certificado = Pki() + "/a1.p12";
    c.senha = kSenhaA1;
    c.caBundle = Pki() + "/ca.pem";
    for (auto sv : {TServicoSefaz::Autorizacao, TServicoSefaz::ConsultaProtocolo,
                    TServicoSefaz::StatusServico, TServicoSefaz::RecepcaoEvento})
        c.enderecos.Define("SP", 2, sv, Servidor().Url(NomeServico(sv)));
    return c;
}

// Signed notes numbered from `base`, made once.
const std::vector<std::string>& Notas(int base, int n) {
    static std::map<int, std::vector<std::string>> cache;
    auto& v = cache[base];
    if (v.empty())
        for (int i = 0; i < n; ++i) v.push_back(NotaAssinada(base + i));
    return v;
}

constexpr int kNotas = 200;

void BM_AutorizaConexaoNova(benchmark::State& st) {
    const auto& notas = Notas(100000, kNotas);
    const TSefazCfg cfg = Cfg();
    size_t i = 0;
    for (auto _ : st) {
        if (i == notas.size()) {
            st.PauseTiming();
            Servidor().Controle({{"reset", true}});
            i = 0;
            st.ResumeTiming();
        }
        TSefazWs ws(cfg);
        const auto r = ws.Autoriza(notas[i++], 1);
        if (!r.prot || !r.prot->Autorizado())
            st.SkipWithError(("não autorizada: " + r.erro + r.xMotivo).c_str());
    }
}
BENCHMARK(BM_AutorizaConexaoNova)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_AutorizaConexaoReusada(benchmark::State& st) {
    const auto& notas = Notas(200000, kNotas);
    TSefazWs ws(Cfg());
    if (!ws.StatusServico().EmOperacao()) st.SkipWithError("stand-in fora");
    size_t i = 0;
    for (auto _ : st) {
        if (i == notas.size()) {
            st.PauseTiming();
            Servidor().Controle({{"reset", true}});
            i = 0;
            st.ResumeTiming();
        }
        const auto r = ws.Autoriza(notas[i++], 1);
        if (!r.prot || !r.prot->Autorizado())
            st.SkipWithError(("não autorizada: " + r.erro + r.xMotivo).c_str());
    }
}
BENCHMARK(BM_AutorizaConexaoReusada)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_StatusReusado(benchmark::State& st) {
    TSefazWs ws(Cfg());
    for (auto _ : st)
        if (!ws.StatusServico().EmOperacao()) st.SkipWithError("stand-in fora");
}
BENCHMARK(BM_StatusReusado)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
