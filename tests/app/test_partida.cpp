// The terminal as a real process: first start, a second start handing over to
// the first, and a database that is not a database.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ServidorBO.h"
#include "entities/uAtualizaBanco.h"
#include "store/EDatabaseError.h"
#include "tests/support/Instalacao.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

struct Processo {
    pid_t pid = -1;
    ~Processo() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Waits for the end; -1 when still running after the time given.
    int espera(std::chrono::milliseconds limite) {
        auto fim = std::chrono::steady_clock::now() + limite;
        while (std::chrono::steady_clock::now() < fim) {
            int st = 0;
            if (::waitpid(pid, &st, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
};

// The back office every terminal of these tests talks to: a stand-in of their own on a free
// loopback port, never whatever answers on the services' default port.
int PortaRetaguarda() {
    static ServidorBO srv;
    if (srv.Porta() == 0) srv.Inicia();
    return srv.Porta();
}

Processo inicia(const std::string& raiz, bool sairAoAbrir) {
    ApontaRetaguarda(raiz, PortaRetaguarda());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        if (s.rfind("TAVRI_PDV_ROOT=", 0) && s.rfind("ZORBAL_PDV_SAIR_AO_ABRIR=", 0) &&
            s.rfind("QT_QPA_PLATFORM=", 0))
            env.push_back(s);
    }
    env.push_back("TAVRI_PDV_ROOT=" + raiz);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    if (sairAoAbrir) env.push_back("ZORBAL_PDV_SAIR_AO_ABRIR=1");
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(ZORBAL_PDV_EXE), nullptr};
    Processo p;
    EXPECT_EQ(posix_spawn(&p.pid, ZORBAL_PDV_EXE, nullptr, nullptr, argv, envp.data()), 0);
    return p;
}

std::string le(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

bool esperaTexto(const std::string& arquivo, const std::string& texto, std::chrono::milliseconds limite) {
    auto fim = std::chrono::steady_clock::now() + limite;
    while (std::chrono::steady_clock::now() < fim) {
        if (le(arquivo).find(texto) != std::string::npos) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

}  // namespace

TEST(Partida, NewRootIsInstalledMigratedAndOpened) {
    TempDir dir("zorbal-app");
    const std::string raiz = dir / "pdv";
    auto p = inicia(raiz, true);
    ASSERT_EQ(p.espera(60s), 0);
    for (const char* d : {"dat", "bin", "log", "tmp", "CFe", "NFP"})
        EXPECT_TRUE(std::filesystem::is_directory(raiz + "/" + d)) << d;
    for (const char* f : {"dat/tavri.dat", "dat/tavri.ite", "dat/config.ini", "dat/cabec.dat"})
        EXPECT_TRUE(std::filesystem::exists(raiz + "/" + f)) << f;
    EXPECT_NE(le(raiz + "/log/pdv.log").find("Terminal aberto"), std::string::npos);
}

TEST(Partida, SecondStartBringsTheFirstForwardAndTouchesNoDatabase) {
    TempDir dir("zorbal-app");
    const std::string raiz = dir / "pdv";
    auto primeira = inicia(raiz, false);
    ASSERT_TRUE(esperaTexto(raiz + "/log/pdv.log", "Terminal aberto", 60s));
    // Put the databases out of reach: a second start that touched them would fail or recreate them.
    const std::string dat = raiz + "/dat/tavri.dat", ite = raiz + "/dat/tavri.ite";
    std::filesystem::rename(dat, dat + ".fora");
    std::filesystem::rename(ite, ite + ".fora");

    auto segunda = inicia(raiz, false);
    EXPECT_EQ(segunda.espera(30s), 0);
    EXPECT_TRUE(esperaTexto(raiz + "/log/pdv.log", "Outra partida pediu a janela", 10s));
    EXPECT_FALSE(std::filesystem::exists(dat));
    EXPECT_FALSE(std::filesystem::exists(ite));
    EXPECT_EQ(primeira.espera(200ms), -1) << "the first terminal must keep running";
}

TEST(Partida, RootsAreIndependent) {
    TempDir a("zorbal-app"), b("zorbal-app");
    auto pa = inicia(a / "pdv", false);
    ASSERT_TRUE(esperaTexto(a / "pdv/log/pdv.log", "Terminal aberto", 60s));
    auto pb = inicia(b / "pdv", true);
    EXPECT_EQ(pb.espera(60s), 0);
    EXPECT_NE(le(b / "pdv/log/pdv.log").find("Terminal aberto"), std::string::npos);
}

TEST(Partida, DatabaseThatIsNotADatabaseStopsTheStartAndIsLeftAlone) {
    TempDir dir("zorbal-app");
    const std::string raiz = dir / "pdv";
    std::filesystem::create_directories(raiz + "/dat");
    std::filesystem::create_directories(raiz + "/log");
    const std::string lixo = "este arquivo nao e um banco de dados\n" + std::string(3000, 'x');
    std::ofstream(raiz + "/dat/tavri.dat", std::ios::binary) << lixo;
    auto p = inicia(raiz, true);
    // The splash shows the error and waits for Escape; nobody presses it here.
    ASSERT_TRUE(esperaTexto(raiz + "/log/pdv.log", "Falha na partida", 60s));
    EXPECT_NE(le(raiz + "/log/pdv.log").find(raiz + "/dat/tavri.dat"), std::string::npos);
    EXPECT_EQ(p.espera(300ms), -1) << "must wait for the operator";
    EXPECT_EQ(le(raiz + "/dat/tavri.dat"), lixo);
    EXPECT_FALSE(std::filesystem::exists(raiz + "/dat/tavri.dat-wal"));
}

TEST(Partida, UnreadableSystemTableIsAnErrorTextThatWaitsForEscape) {
    InstalacaoTeste inst(false);
    { std::ofstream(Caminhos::TavriDat(), std::ios::binary | std::ios::trunc) << std::string(2048, '\x7f'); }
    try {
        TAtualizaBanco a;
        FAIL() << "read versions from a broken file";
    } catch (const EDatabaseError& e) {
        std::string m = e.what();
        EXPECT_EQ(m.rfind("Erro : ", 0), 0u);
        EXPECT_NE(m.find(Caminhos::TavriDat()), std::string::npos);
        TAtualizaBanco::Fala(m);
        EXPECT_EQ(inst.operador->errosMostrados, 1);
    }
}

TEST(Partida, RootThatCannotBeWrittenIsReported) {
    TempDir dir("zorbal-app");
    if (::geteuid() == 0) {
        // root writes anywhere; use a path under a regular file instead.
        std::ofstream(dir / "arquivo") << "x";
        Caminhos::DefineRaiz(dir / "arquivo/pdv");
    } else {
        Caminhos::DefineRaiz("/proc/zorbal-pdv");
    }
    try {
        Instalacao::CriaSeNecessario();
        FAIL() << "installed into a root that cannot be written";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("pdv"), std::string::npos) << e.what();
    }
    Caminhos::DefineRaiz("");
}
