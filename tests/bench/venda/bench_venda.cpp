// One whole sale of 20 items on the non-fiscal receipt (POSPRINTER path, printing to a
// file): opening, the items rung up and stored, a discount, two tenders with their rows,
// the change, closing and concluding. The operator's dialogs are not part of it.
//
// The argument is the number of sales of earlier sessions already in the database (20
// lines and two payments each), as a terminal holds them until they are transferred.
#include <benchmark/benchmark.h>

#include <fstream>

#include "common/Paths.h"
#include "fiscal/uEcf.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/Instalacao.h"

namespace {

void escreve(const std::string& caminho, const std::string& texto) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << texto;
}

void BM_Venda20Itens(benchmark::State& state) {
    InstalacaoTeste inst(true);
    DefineOperador(std::make_shared<OperadorScript>());
    escreve(Caminhos::CabecDat(), "MERCADO ZORBAL\nCNPJ 12.345.678/0001-95\n-- assinatura --\n");
    escreve(Caminhos::ConfigIni(),
            "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\nLINFIMCUP=5\n"
            "[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\nESPACO ENTRE CUPONS=0\n");
    CriaDM();
    {
        TSQLiteConexao& db = *DM().dbPDV;
        db.Executa("begin transaction");
        for (int64_t v = 0; v < state.range(0); ++v) {
            const std::string dha = "2026010" + std::to_string(1 + v / 1000 % 9) + "080000";
            const int trn = int(v % 1000) + 1;
            db.Executa(
                "insert into cdcup00c (PagTrn,PagDHA,PagPdv,PagSub,PagTot,PagDev,PagTip) values "
                "(?,?,1,100,100,'N','V')",
                {trn, dha});
            for (int i = 1; i <= 20; ++i)
                db.Executa(
                    "insert into cdcup00d (CupPdv,CupDHA,CupTrn,CupSeq,CupCod,CupQtd,CupTot,CupVnd,CupDev) "
                    "values "
                    "(1,?,?,?,?,1,5,5,'N')",
                    {dha, trn, i, 7891000100000LL + i});
            for (int i = 1; i <= 2; ++i)
                db.Executa(
                    "insert into cdpag000 (PagTrn,PagSeq,PagDHA,PagEsp,PagVal,PagPdv) values "
                    "(?,?,?,'DIN',50,1)",
                    {trn, i, dha});
        }
        db.Executa("commit transaction");
        DM().GravaSessao("20260305080000", "001", 0);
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
        for (auto _ : state) {
            if (ecf.ImpCab(1, "N") != TResAbertura::Aberta) state.SkipWithError("ImpCab");
            for (int i = 0; i < 20; ++i) {
                TEcf::TLinhaVenda l;
                l.cod = std::to_string(7891000100000LL + i);
                l.cint = i + 1;
                l.dsc = "PRODUTO DE TESTE " + std::to_string(i + 1);
                l.qtd = 1 + i % 3;
                l.vnd = Currency::FromCents(199 + 37 * i);
                l.tot = (l.vnd * l.qtd).Trunc2();
                l.ImpFed = 10.5;
                l.ImpEst = 18;
                l.icm.sit = "18";
                ecf.DefineLinha(l);
                if (ecf.vender() == TResVenda::Recusada || ecf.SalvarItemNoCupom() != TResItem::Gravado)
                    state.SkipWithError("item");
            }
            ecf.SetDesconto(Currency::FromCents(150));
            if (ecf.IniciaPag(2) != TResIniciaPag::Iniciado) state.SkipWithError("IniciaPag");
            const Currency devido = ecf.TotCup() - ecf.TotPag();
            if (ecf.RegistraPagamento({"CHQ", (devido / 2).Trunc2()}, 2) != TResRegistraPag::Aceito ||
                ecf.RegistraPagamento({"DIN", devido}, 2) != TResRegistraPag::Aceito)
                state.SkipWithError("pagamento");
            if (ecf.JaPago(2) != TResJaPago::Pago) state.SkipWithError("JaPago");
            if (ecf.GravaPagamento({"TRC", ecf.UltTrc()}) != TResGravaPag::Gravado)
                state.SkipWithError("troco");
            if (ecf.FechaCupom(2) != TResFechamento::Fechado ||
                ecf.ConcluirVenda() != TResConclusao::Concluida)
                state.SkipWithError("fechamento");
        }
    }
    LiberaDM();
    DefineOperador(nullptr);
}
BENCHMARK(BM_Venda20Itens)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1000)->Arg(5000)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
