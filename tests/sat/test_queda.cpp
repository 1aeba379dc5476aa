// The terminal killed at random instants around sending a sale to the SAT and storing its
// answer. After each kill the terminal starts again and the operator reprints the sale.
// Whatever the instant: no sale gets two CF-e, none is lost, and every stored CF-e carries
// the unit's valid signature (checked by the xmlsec1 program, not by our own code).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "tests/sat/SatTeste.h"
#include "tests/support/DependenciasTeste.h"

using namespace sat_teste;

namespace {

class Queda : public SatTeste {
  protected:
    // A fresh terminal in this process (the child): start-up, then the sale's reprint; or,
    // `partida`, the start-up alone, which issues the pending documents.
    [[noreturn]] void Terminal(int trn, bool partida = false) {
        CriaDM();
        auto t = std::make_unique<TEcf>(DependenciasDoProcesso());
        if (t->IdEcf() != 0) _exit(2);
        t->SetDHA(kDHA);
        const int r =
            partida ? (t->EmitePendentes(1) >= 0 ? 0 : 1) : CodigoResultado(t->ReImprime(trn, 1, "S"));
        auto rs = DM().dbPDV->Consulta("select PagSta,PagPnd from cdcup00c where PagTrn=?", {trn});
        const bool ok = r == 0 && !rs->IsEmpty() && rs->Field(0).AsString() == "O" &&
                        (!partida || rs->Field(1).AsString().empty());
        if (!ok) {
            std::fprintf(stderr, "venda %d: ReImprime %d, PagSta '%s'\n", trn, r,
                         rs->IsEmpty() ? "?" : rs->Field(0).AsString().c_str());
            std::fprintf(stderr, "  SAT: %s; registro das vendas %s\n",
                         t->Sat() ? t->Sat()->UltimoErro().c_str() : "-",
                         t->EntityCupons() ? "aberto" : "ausente");
            for (const auto& m : op->mensagens)
                std::fprintf(stderr, "  %s | %s\n", m.first.c_str(), m.second.c_str());
            // What the terminal and the unit wrote down: the pending session, the error log,
            // the driver's log and the unit's own journal.
            auto fim = [](const std::string& arq, size_t n) {
                const std::string t = fiscal_teste::LeArquivo(arq);
                return t.size() > n ? t.substr(t.size() - n) : t;
            };
            std::fprintf(stderr, "  sessão pendente: %s\n",
                         fim(Caminhos::Dat() + "sat-sessao.txt", 200).c_str());
            std::fprintf(stderr, "  logErro: %s\n", fim(Caminhos::Log() + "logErro.log", 1500).c_str());
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(Caminhos::Log(), ec))
                if (e.path().filename().string().rfind("logSAT", 0) == 0)
                    std::fprintf(stderr, "  %s: %s\n", e.path().filename().c_str(),
                                 fim(e.path().string(), 2500).c_str());
            try {
                auto est =
                    nlohmann::json::parse(fiscal_teste::LeArquivo(Caminhos::Bin() + "sat-emulador.json"));
                const auto& log = est["log"];
                for (size_t k = log.size() > 12 ? log.size() - 12 : 0; k < log.size(); ++k)
                    std::fprintf(stderr, "  SAT diz: %s\n", log[k].get<std::string>().c_str());
            } catch (const std::exception& e) {
                std::fprintf(stderr, "  estado do SAT ilegível: %s\n", e.what());
            }
        }
        _exit(ok ? 0 : 3);
    }
    static constexpr int kVendas = 100;
    // Runs the terminal in a child; kills it after `us` microseconds (< 0: lets it end).
    int Roda(int trn, long us, bool partida = false) {
        const pid_t pid = fork();
        if (pid == 0) Terminal(trn, partida);
        if (us >= 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(us));
            kill(pid, SIGKILL);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
    }
};

TEST_F(Queda, CemInstantesAleatoriosNenhumCFeDuploNemPerdido) {
    ASSERT_EQ(Prepara(), 0);  // installs the emulator pack and records its version
    for (int i = 1; i <= kVendas; ++i) Venda(i, {ItemSat{}, ItemSat{}}, {{"DIN", Currency::FromUnits(60)}});
    ecf.reset();
    LiberaDM();  // no connection crosses a fork
    // The unit takes a few milliseconds per call, as a real one does.
    Falhas("atraso=3\n");

    const unsigned inicio = std::random_device{}();
    std::mt19937 rnd(inicio);
    SCOPED_TRACE("início aleatório " + std::to_string(inicio));

    // How long one start-up and sale take: the instants are drawn over that span.
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Roda(1, -1), 0);
    const long duracao = long(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
    std::uniform_int_distribution<long> instante(0, duracao + duracao / 5);

    int mortos = 0;
    for (int i = 2; i <= kVendas; ++i) {
        const int r = Roda(i, instante(rnd));
        if (r == -SIGKILL) ++mortos;
        // The next start and the operator's reprint finish the sale.
        ASSERT_EQ(Roda(i, -1), 0) << "venda " << i;
    }
    // Some kills must have landed before the end for the test to mean anything.
    EXPECT_GT(mortos, kVendas / 4);

    CriaDM();
    EXPECT_EQ(Texto("select count(*) from cdcup00c where PagSta='O'"), std::to_string(kVendas));
    EXPECT_EQ(Texto("select count(*) from cdcup00x"), std::to_string(kVendas));
    EXPECT_EQ(Texto("select count(distinct CupChv) from cdcup00x"), std::to_string(kVendas));
    // The unit issued exactly one CF-e per sale.
    nlohmann::json estado =
        nlohmann::json::parse(fiscal_teste::LeArquivo(Caminhos::Bin() + "sat-emulador.json"));
    EXPECT_EQ(estado["ultimoCFe"].get<int>(), kVendas);

    // Every stored CF-e verifies against the unit's certificate.
    auto rs = DM().dbPDV->Consulta("select CupTrn,CupXML from cdcup00x order by CupTrn");
    int verificados = 0;
    for (rs->First(); !rs->Eof(); rs->Next()) {
        const std::string arq = Caminhos::Tmp() + "cfe-" + rs->Field(0).AsString() + ".xml";
        fiscal_teste::GravaArquivo(arq, rs->Field(1).AsString());
        const std::string cmd = "xmlsec1 --verify --trusted-pem '" + Caminhos::Bin() +
                                "emulador.crt' --id-attr:Id infCFe '" + arq + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "venda " << rs->Field(0).AsString();
        ++verificados;
    }
    EXPECT_EQ(verificados, kVendas);
    // A tampered document fails the same check.
    std::string x = rs->IsEmpty() ? std::string() : fiscal_teste::LeArquivo(Caminhos::Tmp() + "cfe-1.xml");
    auto p = x.find("<vCFe>");
    ASSERT_NE(p, std::string::npos);
    x[p + 6] = x[p + 6] == '9' ? '1' : '9';
    fiscal_teste::GravaArquivo(Caminhos::Tmp() + "adulterado.xml", x);
    EXPECT_NE(std::system(("xmlsec1 --verify --trusted-pem '" + Caminhos::Bin() +
                           "emulador.crt' --id-attr:Id infCFe '" + Caminhos::Tmp() +
                           "adulterado.xml' >/dev/null 2>&1")
                              .c_str()),
              0);
}

// A sale closed with its document due is a pending document. The terminal killed at the
// instants of the issue — before the sale data reaches the unit, after the unit issued it and
// before the answer is stored — leaves it pending; the next start-up alone (no operator)
// issues it, exactly once, and takes the mark away.
TEST_F(Queda, MortoNaEmissaoAPartidaEmiteOPendenteUmaVez) {
    struct Caso {
        const char* falha;
        bool emitidoAntesDaPartida;  // the unit already issued it when the terminal died
    };
    ASSERT_EQ(Prepara(), 0);  // installs the emulator pack and records its version
    ecf.reset();
    int trn = 0;
    for (const Caso& c :
         {Caso{"morre-antes=EnviarDadosVenda", false}, Caso{"morre=EnviarDadosVenda", true}}) {
        SCOPED_TRACE(c.falha);
        ++trn;
        Venda(trn, {ItemSat{}}, {{"DIN", Currency::FromUnits(30)}});
        DM().dbPDV->Executa("update cdcup00c set PagPnd=? where PagTrn=?", {TEcf::kEmissaoPendente, trn});
        LiberaDM();
        Falhas(std::string(c.falha) + "\n");
        ASSERT_EQ(Roda(trn, -1, true), -SIGKILL);
        CriaDM();
        EXPECT_EQ(Texto("select PagPnd from cdcup00c where PagTrn=?", {trn}), TEcf::kEmissaoPendente);
        EXPECT_EQ(Texto("select count(*) from cdcup00x where CupTrn=?", {trn}), "0");
        nlohmann::json antes =
            nlohmann::json::parse(fiscal_teste::LeArquivo(Caminhos::Bin() + "sat-emulador.json"));
        EXPECT_EQ(antes["ultimoCFe"].get<int>(), c.emitidoAntesDaPartida ? trn : trn - 1);
        LiberaDM();

        Falhas("");
        ASSERT_EQ(Roda(trn, -1, true), 0);
        CriaDM();
        EXPECT_EQ(Texto("select PagSta||'|'||PagPnd from cdcup00c where PagTrn=?", {trn}), "O|");
        EXPECT_EQ(Texto("select count(*) from cdcup00x where CupTrn=?", {trn}), "1");
        nlohmann::json depois =
            nlohmann::json::parse(fiscal_teste::LeArquivo(Caminhos::Bin() + "sat-emulador.json"));
        EXPECT_EQ(depois["ultimoCFe"].get<int>(), trn);  // one CF-e per sale
    }
}

// Pending documents killed at random instants of the start-up that issues them: whatever the
// instant, the next start-up finishes them, none twice and none lost.
TEST_F(Queda, PartidaMortaEmInstantesAleatoriosNenhumPendentePerdido) {
    constexpr int kPendentes = 30;
    ASSERT_EQ(Prepara(), 0);
    for (int i = 1; i <= kPendentes; ++i) {
        Venda(i, {ItemSat{}}, {{"DIN", Currency::FromUnits(30)}});
        DM().dbPDV->Executa("update cdcup00c set PagPnd=? where PagTrn=?", {TEcf::kEmissaoPendente, i});
    }
    ecf.reset();
    LiberaDM();
    Falhas("atraso=3\n");
    const unsigned inicio = std::random_device{}();
    std::mt19937 rnd(inicio);
    SCOPED_TRACE("início aleatório " + std::to_string(inicio));
    // One start-up issuing the first sale gives the span the instants are drawn over.
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Roda(1, -1, true), 0);
    const long duracao = long(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
    std::uniform_int_distribution<long> instante(0, duracao + duracao / 5);
    int mortos = 0;
    for (int i = 2; i <= kPendentes; ++i) {
        // The start-up takes the oldest pending document first: this one.
        if (Roda(i, instante(rnd), true) == -SIGKILL) ++mortos;
        ASSERT_EQ(Roda(i, -1, true), 0) << "venda " << i;
    }
    EXPECT_GT(mortos, kPendentes / 4);
    CriaDM();
    EXPECT_EQ(Texto("select count(*) from cdcup00c where PagSta='O' and PagPnd=''"),
              std::to_string(kPendentes));
    EXPECT_EQ(Texto("select count(distinct CupChv) from cdcup00x"), std::to_string(kPendentes));
    nlohmann::json estado =
        nlohmann::json::parse(fiscal_teste::LeArquivo(Caminhos::Bin() + "sat-emulador.json"));
    EXPECT_EQ(estado["ultimoCFe"].get<int>(), kPendentes);
}

}  // namespace
