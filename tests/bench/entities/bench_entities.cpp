// Catalogue entities against bare SQLite on the same file:
//  (a) Buscar of one item by code vs the same prepared point query;
//  (b) Salvar of the whole catalogue in one transaction vs a bare prepared insert;
//  (c) the starts-with listing ("AR") on the description index vs the old
//      case-insensitive LIKE, which scans the table.
// The catalogue size is ZORBAL_BENCH_ITENS (default 1,000,000). The query plans
// are printed before the timings.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "entities/tavri.controller.entity.Icms.h"
#include "entities/tavri.controller.entity.Produtos.h"
#include "entities/tavri.controller.entity.factory.h"
#include "tests/support/Instalacao.h"

namespace {

const char* const kPalavras[] = {
    "ARROZ",   "ARRUELA",  "ARAME",    "FEIJAO",   "ACUCAR",   "CAFE",    "LEITE", "OLEO",
    "SABAO",   "BISCOITO", "MACARRAO", "FARINHA",  "SAL",      "MOLHO",   "SUCO",  "REFRIG",
    "CERVEJA", "AGUA",     "PAPEL",    "DETERG",   "AMACIANT", "SHAMPOO", "CREME", "ESCOVA",
    "PILHA",   "LAMPADA",  "PREGO",    "PARAFUSO", "TINTA",    "PINCEL",  "LIXA",  "COLA",
    "FITA",    "CADERNO",  "CANETA",   "LAPIS",    "BORRACHA"};
const char* const kMarcas[] = {"TIO JOAO", "CAMIL",   "PRATO FINO", "UNIAO",    "PILAO",  "ITALAC",
                               "SOYA",     "YPE",     "OMO",        "TRAKINAS", "RENATA", "DONA BENTA",
                               "CISNE",    "QUERO",   "DEL VALLE",  "GUARANA",  "SKOL",   "CRYSTAL",
                               "NEVE",     "LIMPOL",  "COMFORT",    "SEDA",     "NIVEA",  "ORAL",
                               "DURACELL", "PHILIPS", "GERDAU",     "CISER",    "SUVINIL"};

int64_t codigoDe(int i) { return 7890000000000LL + (int64_t(i) * 104729LL) % 1000003LL; }
std::string descricaoDe(int i) {
    return std::string(kPalavras[i % 37]) + " " + kMarcas[(i / 37) % 29] + " " + std::to_string(i % 977) +
           "G";
}

struct Estado {
    InstalacaoTeste inst;
    int itens = 1000000;
    bool carregado = false;
    Estado() {
        if (const char* n = std::getenv("ZORBAL_BENCH_ITENS")) itens = std::atoi(n);
        auto icms = TControllerEntityFactory::New()->Icms();
        for (int c = 1; c <= 5; ++c)
            icms->Parametros()
                .Codigo(c)
                .Desc("ICMS " + std::to_string(c))
                .Base(100)
                .Aliq(c * 4)
                .Imp("18")
                .EndParametros()
                .Salvar();
    }
};
Estado& estado() {
    static Estado e;
    return e;
}

void carregaPelaEntidade(int n) {
    auto p = TControllerEntityFactory::New()->Produtos();
    p->BeginTransaction();
    p->ZeraArquivo();
    for (int i = 0; i < n; ++i) {
        p->Parametros()
            .Cba(codigoDe(i))
            .CodInt(i)
            .Dsc(descricaoDe(i))
            .Und("UN")
            .Tip("N")
            .Grp("A")
            .Vnd(0)
            .VndOri(1 + (i % 5000) / 100.0)
            .VnP(0)
            .VnPOri(1 + (i % 5000) / 100.0)
            .Cst(0)
            .DscMax(0)
            .IcmCod(1 + i % 5)
            .IcmImp("18")
            .Ori("0")
            .Ncm("10063021")
            .Cest("")
            .PisCod(1)
            .PisAlq(0.65)
            .CofCod(1)
            .CofAlq(3)
            .ImpFed(10.5)
            .ImpEst(18)
            .ImpMun(0)
            .Emb(1)
            .Bai(1)
            .EndParametros()
            .Salvar();
    }
    p->Commit();
}

struct Db {
    sqlite3* db = nullptr;
    Db() {
        sqlite3_open_v2(Caminhos::TavriIte().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, 10000);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    }
    ~Db() { sqlite3_close_v2(db); }
};

void carregaBare(int n) {
    Db d;
    sqlite3_exec(d.db, "begin transaction; delete from cdite000;", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        d.db,
        "replace into cdite000 ( IteCod,IteInt,IteDsc,IteUnd,IteTip,IteGrp,IteCst,IteVnd,IteVnp,"
        "IteDscMax,IteSit,IteEmb,IteBai,IteImp,IteOri,IteNCM,ItePisCod,ItePisAlq,IteCofCod,IteCofAlq,"
        "IteImpFed,IteImpEst,IteImpMun,IteCest) values ( ?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        -1, &st, nullptr);
    for (int i = 0; i < n; ++i) {
        std::string dsc = descricaoDe(i);
        double vnd = 1 + (i % 5000) / 100.0;
        int k = 1;
        sqlite3_bind_int64(st, k++, codigoDe(i));
        sqlite3_bind_int(st, k++, i);
        sqlite3_bind_text(st, k++, dsc.data(), int(dsc.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, k++, "UN", 2, SQLITE_STATIC);
        sqlite3_bind_text(st, k++, "N", 1, SQLITE_STATIC);
        sqlite3_bind_text(st, k++, "A", 1, SQLITE_STATIC);
        sqlite3_bind_double(st, k++, vnd * 0.7);
        sqlite3_bind_double(st, k++, vnd);
        sqlite3_bind_double(st, k++, vnd);
        sqlite3_bind_double(st, k++, 0);
        sqlite3_bind_text(st, k++, "18", 2, SQLITE_STATIC);
        sqlite3_bind_int(st, k++, 1);
        sqlite3_bind_int(st, k++, 1);
        sqlite3_bind_int(st, k++, 1 + i % 5);
        sqlite3_bind_text(st, k++, "0", 1, SQLITE_STATIC);
        sqlite3_bind_text(st, k++, "10063021", 8, SQLITE_STATIC);
        sqlite3_bind_int(st, k++, 1);
        sqlite3_bind_double(st, k++, 0.65);
        sqlite3_bind_int(st, k++, 1);
        sqlite3_bind_double(st, k++, 3);
        sqlite3_bind_double(st, k++, 10.5);
        sqlite3_bind_double(st, k++, 18);
        sqlite3_bind_double(st, k++, 0);
        sqlite3_bind_text(st, k++, "", 0, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) std::abort();
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(d.db, "commit transaction;", nullptr, nullptr, nullptr);
}

void garanteCatalogo() {
    auto& e = estado();
    if (!e.carregado) {
        carregaPelaEntidade(e.itens);
        e.carregado = true;
    }
}

// (b) -----------------------------------------------------------------------------
void BM_SalvarEntidade(benchmark::State& s) {
    int n = estado().itens;
    for (auto _ : s) carregaPelaEntidade(n);
    estado().carregado = true;
    s.SetItemsProcessed(s.iterations() * n);
}
void BM_SalvarBare(benchmark::State& s) {
    int n = estado().itens;
    for (auto _ : s) carregaBare(n);
    s.SetItemsProcessed(s.iterations() * n);
}

// (a) -----------------------------------------------------------------------------
std::vector<int64_t> codigosSorteados() {
    std::mt19937 g(42);
    std::uniform_int_distribution<int> d(0, estado().itens - 1);
    std::vector<int64_t> v(4096);
    for (auto& c : v) c = codigoDe(d(g));
    return v;
}

void BM_BuscarEntidade(benchmark::State& s) {
    garanteCatalogo();
    auto p = TControllerEntityFactory::New()->Produtos();
    auto cods = codigosSorteados();
    size_t k = 0;
    for (auto _ : s) {
        bool achou = p->Parametros().Cba(cods[k++ & 4095]).EndParametros().Buscar().ProdutoAchado();
        if (!achou) std::abort();
        benchmark::DoNotOptimize(achou);
    }
}

void BM_BuscarBare(benchmark::State& s) {
    garanteCatalogo();
    Db d;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        d.db,
        "select "
        "p.IteCod,p.IteInt,p.IteDsc,p.IteUnd,p.IteTip,p.IteGrp,p.IteCst,p.IteVnd,p.IteVnp,p.IteImp,i.IcmDsc,"
        "i.IcmAlq,i.IcmBas,i.IcmImp,i.IcmIss,p.ItePisCod,p.ItePisAlq,p.IteCofCod,p.IteCofAlq,p.IteOri,p."
        "IteNCM,"
        "p.IteCest,p.IteEmb,p.IteDsd,p.IteBai,p.IteImpFed,p.IteImpEst,p.IteImpMun from cdite000 p,cdicm000 i "
        "where p.IteCod=?   and i.IcmCod=p.IteImp",
        -1, &st, nullptr);
    auto cods = codigosSorteados();
    size_t k = 0;
    for (auto _ : s) {
        sqlite3_bind_int64(st, 1, cods[k++ & 4095]);
        if (sqlite3_step(st) != SQLITE_ROW) std::abort();
        // Read every column as the entity does (texts copied out).
        std::string dsc(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        double soma = 0;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                soma += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))).size();
            else
                soma += sqlite3_column_double(st, c);
        }
        benchmark::DoNotOptimize(soma);
        benchmark::DoNotOptimize(dsc);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// (c) -----------------------------------------------------------------------------
// "AR" matches about 8% of the generated catalogue; "ARROZ TIO JOAO 1" a few rows.
void BM_ListarEntidade(benchmark::State& s, const char* prefixo) {
    garanteCatalogo();
    auto p = TControllerEntityFactory::New()->Produtos();
    int64_t linhas = 0;
    for (auto _ : s)
        linhas = p->Parametros().Dsc(prefixo).PorParte("").EndParametros().Listar()->RecordCount();
    s.counters["linhas"] = double(linhas);
}

const char* const kListaFaixa =
    "select IteCod,IteInt,IteDsc,IteVnd,IteVnp,IteUnd,IteDsd from cdite000 where IteDsc >= ? and IteDsc < ? "
    "order by IteDsc";
const char* const kListaLike =
    "select IteCod,IteInt,IteDsc,IteVnd,IteVnp,IteUnd,IteDsd from cdite000 where IteDsc like ? order by "
    "IteDsc";

void listarBare(benchmark::State& s, const char* prefixo, bool like) {
    garanteCatalogo();
    Db d;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(d.db, like ? kListaLike : kListaFaixa, -1, &st, nullptr);
    std::string de = prefixo, ate = LimiteDoPrefixo(prefixo), padrao = std::string(prefixo) + "%";
    int64_t linhas = 0;
    for (auto _ : s) {
        if (like) {
            sqlite3_bind_text(st, 1, padrao.c_str(), -1, SQLITE_STATIC);
        } else {
            sqlite3_bind_text(st, 1, de.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, ate.c_str(), -1, SQLITE_STATIC);
        }
        linhas = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++linhas;
            benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    s.counters["linhas"] = double(linhas);
}

void BM_ListarBareFaixa(benchmark::State& s, const char* prefixo) { listarBare(s, prefixo, false); }
void BM_ListarLikeVarredura(benchmark::State& s, const char* prefixo) { listarBare(s, prefixo, true); }

void mostraPlano(const char* titulo, const char* sql) {
    Db d;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(d.db, (std::string("explain query plan ") + sql).c_str(), -1, &st, nullptr);
    if (sqlite3_bind_parameter_count(st) == 2) {
        sqlite3_bind_text(st, 1, "AR", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "AS", -1, SQLITE_STATIC);
    } else {
        sqlite3_bind_text(st, 1, "AR%", -1, SQLITE_STATIC);
    }
    std::printf("%s\n", titulo);
    while (sqlite3_step(st) == SQLITE_ROW)
        std::printf("  %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
}

}  // namespace

BENCHMARK(BM_SalvarEntidade)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SalvarBare)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BuscarEntidade)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_BuscarBare)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_ListarEntidade, AR, "AR")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_ListarBareFaixa, AR, "AR")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_ListarLikeVarredura, AR, "AR")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_ListarEntidade, estreito, "ARROZ TIO JOAO 1")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_ListarBareFaixa, estreito, "ARROZ TIO JOAO 1")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_ListarLikeVarredura, estreito, "ARROZ TIO JOAO 1")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    estado();
    std::printf("catalogue: %d items in %s\n", estado().itens, Caminhos::TavriIte().c_str());
    mostraPlano("plan, starts-with listing (Listar):", kListaFaixa);
    mostraPlano("plan, old LIKE listing ('AR%'):", kListaLike);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
