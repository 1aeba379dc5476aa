// The built terminal on a real X display without a window manager (a kiosk session),
// driven by keys as a cashier drives it: the load from a back-office stand-in of the
// test's own, the cash opening, a sale on each receipt set-up the terminal has (the
// non-fiscal receipt and the virtual fiscal printer), and a sale that outlives a kill -9.
//
// The display is a private Xvfb on a display number the server picks itself (-displayfd);
// keys go through xdotool (XTEST) to the window on top, focused first. Every step waits for
// a condition — a window shown or gone, a row in the terminal's databases, a line in its
// log — never for a fixed time, with time-outs generous enough for a loaded machine.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ServidorBO.h"
#include "store/SQLiteConexao.h"
#include "tests/support/Instalacao.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

bool Espera(const std::function<bool()>& cond, std::chrono::milliseconds limite) {
    const auto fim = Relogio::now() + limite;
    while (Relogio::now() < fim) {
        if (cond()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return cond();
}

std::string Le(const std::string& arq) {
    std::ifstream f(arq, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

size_t Conta(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

pid_t Lanca(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

void Termina(pid_t& pid, int sinal = SIGTERM) {
    if (pid <= 0) return;
    ::kill(pid, sinal);
    int st = 0;
    for (int i = 0; i < 100 && ::waitpid(pid, &st, WNOHANG) == 0; ++i) std::this_thread::sleep_for(50ms);
    if (::waitpid(pid, &st, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &st, 0);
    }
    pid = -1;
}

// A private X server without a window manager, on a display number it picks itself.
class Display {
  public:
    Display() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = Lanca({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                      "-nolisten", "tcp", "-noreset"},
                     {"PATH=/usr/bin:/bin"});
        ::close(fds[1]);
        std::string n;
        char c;
        // The server writes its display number once it accepts connections.
        while (::read(fds[0], &c, 1) == 1 && c != '\n') n += c;
        ::close(fds[0]);
        if (!n.empty()) numero_ = ":" + n;
    }
    ~Display() { Termina(pid_); }
    const std::string& Numero() const { return numero_; }

    // Runs an X client (xdotool) against this display; its standard output.
    std::string Roda(const std::string& comando) const {
        std::string saida;
        FILE* p = ::popen(("DISPLAY=" + numero_ + " " + comando + " 2>/dev/null").c_str(), "r");
        if (!p) return saida;
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
        ::pclose(p);
        return saida;
    }

  private:
    pid_t pid_ = -1;
    std::string numero_;
};

// The terminal as the cashier sees it: its process, its windows, its databases.
class Terminal {
  public:
    Terminal(const Display& x, std::string raiz) : x_(x), raiz_(std::move(raiz)) {}
    ~Terminal() { Termina(pid_); }

    // Starts the program and waits until its main screen has taken up its mode; `pagamento`:
    // the mode taken up is the payment, whose screen stays open over the main one.
    void Inicia(bool pagamento = false) {
        const size_t antes = Conta(Le(raiz_ + "/log/pdv.log"), "Tela principal pronta");
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string s = *e;
            if (s.rfind("TAVRI_PDV_ROOT=", 0) && s.rfind("QT_QPA_PLATFORM=", 0) && s.rfind("DISPLAY=", 0) &&
                s.rfind("WAYLAND_DISPLAY=", 0))
                env.push_back(s);
        }
        env.push_back("TAVRI_PDV_ROOT=" + raiz_);
        env.push_back("DISPLAY=" + x_.Numero());
        env.push_back("QT_QPA_PLATFORM=xcb");
        pid_ = Lanca({ZORBAL_PDV_EXE}, env);
        ASSERT_GT(pid_, 0);
        if (pagamento) {
            ASSERT_TRUE(Espera([&] { return Janelas().size() == 2; }, 120s)) << "payment screen taken up";
            return;
        }
        ASSERT_TRUE(
            Espera([&] { return Conta(Le(raiz_ + "/log/pdv.log"), "Tela principal pronta") > antes; }, 120s))
            << Le(raiz_ + "/log/pdv.log");
        ASSERT_TRUE(Espera([&] { return Janelas().size() == 1; }, 30s)) << "main window not alone on screen";
    }
    void Mata() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool Vivo() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

    // The visible windows of the program, bottom to top (no window manager: the stacking
    // order of the root's children).
    std::vector<std::string> Janelas() const {
        std::istringstream s(x_.Roda("xdotool search --onlyvisible --pid " + std::to_string(pid_)));
        std::vector<std::string> r;
        for (std::string l; std::getline(s, l);)
            if (!l.empty()) r.push_back(l);
        return r;
    }
    bool EsperaJanelas(size_t n, std::chrono::milliseconds limite = 60s) const {
        return Espera([&] { return Janelas().size() == n; }, limite);
    }
    // The keyboard goes to the window on top, as it would for a cashier in front of it. Qt
    // gives a new dialog the input focus itself; a window that comes back on top (the main
    // window after a restart) is focused once.
    void Foca() const {
        const auto j = Janelas();
        if (j.empty() || j.back() == focada_) return;
        focada_ = j.back();
        x_.Roda("xdotool mousemove --window " + focada_ + " 5 5 windowfocus " + focada_);
    }
    void Tecla(const std::string& k) const {
        Foca();
        x_.Roda("xdotool key --delay 60 " + k);
    }
    void Digita(const std::string& t) const {
        Foca();
        x_.Roda("xdotool type --delay 70 '" + t + "'");
    }
    // Alt+F10, the entry whose name starts with `entrada` (typed: the list jumps to it), Enter.
    void Menu(const std::string& entrada) const {
        const size_t n = Janelas().size();
        Tecla("alt+F10");
        ASSERT_TRUE(EsperaJanelas(n + 1)) << "operation menu";
        if (!entrada.empty()) Digita(entrada);
        Tecla("Return");
    }

    // Reads of the terminal's databases through a connection of the test's own.
    long long Numero(const std::string& sql, const Valores& v = {},
                     const std::string& banco = "tavri.dat") const {
        try {
            TSQLiteConexao c(raiz_ + "/dat/" + banco);
            auto rs = c.Consulta(sql, v);
            return rs->IsEmpty() ? 0 : rs->Field(0).AsInteger();
        } catch (const std::exception&) {
            return -1;
        }
    }
    std::vector<std::string> Codigos(int n) const {
        TSQLiteConexao c(raiz_ + "/dat/tavri.ite");
        auto rs = c.Consulta(
            "select IteCod from cdite000 where IteTip='N' and IteGrp<>'A' and IteVnd between 1 and 50 and "
            "length(IteCod)=13 and IteImp in (select IcmCod from cdicm000 where IcmImp='18') order by IteCod "
            "limit ?",
            {n});
        std::vector<std::string> r;
        for (rs->First(); !rs->Eof(); rs->Next()) r.push_back(rs->FieldByName("IteCod").AsString());
        return r;
    }
    const std::string& Raiz() const { return raiz_; }

  private:
    const Display& x_;
    std::string raiz_;
    pid_t pid_ = -1;
    mutable std::string focada_;
};

class Quiosque : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0) return;
        x_ = new Display();
        bo_ = new ServidorBO();
        bo_->Inicia();
    }
    static void TearDownTestSuite() {
        delete bo_;
        delete x_;
        bo_ = nullptr;
        x_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(x_, nullptr) << "Xvfb and xdotool are installed by scripts/install-deps.sh";
        ASSERT_FALSE(x_->Numero().empty()) << "Xvfb did not start";
    }

    // A new installation made by the program itself, pointed at the test's back office,
    // with the receipt set-up given ("MARCA" of "ECF").
    std::unique_ptr<Terminal> NovaInstalacao(const std::string& marca) {
        const std::string raiz = dir_ / ("pdv-" + marca);
        ApontaRetaguarda(raiz, bo_->Porta());
        std::string cfg = Le(raiz + "/dat/config.ini");
        const std::string de = "\nMARCA=NFISC\n";
        const auto p = cfg.find(de);
        if (p != std::string::npos) cfg.replace(p, de.size(), "\nMARCA=" + marca + "\n");
        // The change shows for a moment only: the drawer wait of a new installation would
        // hold every payment screen six seconds.
        const std::string espera = ";TEMPO DE ESPERA=100";
        if (const auto q = cfg.find(espera); q != std::string::npos)
            cfg.replace(q, espera.size(), "TEMPO DE ESPERA=5");
        std::ofstream(raiz + "/dat/config.ini", std::ios::trunc) << cfg;
        return std::make_unique<Terminal>(*x_, raiz);
    }

    // Loads, as the cashier of a new installation does first.
    void Carga(Terminal& t) {
        t.Menu("RECEBER CARGA");
        ASSERT_TRUE(
            Espera([&] { return t.Numero("select count(*) from cdite000", {}, "tavri.ite") > 1000; }, 240s));
        ASSERT_TRUE(Espera([&] { return t.Numero("select count(*) from cdusu000") > 0; }, 120s));
        ASSERT_TRUE(t.EsperaJanelas(1, 120s)) << "the load window closes itself";
    }
    // "ABRIR CAIXA" (the first entry without an operator), MARIA's password, the amount. The
    // menu stays on screen under its dialogs.
    void AbreCaixa(Terminal& t) {
        t.Tecla("alt+F10");
        ASSERT_TRUE(t.EsperaJanelas(2)) << "operation menu";
        t.Tecla("Return");
        ASSERT_TRUE(t.EsperaJanelas(3)) << "password";
        const std::string senha = t.Janelas().back();
        t.Digita("1234");
        t.Tecla("Return");
        ASSERT_TRUE(Espera(
            [&] {
                const auto j = t.Janelas();
                return j.size() == 3 && j.back() != senha;
            },
            60s))
            << "opening amount";
        t.Digita("100");
        t.Tecla("Return");
        ASSERT_TRUE(
            Espera([&] { return t.Numero("select count(*) from cdpag000 where PagEsp='INI'") == 1; }, 60s));
        ASSERT_TRUE(t.EsperaJanelas(1));
    }
    void Vende(Terminal& t, const std::string& codigo, long long linhas) {
        t.Digita(codigo);
        t.Tecla("Return");
        ASSERT_TRUE(
            Espera([&] { return t.Numero("select count(*) from cdcup00d where CupDev='N'") == linhas; }, 60s))
            << "item " << codigo;
    }
    // F10, F4 cash with the amount, Enter: the sale concluded and nothing left open.
    void Paga(Terminal& t, const std::string& valor, long long vendas) {
        t.Tecla("F10");
        ASSERT_TRUE(t.EsperaJanelas(2)) << "payment screen";
        t.Tecla("F4");
        t.Digita(valor);
        t.Tecla("Return");
        ASSERT_TRUE(Espera(
            [&] {
                return t.Numero("select count(*) from cdcup00c where PagTip='V' and PagDev='N'") == vendas &&
                       t.Numero("select count(*) from cdcup000") == 0;
            },
            90s));
        ASSERT_TRUE(t.EsperaJanelas(1)) << "payment screen closes";
    }

    TempDir dir_{"zorbal-quiosque"};
    static Display* x_;
    static ServidorBO* bo_;
};

Display* Quiosque::x_ = nullptr;
ServidorBO* Quiosque::bo_ = nullptr;

TEST_F(Quiosque, ReciboNaoFiscalEVendaQueSobreviveAoKill9) {
    auto t = NovaInstalacao("NFISC");
    t->Inicia();
    Carga(*t);
    AbreCaixa(*t);
    const auto cod = t->Codigos(3);
    ASSERT_EQ(cod.size(), 3u);

    // A whole sale.
    t->Tecla("F4");
    Vende(*t, cod[0], 1);
    Paga(*t, "100", 1);

    // Two items, the process killed, started again: the sale is on the screen again, the
    // third item joins it, and the payment concludes one sale of three lines.
    t->Tecla("F4");
    Vende(*t, cod[1], 2);
    Vende(*t, cod[2], 3);
    const long long trn = t->Numero("select CupTrn from cdcup000");
    ASSERT_GT(trn, 0);
    t->Mata();
    t->Inicia();
    EXPECT_NE(Le(t->Raiz() + "/log/pdv.log").find("venda aberta " + std::to_string(trn) + " com 2 itens"),
              std::string::npos)
        << Le(t->Raiz() + "/log/pdv.log");
    Vende(*t, cod[0], 4);
    Paga(*t, "200", 2);
    EXPECT_EQ(t->Numero("select count(*) from cdcup00d where CupTrn=?", {trn}), 3);
    EXPECT_EQ(t->Numero("select count(*) from cdcup00c where PagTip='V' and PagDev<>'N'"), 0)
        << "a sale left open";
    EXPECT_EQ(t->Numero("select count(distinct CupTrn) from cdcup00d"), 2);
    const std::string recibo = Le(t->Raiz() + "/tmp/recibo.prn");
    EXPECT_EQ(Conta(recibo, "DAV : "), 2u) << "two receipts, each with its head";
}

// Killed on the payment screen after a partial tender: the restart opens the payment screen
// again with that tender counted, and Enter with no value pays only the rest — one sale, each
// payment once, no change.
TEST_F(Quiosque, PagamentoParcialSobreviveAoKill9) {
    auto t = NovaInstalacao("NFISC");
    t->Inicia();
    Carga(*t);
    AbreCaixa(*t);
    const auto cod = t->Codigos(2);
    ASSERT_EQ(cod.size(), 2u);
    t->Tecla("F4");
    Vende(*t, cod[0], 1);
    Vende(*t, cod[1], 2);
    const long long total =
        t->Numero("select cast(round(sum(CupTot)*100) as integer) from cdcup00d where CupDev='N'");
    ASSERT_GT(total, 100);
    t->Tecla("F10");
    ASSERT_TRUE(t->EsperaJanelas(2)) << "payment screen";
    t->Tecla("F4");
    t->Digita("1");
    t->Tecla("Return");
    ASSERT_TRUE(
        Espera([&] { return t->Numero("select count(*) from cdpag000 where PagEsp='DIN'") == 1; }, 60s));
    const long long parcial =
        t->Numero("select cast(round(PagVal*100) as integer) from cdpag000 where PagEsp='DIN'");
    ASSERT_GT(parcial, 0);
    ASSERT_LT(parcial, total);

    t->Mata();
    t->Inicia(true);
    t->Tecla("F4");
    t->Tecla("Return");  // no value: what is still due
    ASSERT_TRUE(Espera(
        [&] {
            return t->Numero("select count(*) from cdcup00c where PagTip='V' and PagDev='N'") == 1 &&
                   t->Numero("select count(*) from cdcup000") == 0;
        },
        90s));
    EXPECT_EQ(t->Numero("select count(*) from cdpag000 where PagEsp='DIN'"), 2);
    EXPECT_EQ(t->Numero("select cast(round(sum(PagVal)*100) as integer) from cdpag000 where PagEsp='DIN'"),
              total);
    EXPECT_EQ(t->Numero("select count(*) from cdpag000 where PagEsp='TRC'"), 0) << "no change";
    EXPECT_EQ(t->Numero("select cast(round(PagTot*100) as integer) from cdcup00c where PagTip='V'"), total);
    EXPECT_TRUE(t->EsperaJanelas(1)) << "payment screen closes";
}

TEST_F(Quiosque, ImpressoraFiscalVirtualEmiteOCupom) {
    auto t = NovaInstalacao("EPSON");
    t->Inicia();
    Carga(*t);
    AbreCaixa(*t);
    const auto cod = t->Codigos(3);
    ASSERT_EQ(cod.size(), 3u);
    t->Tecla("F4");
    Vende(*t, cod[0], 1);
    Vende(*t, cod[1], 2);
    Vende(*t, cod[2], 3);
    Paga(*t, "200", 1);
    EXPECT_GT(t->Numero("select PagCup from cdcup00c where PagTip='V' and PagDev='N'"), 0)
        << "the coupon's number";
    const std::string bobina = Le(t->Raiz() + "/dat/ecf/impressao.txt");
    EXPECT_NE(bobina.find("CUPOM FISCAL"), std::string::npos) << bobina;
}

}  // namespace
