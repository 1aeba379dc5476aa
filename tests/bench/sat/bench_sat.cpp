// MontarSAT of one 20-item sale against the SAT emulator, through ReImprime in mode 99
// (issued, not printed): the CF-e composed from the stored records, EnviarDadosVenda (the
// emulator checks, completes and signs it with RSA-SHA256), the answer read and the
// document stored. The unit's status was asked at start-up and serves the sales while it
// is fresh. Each iteration issues a new sale; the records of the next one are written
// outside the timing. "Time" is the whole sale; "CPU" is the terminal's own thread (the
// unit's work runs on the driver's thread, as a vendor library's call does).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/Paths.h"
#include "fiscal/uEcf.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/Instalacao.h"

namespace {

const std::string kDHA = "20260305080000";

void escreve(const std::string& caminho, const std::string& texto) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << texto;
}

void venda(int trn) {
    TSQLiteConexao& db = *DM().dbPDV;
    db.Executa("begin transaction");
    for (int i = 1; i <= 20; ++i)
        db.Executa(
            "insert into cdcup00d "
            "(CupPdv,CupDHA,CupTrn,CupSeq,CupCod,CupInt,CupTip,CupQtd,CupUnd,CupDsc,CupTot,CupVnd,"
            "CupOri,CupNCM,CupCFOP,CupIcmCST,CupPisCST,CupCofCST,CupImpFed,CupImpEst,CupImpMun,CupDev,CupTrf)"
            " values "
            "(1,?,?,?,'7891234567895',?,'N',2,'UN','PRODUTO DE "
            "TESTE',5.00,2.50,'0','10063021','5102','102','49','49',"
            "10.5,18,0,'N','N')",
            {kDHA, trn, i, 100 + i});
    db.Executa(
        "insert into cdcup00c "
        "(PagPdv,PagTrn,PagCup,PagDav,PagDHA,PagDHT,PagTip,PagTot,PagSta,PagTrf,PagDev,PagOpe) "
        "values (1,?,0,0,?,?,'V',100,'','N','N','001')",
        {trn, kDHA, kDHA});
    db.Executa(
        "insert into cdpag000 (PagPdv,PagTrn,PagSeq,PagDHA,PagDHT,PagEsp,PagVal,PagDev,PagTrf,PagCup) "
        "values (1,?,1,?,?,'DIN',100,'N','N',0)",
        {trn, kDHA, kDHA});
    db.Executa("commit transaction");
}

void BM_MontarSAT20Itens(benchmark::State& state) {
    InstalacaoTeste inst(true);
    setenv("SAT_EMULADOR_AGORA", "20260305143015", 1);
    TFabricaDispositivos fab;
    fab.Sat = SatBiblioteca;
    fab.PacoteSat = [](const std::string& marca) { return PacoteSatZrb(TPastas(Caminhos::Raiz()), marca); };
    DefineFabricaDispositivos(fab);
    std::filesystem::copy_file(std::string(ZORBAL_BINARY_DIR) + "/tools/sat-emulator/pack/PZRBSAT.pack",
                               Caminhos::Bin() + "PZRBSAT.pack",
                               std::filesystem::copy_options::overwrite_existing);
    escreve(Caminhos::CabecDat(), "MERCADO ZORBAL\n");
    escreve(Caminhos::ConfigIni(),
            "[ECF]\nMARCA=SAT\n[SAT]\nMARCA=EMULADOR\n[IMPSAT]\nTIPO=DIRETA\n"
            "[POSPRINTER]\nPORTA=FILE:tmp/extrato.prn\n");
    CriaDM();
    DM().GravaSessao(kDHA, "001", 0);
    DM().dbPDV->Executa(
        "insert into cdfil000 (FilCod,FilCGC,FilIns,FilCrt,FilAmb) values (1,'11111111111111',"
        "'111111111111','1',2)");
    auto ecf = std::make_unique<TEcf>(DependenciasDoProcesso());
    if (ecf->IdEcf() != 0) {
        state.SkipWithError("IdEcf");
        return;
    }
    ecf->SetDHA(kDHA);
    int trn = 0;
    venda(++trn);
    for (auto _ : state) {
        if (CodigoResultado(ecf->ReImprime(trn, 99, "S")) != 0) {
            state.SkipWithError("MontarSAT");
            break;
        }
        state.PauseTiming();
        venda(++trn);
        state.ResumeTiming();
    }
    ecf.reset();
    LiberaDM();
    DefineFabricaDispositivos({});
}
BENCHMARK(BM_MontarSAT20Itens)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
