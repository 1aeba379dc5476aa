// The terminal killed (SIGKILL) at random instants while it composes, signs, sends and stores
// a sale's NFC-e against the SEFAZ stand-in. After each kill the terminal starts again and
// the sale is issued again, as the reprint does. Whatever the instant: every sale ends
// authorised with one note, no number is used twice, SEFAZ holds each note once, and the
// database is intact.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>

#include "tests/envio_nfce/EcfNfceSefaz.h"

namespace nfce_teste {
namespace {

class QuedaNfce : public EcfNfceSefaz {
  protected:
    // A fresh terminal in this process (the child): start-up, then the sale's note.
    [[noreturn]] void Terminal(int trn) {
        CriaDM();
        auto t = std::make_unique<TEcfNfce>();
        if (t->IdEcf() != 0) _exit(2);
        t->SetDHA(kDHA);
        t->SetTip("V");
        t->SetDHC(nfce::SemContingencia());
        const int r = t->Emite(trn);
        const std::string sta = Sta(trn);
        if (r != 0 || sta != "O") {
            std::fprintf(stderr, "venda %d: Emite %d, PagSta '%s'\n", trn, r, sta.c_str());
            for (const auto& m : op->mensagens)
                std::fprintf(stderr, "  %s | %s\n", m.first.c_str(), m.second.c_str());
        }
        _exit(r == 0 && sta == "O" ? 0 : 3);
    }
    // Runs the terminal in a child; kills it after `us` microseconds (< 0: lets it end).
    int Roda(int trn, long us) {
        const pid_t pid = fork();
        if (pid == 0) Terminal(trn);
        if (us >= 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(us));
            kill(pid, SIGKILL);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
    }
};

TEST_F(QuedaNfce, CemInstantesAleatoriosUmaNotaPorVenda) {
    constexpr int kVendas = 100;
    for (int i = 0; i < kVendas; ++i) Grava(Simples());
    ecf.reset();
    nfce = nullptr;
    LiberaDM();  // no connection crosses a fork

    const unsigned inicio = std::random_device{}();
    std::mt19937 rnd(inicio);
    SCOPED_TRACE("início aleatório " + std::to_string(inicio));

    // How long one start-up and note take: the instants are drawn over that span.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Roda(1, -1), 0);
    const long duracao = long(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
    std::uniform_int_distribution<long> instante(0, duracao + duracao / 5);

    int mortos = 0;
    for (int trn = 2; trn <= kVendas; ++trn) {
        if (Roda(trn, instante(rnd)) == -SIGKILL) ++mortos;
        // The next start finishes the sale.
        ASSERT_EQ(Roda(trn, -1), 0) << "venda " << trn;
    }
    // Some kills must have landed before the end for the test to mean anything.
    EXPECT_GT(mortos, kVendas / 4);
    std::printf("%d of %d runs killed before they ended\n", mortos, kVendas - 1);

    CriaDM();
    EXPECT_EQ(Sql("pragma integrity_check")->Field(0).AsString(), "ok");
    EXPECT_EQ(Sql("select count(*) from cdcup00c where PagSta='O'")->Field(0).AsInteger(), kVendas);
    EXPECT_EQ(Sql("select count(distinct PagCup) from cdcup00c")->Field(0).AsInteger(), kVendas);
    EXPECT_EQ(Sql("select count(distinct CupChv) from cdcup00x")->Field(0).AsInteger(), kVendas);
    // SEFAZ authorised exactly one note per sale, each number once.
    const auto notas = srv.Notas();
    EXPECT_EQ(notas.size(), size_t(kVendas));
    std::set<std::string> numeros;
    for (const auto& [chave, n] : notas.items()) numeros.insert(n.value("nNF", nlohmann::json()).dump());
    EXPECT_EQ(numeros.size(), size_t(kVendas));
    // Every stored note is the one SEFAZ holds.
    auto rs = Sql("select CupChv from cdcup00x");
    for (rs->First(); !rs->Eof(); rs->Next())
        EXPECT_TRUE(notas.contains(rs->Field(0).AsString())) << rs->Field(0).AsString();
}

}  // namespace
}  // namespace nfce_teste
