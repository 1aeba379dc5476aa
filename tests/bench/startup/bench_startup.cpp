// Times the terminal from process start until its main window is up (the
// process quits right after showing it), on an installation whose item
// database holds a large catalogue. Prints each run and the median.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ServidorBO.h"
#include "store/SQLiteConexao.h"
#include "tests/support/Instalacao.h"

extern char** environ;

int main(int argc, char** argv) {
    const long itens = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int rodadas = argc > 2 ? std::atoi(argv[2]) : 11;
    InstalacaoTeste inst(true);
    {
        TSQLiteConexao ite(Caminhos::TavriIte());
        ite.Executa("begin");
        for (long i = 0; i < itens; ++i)
            ite.Executa("insert into cdite000 (IteCod,IteInt,IteDsc,IteVnd) values (?,?,?,?)",
                        {7890000000000LL + i, i, "PRODUTO " + std::to_string(i), 1.99 + double(i % 100)});
        ite.Executa("commit");
    }
    std::printf("catalogue: %ld items in %s\n", itens, Caminhos::TavriIte().c_str());
    // The start-up asks the back office for the clock: a stand-in of the benchmark's own.
    ServidorBO retaguarda;
    retaguarda.Inicia();
    ApontaRetaguarda(Caminhos::Raiz(), retaguarda.Porta());
    setenv("TAVRI_PDV_ROOT", Caminhos::Raiz().c_str(), 1);
    setenv("ZORBAL_PDV_SAIR_AO_ABRIR", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<double> ms;
    for (int r = 0; r < rodadas; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        pid_t pid;
        char* av[] = {const_cast<char*>(ZORBAL_PDV_EXE), nullptr};
        if (posix_spawn(&pid, ZORBAL_PDV_EXE, nullptr, nullptr, av, environ) != 0) return 1;
        int st = 0;
        waitpid(pid, &st, 0);
        double d = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
            std::printf("run %d failed\n", r);
            return 1;
        }
        ms.push_back(d);
        std::printf("run %2d: %.1f ms\n", r, d);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("median start-up to main window: %.1f ms (min %.1f, max %.1f)\n", ms[ms.size() / 2],
                ms.front(), ms.back());
}
