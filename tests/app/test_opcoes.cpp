// The command line of the built terminal: --help and --version answer on stdout and
// end at once, a wrong option is an error with status 2 — all without a display (no
// DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM: Qt must not have started) and
// without creating the installation named by TAVRI_PDV_ROOT.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

extern char** environ;

namespace {

struct Saida {
    int status = -1;
    std::string out, err;
};

std::string le(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs the terminal with `args` and an environment without any display.
Saida roda(const std::vector<std::string>& args, const std::string& raiz, const TempDir& tmp) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("TAVRI_PDV_ROOT=", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.push_back("TAVRI_PDV_ROOT=" + raiz);
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);

    std::vector<std::string> a{ZORBAL_PDV_EXE};
    a.insert(a.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& v : a) argv.push_back(v.data());
    argv.push_back(nullptr);

    const std::string out = tmp / "out", err = tmp / "err";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    Saida s;
    const int r = posix_spawn(&pid, ZORBAL_PDV_EXE, &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (r != 0) {
        s.err = std::string("posix_spawn: ") + std::strerror(r);
        return s;
    }
    int st = 0;
    if (::waitpid(pid, &st, 0) == pid) s.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    s.out = le(out);
    s.err = le(err);
    return s;
}

class OpcoesLinha : public ::testing::Test {
  protected:
    TempDir tmp{"zorbal-opcoes"};
    std::string raiz = tmp / "raiz";
    void TearDown() override {
        EXPECT_FALSE(std::filesystem::exists(raiz)) << "the command line alone created the installation";
    }
};

TEST_F(OpcoesLinha, VersaoNaFormaDeCostume) {
    for (const char* op : {"--version", "-V"}) {
        const Saida s = roda({op}, raiz, tmp);
        EXPECT_EQ(s.status, 0) << op << "\n" << s.err;
        EXPECT_EQ(s.out, std::string("zorbal-pdv (ZORBAL PDV) ") + ZORBAL_TESTE_VERSAO + "\n") << op;
        EXPECT_EQ(s.err, "") << op;
    }
}

TEST_F(OpcoesLinha, AjudaListaAsOpcoesEOAmbiente) {
    for (const char* op : {"--help", "-h"}) {
        const Saida s = roda({op}, raiz, tmp);
        EXPECT_EQ(s.status, 0) << op << "\n" << s.err;
        EXPECT_EQ(s.out.rfind("Uso: zorbal-pdv", 0), 0u) << s.out;
        for (const char* parte : {"--help", "--version", "TAVRI_PDV_ROOT", "config.ini"})
            EXPECT_NE(s.out.find(parte), std::string::npos) << op << " does not mention " << parte;
        EXPECT_EQ(s.err, "");
    }
    // The first of the two asked for wins.
    EXPECT_EQ(roda({"--version", "--help"}, raiz, tmp).out.rfind("zorbal-pdv (ZORBAL PDV)", 0), 0u);
}

TEST_F(OpcoesLinha, OpcaoErradaEhErroComStatus2) {
    struct Caso {
        std::vector<std::string> args;
        std::string mensagem;
    };
    const std::vector<Caso> casos = {
        {{"--versao"}, "zorbal-pdv: opção desconhecida: '--versao'"},
        {{"-x"}, "zorbal-pdv: opção desconhecida: '-x'"},
        {{"caixa2"}, "zorbal-pdv: argumento inesperado: 'caixa2'"},
        // A wrong option after a good one is still refused: nothing is half-done.
        {{"--version", "--kiosk"}, "zorbal-pdv: opção desconhecida: '--kiosk'"},
        {{"--help=1"}, "zorbal-pdv: opção desconhecida: '--help=1'"},
    };
    for (const auto& c : casos) {
        const Saida s = roda(c.args, raiz, tmp);
        EXPECT_EQ(s.status, 2) << c.args.front();
        EXPECT_EQ(s.out, "") << c.args.front();
        EXPECT_EQ(s.err.rfind(c.mensagem + "\n", 0), 0u) << s.err;
        EXPECT_NE(s.err.find("--help"), std::string::npos) << s.err;
    }
}

}  // namespace
