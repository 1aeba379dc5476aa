// The complete download (TCrgIni, crg 0) of a generated catalogue from the
// back-office stand-in on loopback into a fresh installation. Reports the time
// of the items download (fetch, parse and store into tavri.ite, from
// "Obtendo Itens do Servidor..." to the next download), of the whole run, and
// the peak resident memory of this process (getrusage ru_maxrss).
// Also the compaction that follows the items ("Reparando Banco de Dados") and the size of
// tavri.ite after the run.
// Targets: the 1,000,000 items in under 10 s, peak memory under 512 MiB.
//
//   bench_carga [--items N]
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ServidorBO.h"
#include "backoffice/uAuth.h"
#include "backoffice/uCrgIni_core.h"
#include "common/Paths.h"
#include "store/uDM.h"
#include "tests/support/Instalacao.h"

namespace {
using Relogio = std::chrono::steady_clock;
double Segundos(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// CPU time of this process (every thread), user + system.
double CpuSegundos() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

long PicoRssKiB() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

// Notes when each text appeared; the bar and the pump cost nothing.
class TelaCronometro : public ICrgIniTela {
  public:
    Relogio::time_point inicioItens, fimItens, inicioReparo, fimReparo, fimRun;
    double cpuInicioItens = 0, cpuFimItens = 0;
    std::string ultimo;
    void Texto(const std::string& t) override {
        auto agora = Relogio::now();
        if (t == "Obtendo Itens do Servidor...") {
            inicioItens = agora;
            cpuInicioItens = CpuSegundos();
        }
        if (t == "Obtendo ICMS do Servidor...") {
            fimItens = agora;
            cpuFimItens = CpuSegundos();
        }
        if (ultimo == "Reparando Banco de Dados" && t != ultimo) fimReparo = agora;
        if (t == "Reparando Banco de Dados") inicioReparo = agora;
        ultimo = t;
    }
    void BarraMax(int64_t) override {}
    void BarraPos(int64_t) override {}
    void ProcessMessages() override {}
};

int64_t Conta(const std::string& arquivo, const char* tabela) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(arquivo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (std::string("select count(*) from ") + tabela).c_str(), -1, &st, nullptr);
    int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}
}  // namespace

int main(int argc, char** argv) {
    int itens = 1000000;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--items") && i + 1 < argc) itens = std::atoi(argv[++i]);

    PastaTemp tmp;
    const std::string dados = tmp.Caminho() + "/dados";
    auto t0 = Relogio::now();
    std::string cmd = "/usr/bin/python3 " + ServidorBO::DirFonte() +
                      "/tools/backoffice-server/gerador.py --saida " + dados + " --items " +
                      std::to_string(itens) + " > /dev/null";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "gerador.py falhou\n");
        return 1;
    }
    double carga[3] = {0, 0, 0};
    if (getloadavg(carga, 3) == 3)
        std::printf("carga da máquina (1/5/15 min): %.2f %.2f %.2f\n", carga[0], carga[1], carga[2]);
    std::printf("catálogo gerado: %d itens em %.1f s\n", itens, Segundos(t0, Relogio::now()));

    t0 = Relogio::now();
    ServidorBO srv;
    srv.Inicia({"--prepare", "--cache", tmp.Caminho() + "/cache"}, dados);
    std::printf("servidor pronto (respostas preparadas) em %.1f s\n", Segundos(t0, Relogio::now()));

    int resultado;
    long rssAntes;
    TelaCronometro tela;
    {
        InstalacaoTeste inst;
        CriaDM();
        const int porta = srv.Porta();
        DefineFonteCfgServidor([porta] {
            TCfgServidor c = LeCfgServidor(Caminhos::ConfigIni());
            c.Primario = "127.0.0.1";
            c.Porta = porta;
            return c;
        });
        rssAntes = PicoRssKiB();
        TCrgIni carga(tela, DM());
        carga.crg = kCrgCompleta;
        carga.fil = 1;
        carga.ecf = 1;
        carga.DspFiscal = "SAT";
        t0 = Relogio::now();
        resultado = carga.Executa();
        tela.fimRun = Relogio::now();
        int64_t gravados = Conta(Caminhos::Dat() + "tavri.ite", "cdite000");
        std::printf("resultado %d, \"%s\"\n", resultado, tela.ultimo.c_str());
        std::printf("itens (buscar, ler e gravar em tavri.ite): %lld linhas em %.2f s = %.0f linhas/s\n",
                    (long long)gravados, Segundos(tela.inicioItens, tela.fimItens),
                    gravados / Segundos(tela.inicioItens, tela.fimItens));
        std::printf("CPU do terminal nos itens (todas as threads): %.2f s\n",
                    tela.cpuFimItens - tela.cpuInicioItens);
        if (tela.fimReparo > tela.inicioReparo)
            std::printf("compactação de tavri.ite: %.2f s\n", Segundos(tela.inicioReparo, tela.fimReparo));
        std::printf("carga completa (com compactação e demais tabelas): %.2f s\n", Segundos(t0, tela.fimRun));
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(Caminhos::Dat() + "tavri.ite", ec);
        if (!ec) std::printf("tavri.ite: %.1f MiB\n", double(bytes) / (1024.0 * 1024.0));
        std::printf("pico de memória residente: %.1f MiB (antes da carga %.1f MiB)\n", PicoRssKiB() / 1024.0,
                    rssAntes / 1024.0);
        DefineFonteCfgServidor(nullptr);
        LiberaDM();
        if (gravados != itens) resultado = 2;
    }
    srv.Para();
    return resultado == 0 ? 0 : 1;
}
