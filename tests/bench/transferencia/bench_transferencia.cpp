// The transfer program over N stored sales (10,000 by default): a fresh installation is
// filled with sales as the fiscal core stores them (header, three items, a payment, the
// change, a fiscal XML of about 3 KB), the back-office stand-in is started on loopback, and
// the real program runs until everything is sent, while a till writes a sale every 20 ms
// in one write transaction, as the fiscal core does. Printed: the run's time, the time per
// record, the part of it spent waiting for the back office, and for the till's writes
// before and during the transfer: how long each waited for the write lock, and how long
// the whole write took (with its own fsync).
//
//   bench_transferencia [--vendas N] [--lote N]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ServidorBO.h"
#include "store/SQLiteConexao.h"
#include "store/TTransacao.h"
#include "tests/support/Instalacao.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::string kDHA = "20260305080000";

// One sale as the fiscal core leaves it: concluded, flags "N".
void GravaVenda(TSQLiteConexao& db, int trn, const std::string& xml) {
    const std::string dht = "20260305" + std::to_string(100000 + trn % 100000).substr(0, 6);
    db.Executa(
        "insert into cdcup00c "
        "(PagTrn,PagCup,PagDav,PagCli,PagCpf,PagNom,PagEnd,PagDHA,PagDHT,PagPdv,PagOpe,PagTip,"
        "PagVen,PagDev,PagSub,PagDes,PagTot,PagTrf,PagSta) values "
        "(?,?,0,0,'','','',?,?,3,'007','V','','N',42.15,0,"
        "42.15,'N','O')",
        {trn, trn, kDHA, dht});
    for (int s = 1; s <= 3; ++s)
        db.Executa(
            "insert into cdcup00d "
            "(CupFil,CupPdv,CupDHA,CupTrn,CupSeq,CupCod,CupInt,CupTip,CupQtd,CupUnd,CupDsc,"
            "CupTot,CupCst,CupVnd,CupTrf) values (1,3,?,?,?,789100000001,1,'N',1,'UN','ARROZ TIPO 1 "
            "5KG',14.05,"
            "10,14.05,'N')",
            {kDHA, trn, s});
    db.Executa(
        "insert into cdpag000 (PagTrn,PagSeq,PagCup,PagDHA,PagDHT,PagEsp,PagVal,PagPdv,PagOpe,PagTot,PagTip,"
        "PagTrf) values (?,1,?,?,?,'DIN',50,3,'007',42.15,'V','N')",
        {trn, trn, kDHA, dht});
    db.Executa(
        "insert into cdpag000 (PagTrn,PagSeq,PagCup,PagDHA,PagDHT,PagEsp,PagVal,PagPdv,PagOpe,PagTot,PagTip,"
        "PagTrf) values (?,2,?,?,?,'TRC',7.85,3,'007',42.15,'V','N')",
        {trn, trn, kDHA, dht});
    db.Executa(
        "insert into cdcup00x (CupFil,CupPdv,CupDHA,CupTrn,CupCup,CupSer,CupXML,CupChv,CupSes,CupDHI) "
        "values (1,3,?,?,?,'',?,?,0,?)",
        {kDHA, trn, trn, xml,
         "3526031234567800019565001" + std::to_string(100000000 + trn).substr(0, 9) + "1000000010", dht});
}

struct Tempos {
    std::vector<double> ms;
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    double p(double q) const {
        if (ms.empty()) return 0;
        auto v = ms;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
    }
};

}  // namespace

int main(int argc, char** argv) {
    int vendas = 10000, lote = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--vendas") vendas = std::atoi(argv[i + 1]);
        if (a == "--lote") lote = std::atoi(argv[i + 1]);
    }
    InstalacaoTeste inst(true);
    PastaTemp dados;
    ServidorBO bo;
    bo.Inicia({"--movimento", dados.Caminho() + "/movimento.db"});
    ApontaRetaguarda(Caminhos::Raiz(), bo.Porta());

    const std::string xml = "<NFe>" + std::string(3000, 'x') + "</NFe>";
    {
        TSQLiteConexao db(Caminhos::TavriDat());
        TTransacao t(db);
        for (int trn = 1; trn <= vendas; ++trn) GravaVenda(db, trn, xml);
        t.Confirma();
    }
    const int registros = vendas * 7;

    // The till: a sale every 20 ms in one write transaction; timed apart, the wait for the
    // write lock ("begin immediate") and the whole write up to the commit (its own fsync).
    std::atomic<bool> fim{false}, transferindo{false};
    Tempos antes, durante, esperaAntes, esperaDurante;
    std::thread caixa([&] {
        TSQLiteConexao db(Caminhos::TavriDat());
        int trn = vendas + 1;
        while (!fim) {
            const auto t0 = Clock::now();
            double espera = 0;
            {
                TTransacao t(db);
                espera = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                GravaVenda(db, trn++, xml);
                t.Confirma();
            }
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            const bool durante_ = transferindo;
            (durante_ ? durante : antes).ms.push_back(ms);
            (durante_ ? esperaDurante : esperaAntes).ms.push_back(espera);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));

    transferindo = true;
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TAVRI_PDV_ROOT", Caminhos::Raiz().c_str(), 1);
        const std::string prog = std::string(ZORBAL_BINARY_DIR) + "/tools/tav-trf-pdv/TavTrfPDV";
        const std::string n = std::to_string(lote);
        if (lote > 0)
            execl(prog.c_str(), prog.c_str(), "--lote", n.c_str(), (char*)nullptr);
        else
            execl(prog.c_str(), prog.c_str(), (char*)nullptr);
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    fim = true;
    caixa.join();

    std::printf("vendas=%d registros=%d saida=%d\n", vendas, registros, WIFEXITED(st) ? WEXITSTATUS(st) : -1);
    std::printf("transferencia: %.1f s, %.3f ms por registro\n", s, 1000.0 * s / registros);
    // The back office's share: the link logs each call's time (log/servicos.log).
    double msBo = 0;
    {
        std::ifstream f(Caminhos::Log() + "servicos.log");
        for (std::string l; std::getline(f, l);) {
            const auto m = l.find(" ms=");
            if (l.find(" MovimentoPDV ") != std::string::npos && m != std::string::npos)
                msBo += std::atof(l.c_str() + m + 4);
        }
    }
    std::printf("  das quais esperando a retaguarda (chamadas MovimentoPDV): %.1f s\n", msBo / 1000);
    // The program's own word on how long it held the till's write lock (its log line).
    {
        std::ifstream f(Caminhos::Log() + "TavTrfPDV.log");
        std::string ultima;
        for (std::string l; std::getline(f, l);)
            if (l.find(" trava_max_ms=") != std::string::npos) ultima = l;
        const auto p = ultima.find(" trava_max_ms=");
        if (p != std::string::npos)
            std::printf("  trava de escrita do programa:%s\n", ultima.substr(p).c_str());
    }
    std::printf(
        "caixa antes:   %zu vendas; espera da trava max %.2f ms p99 %.2f ms; escrita max %.2f ms p99 %.2f "
        "ms\n",
        antes.ms.size(), esperaAntes.max(), esperaAntes.p(0.99), antes.max(), antes.p(0.99));
    std::printf(
        "caixa durante: %zu vendas; espera da trava max %.2f ms p99 %.2f ms p50 %.2f ms; escrita max %.2f ms "
        "p99 %.2f ms\n",
        durante.ms.size(), esperaDurante.max(), esperaDurante.p(0.99), esperaDurante.p(0.5), durante.max(),
        durante.p(0.99));
    return 0;
}
