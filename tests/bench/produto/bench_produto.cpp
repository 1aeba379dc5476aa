// busca of a registered unit item against the bare catalogue Buscar, on an item
// database of a million items. Both read the same rotating set of codes spread
// over the catalogue, so neither is served by one hot row.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "entities/tavri.controller.entity.Produtos.h"
#include "entities/tavri.controller.entity.factory.h"
#include "fiscal/produto/uProduto.h"
#include "store/SQLiteConexao.h"
#include "tests/support/Instalacao.h"

namespace {

constexpr long long kPrimeiroCodigo = 7890000000000LL;
long gItens = 1000000;
std::vector<std::string> gCodigos;

void MontaCatalogo() {
    TSQLiteConexao ite(Caminhos::TavriIte());
    ite.Executa("insert into cdicm000 (IcmCod,IcmDsc,IcmAlq,IcmBas,IcmImp) values (1,'TRIB 18',18,100,'18')");
    ite.Executa("begin");
    for (long i = 0; i < gItens; ++i)
        ite.Executa("insert into cdite000 (IteCod,IteInt,IteDsc,IteTip,IteVnd,IteImp) values (?,?,?,'N',?,1)",
                    {kPrimeiroCodigo + i, i, "PRODUTO " + std::to_string(i), 1.99 + double(i % 100)});
    ite.Executa("commit");
    // 1024 codes spread evenly over the catalogue.
    for (long k = 0; k < 1024; ++k) gCodigos.push_back(std::to_string(kPrimeiroCodigo + (k * 7919) % gItens));
}

void BM_Busca(benchmark::State& state) {
    TProduto p;
    p.Setecf_model("SAT");
    size_t k = 0;
    for (auto _ : state) {
        p.limpa();
        p.cod = gCodigos[k++ & 1023];
        int r = p.busca();
        if (r != 0) state.SkipWithError("busca did not find the item");
        benchmark::DoNotOptimize(p.tot);
    }
}
BENCHMARK(BM_Busca)->Unit(benchmark::kMicrosecond);

void BM_BuscarEntidade(benchmark::State& state) {
    auto c = TControllerEntityFactory::New()->Produtos();
    size_t k = 0;
    for (auto _ : state) {
        c->Parametros().Cba(std::stoll(gCodigos[k++ & 1023])).EndParametros().Buscar();
        if (!c->ProdutoAchado()) state.SkipWithError("Buscar did not find the item");
        Currency v;
        c->Getters().getVnd(v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_BuscarEntidade)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (const char* n = std::getenv("ZORBAL_BENCH_ITENS")) gItens = std::atol(n);
    InstalacaoTeste inst(true);
    MontaCatalogo();
    std::printf("catalogue: %ld items\n", gItens);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
