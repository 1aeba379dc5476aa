// One card payment by the payment rules, from the TEF tender's Enter to the voucher on
// the receipt and the card confirmed, with the payment-manager simulator answering at
// once: a sale of one item on the non-fiscal receipt (POSPRINTER path, to a file).
//
// Reported per sale: the whole time, the time spent waiting for the manager's files
// (status and answer of CRT and CNF, the simulator's own work and the polling), and the
// terminal's own time, the difference.
//   build/tests/bench/tef/bench_tef --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

#include "common/Paths.h"
#include "fiscal/uEcf.h"
#include "frontend/pagamento/core/uPagVndCore.h"
#include "frontend/pagamento/ecf/uEcfPag.h"
#include "platform/tef/TefArquivos.h"
#include "store/uDM.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/Instalacao.h"
#include "tests/tef/SimuladorTef.h"

namespace {

void escreve(const std::string& caminho, const std::string& texto) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << texto;
}

void BM_CartaoTef(benchmark::State& state) {
    InstalacaoTeste inst(true);
    DefineOperador(std::make_shared<OperadorScript>());
    SimuladorTef sim(Caminhos::Raiz() + "/gp");
    sim.Inicia();
    auto tef = std::make_shared<zorbal::tef::TTefArquivos>();
    TFabricaDispositivos fab;
    fab.Tef = [tef] { return tef; };
    DefineFabricaDispositivos(fab);
    escreve(Caminhos::CabecDat(), "MERCADO ZORBAL\nCNPJ 12.345.678/0001-95\n");
    escreve(
        Caminhos::ConfigIni(),
        "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\nLINFIMCUP=5\n"
        "[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\nESPACO ENTRE CUPONS=0\n[TEF]\nTIPO=TEFDIAL\nPASTA REQ=" +
            sim.Req() + "\nPASTA RESP=" + sim.Resp() + "\n");
    CriaDM();
    DM().GravaSessao("20260305080000", "001", 0);
    {
        TEcf ecf(DependenciasDoProcesso());
        if (ecf.IdEcf() != 0) {
            state.SkipWithError("IdEcf");
            LiberaDM();
            return;
        }
        ecf.SetDHA("20260305080000");
        ecf.SetTip("V");
        ecf.SetIdCod("001");
        ecf.SetIdOpe("MARIA");
        // The manager's first contact (ATV) is not part of a sale.
        (void)ecf.Tef()->Ativa();
        TEcfPag porta(ecf);
        IDialogosPag dlg;
        double total = 0, gerenciador = 0;
        int64_t n = 0;
        for (auto _ : state) {
            state.PauseTiming();
            TEcf::TLinhaVenda l;
            l.cod = "7891000100103";
            l.cint = 1;
            l.dsc = "ARROZ 5KG";
            l.qtd = 1;
            l.vnd = l.tot = Currency::FromCents(4230);
            l.icm.sit = "18";
            if (ecf.ImpCab(1, "N") != TResAbertura::Aberta) state.SkipWithError("ImpCab");
            ecf.DefineLinha(l);
            if (ecf.vender() != TResVenda::Registrada || ecf.SalvarItemNoCupom() != TResItem::Gravado)
                state.SkipWithError("item");
            TPagVndCore p(porta, dlg, DM());
            p.Ativa();
            p.Tecla(Tecla::F7);
            const double esperaAntes = tef->EsperaTotalMs();
            state.ResumeTiming();
            const auto t0 = std::chrono::steady_clock::now();
            p.Enter(Currency());
            const auto t1 = std::chrono::steady_clock::now();
            if (p.Estado().resultado != TPagVndEstado::OK) state.SkipWithError("venda não concluída");
            total += std::chrono::duration<double, std::milli>(t1 - t0).count();
            gerenciador += tef->EsperaTotalMs() - esperaAntes;
            ++n;
        }
        state.counters["total_ms"] = total / double(n);
        state.counters["gerenciador_ms"] = gerenciador / double(n);
        state.counters["terminal_ms"] = (total - gerenciador) / double(n);
    }
    DefineFabricaDispositivos({});
    LiberaDM();
}
BENCHMARK(BM_CartaoTef)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
