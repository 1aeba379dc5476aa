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
    // A fresh terminal whose start-up issues the pending documents (no operator).
    [[noreturn]] void Partida(int trn) {
        CriaDM();
        auto t = std::make_unique<TEcfNfce>();
        if (t->IdEcf() != 0) _exit(2);
        t->SetDHA(kDHA);
        t->SetTip("V");
        t->SetDHC(nfce::SemContingencia());
        static_cast<void>(t->EmitePendentes(1));  // the oldest: this sale
        auto rs = Sql("select PagSta,PagPnd from cdcup00c where PagDHA=? and PagTrn=?", {kDHA, trn});
        const bool ok = !rs->IsEmpty() && rs->Field(0).AsString() == "O" && rs->Field(1).AsString().empty();
        if (!ok)
            for (const auto& m : op->mensagens)
                std::fprintf(stderr, "  %s | %s\n", m.first.c_str(), m.second.c_str());
        _exit(ok ? 0 : 3);
    }
    // Runs the terminal in a child; kills it after `us` microseconds (< 0: lets it end).
    int Roda(int trn, long us, bool partida = false) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (partida) Partida(trn);
            Terminal(trn);
        }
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

// Pending documents (paid sales whose note did not go out) issued by the start-up while SEFAZ
// answers slowly, the terminal killed at random instants of it — before the send, while
// SEFAZ works, before the answer is stored. The next start-up finishes each: authorised once,
// the pending mark gone, one note per sale at SEFAZ.
TEST_F(QuedaNfce, PendentesComSefazLentaMortaNaPartida) {
    constexpr int kVendas = 20;
    for (int i = 0; i < kVendas; ++i) {
        const int trn = Grava(Simples());
        DM().dbPDV->Executa("update cdcup00c set PagPnd=? where PagDHA=? and PagTrn=?",
                            {std::string(TEcf::kEmissaoPendente), kDHA, trn});
    }
    ecf.reset();
    nfce = nullptr;
    LiberaDM();
    const unsigned inicio = std::random_device{}();
    std::mt19937 rnd(inicio);
    SCOPED_TRACE("início aleatório " + std::to_string(inicio));
    srv.Falha("lento", "300");
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Roda(1, -1, true), 0);
    const long duracao = long(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
    std::uniform_int_distribution<long> instante(0, duracao + duracao / 5);
    int mortos = 0;
    for (int trn = 2; trn <= kVendas; ++trn) {
        srv.Falha("lento", "300");
        if (Roda(trn, instante(rnd), true) == -SIGKILL) ++mortos;
        srv.Limpa("lento");
        ASSERT_EQ(Roda(trn, -1, true), 0) << "venda " << trn;
    }
    EXPECT_GT(mortos, kVendas / 4);
    CriaDM();
    EXPECT_EQ(Sql("pragma integrity_check")->Field(0).AsString(), "ok");
    EXPECT_EQ(Sql("select count(*) from cdcup00c where PagSta='O' and PagPnd=''")->Field(0).AsInteger(),
              kVendas);
    EXPECT_EQ(srv.Notas().size(), size_t(kVendas));
}

}  // namespace
}  // namespace nfce_teste
