// The weighing loop and the minimum-weight rule, with the real driver on a pty
// and the operator port scripted.
#include <gtest/gtest.h>

#include <memory>

#include "platform/scale/Pesagem.h"
#include "tests/scale/EmuladorFixture.h"

namespace {

// An operator who presses nothing until `escapeNaVolta` polls have been made,
// then holds Escape down.
class OperadorRoteiro : public IOperador {
  public:
    explicit OperadorRoteiro(int escapeNaVolta = -1) : escapeNaVolta_(escapeNaVolta) {}
    void ProcessMessages() override { ++mensagens; }
    bool KeyIsDown(int tecla) override {
        if (tecla != Tecla::Escape) return false;
        ++consultasEscape;
        return escapeNaVolta_ > 0 && consultasEscape >= escapeNaVolta_;
    }
    int mensagens = 0;
    int consultasEscape = 0;

  private:
    int escapeNaVolta_;
};

// What the product lookup wires: the event applies the minimum-weight rule and
// ends the reading by taking the weight.
struct Leitor {
    double pesoMinimo = 0;
    int descartados = 0;
    bool lendo = false;
    double quantidade = 0;
    int eventos = 0;

    void Liga(TBalanca& bal) {
        bal.OnLePeso = [this](double peso, const std::string&) {
            ++eventos;
            if (PesoPendente(peso, pesoMinimo, descartados)) return;
            quantidade = peso;
            lendo = false;
        };
    }
    EFimPesagem Le(TBalanca& bal, IOperador& op, int timeoutMs = 2000) {
        descartados = 0;
        lendo = true;
        return AguardaPeso(
            bal, [this] { return lendo; }, op, timeoutMs);
    }
};

struct CasoPesagem {
    const char* roteiro;
    double pesoMinimo;
    double aceito;
    int pedidos;
    const char* nota;
};
std::ostream& operator<<(std::ostream& os, const CasoPesagem& c) { return os << c.nota; }

class Pesagem : public ::testing::TestWithParam<CasoPesagem> {};

TEST_P(Pesagem, EsperaAtePesoValido) {
    const CasoPesagem& c = GetParam();
    auto emu = IniciaEmulador("toledo", c.roteiro);
    TBalanca bal;
    bal.Config = ConfigPara(*emu, "TOLEDO");
    Leitor leitor;
    leitor.pesoMinimo = c.pesoMinimo;
    leitor.Liga(bal);
    OperadorRoteiro op;
    // The loop activates a scale that is not active yet.
    ASSERT_FALSE(bal.Ativo());
    EXPECT_EQ(EFimPesagem::Aceito, leitor.Le(bal, op));
    EXPECT_DOUBLE_EQ(c.aceito, leitor.quantidade);
    EXPECT_EQ(c.pedidos, emu->Pedidos());
    EXPECT_EQ(c.pedidos, leitor.eventos);
    EXPECT_EQ(c.pedidos, op.mensagens);  // the screen was served once per poll
    EXPECT_TRUE(bal.Ativo());            // and the scale stays active after a reading
}

INSTANTIATE_TEST_SUITE_P(
    Roteiros, Pesagem,
    ::testing::Values(CasoPesagem{"1.250", 0, 1.25, 1, "a good weight at once"},
                      CasoPesagem{"unstable,unstable,0.750", 0, 0.75, 3, "unstable then stable"},
                      CasoPesagem{"0,0,0.400", 0, 0.4, 3, "empty plate then a weight"},
                      CasoPesagem{"negative,overload,garbage,1", 0, 1.0, 4, "no valid weight then one"},
                      CasoPesagem{"0.030*5", 0.050, 0.030, 5,
                                  "four under the minimum discarded, fifth taken"},
                      CasoPesagem{"0.030,0.030,0.120", 0.050, 0.120, 3, "under the minimum then enough"},
                      CasoPesagem{"0.030*4,negative,unstable,0.030", 0.050, 0.030, 7,
                                  "only positive weights count as discarded"},
                      CasoPesagem{"0.050", 0.050, 0.050, 1, "exactly the minimum"},
                      CasoPesagem{"0.020", 0, 0.020, 1, "no minimum set"}),
    [](const auto& info) { return "caso" + std::to_string(info.index); });

TEST(Pesagem, CadaNovaLeituraRecomecaAContagemDeDescartes) {
    auto emu = IniciaEmulador("toledo", "0.030*5,0.030*5");
    TBalanca bal;
    bal.Config = ConfigPara(*emu, "TOLEDO");
    Leitor leitor;
    leitor.pesoMinimo = 0.050;
    leitor.Liga(bal);
    OperadorRoteiro op;
    EXPECT_EQ(EFimPesagem::Aceito, leitor.Le(bal, op));
    EXPECT_EQ(EFimPesagem::Aceito, leitor.Le(bal, op));
    EXPECT_EQ(10, emu->Pedidos());
}

struct CasoEscape {
    const char* roteiro;
    int escapeNaVolta;
    const char* nota;
};
std::ostream& operator<<(std::ostream& os, const CasoEscape& c) { return os << c.nota; }

class PesagemEscape : public ::testing::TestWithParam<CasoEscape> {};

TEST_P(PesagemEscape, EscapeEncerraSemPeso) {
    const CasoEscape& c = GetParam();
    auto emu = IniciaEmulador("toledo", c.roteiro);
    TBalanca bal;
    bal.Config = ConfigPara(*emu, "TOLEDO");
    Leitor leitor;
    leitor.Liga(bal);
    OperadorRoteiro op(c.escapeNaVolta);
    EXPECT_EQ(EFimPesagem::Escape, leitor.Le(bal, op, /*timeoutMs=*/200));
    EXPECT_EQ(c.escapeNaVolta, op.mensagens);
    EXPECT_EQ(c.escapeNaVolta, emu->Pedidos());
    EXPECT_TRUE(leitor.lendo);
    EXPECT_DOUBLE_EQ(0, leitor.quantidade);
}

INSTANTIATE_TEST_SUITE_P(Roteiros, PesagemEscape,
                         ::testing::Values(CasoEscape{"silent", 3, "a scale that never answers"},
                                           CasoEscape{"0", 4, "an empty plate"},
                                           CasoEscape{"negative", 2, "a negative weight"},
                                           CasoEscape{"garbage", 2, "garbage"},
                                           CasoEscape{"unstable,silent", 3, "unstable then silence"}),
                         [](const auto& info) { return "caso" + std::to_string(info.index); });

TEST(Pesagem, EscapeNaMesmaVoltaDoPesoAceitoEncerraComEscape) {
    auto emu = IniciaEmulador("toledo", "unstable,1.000");
    TBalanca bal;
    bal.Config = ConfigPara(*emu, "TOLEDO");
    Leitor leitor;
    leitor.Liga(bal);
    OperadorRoteiro op(2);
    EXPECT_EQ(EFimPesagem::Escape, leitor.Le(bal, op));
    EXPECT_DOUBLE_EQ(1.0, leitor.quantidade);  // the event ran; the caller decides
}

TEST(Pesagem, BalancaDesligadaNoMeioDaLeituraEncerraComErroSemTravar) {
    auto emu = IniciaEmulador("toledo", "unstable,unstable,unplug");
    TBalanca bal;
    bal.Config = ConfigPara(*emu, "TOLEDO");
    Leitor leitor;
    leitor.Liga(bal);
    OperadorRoteiro op;  // never presses Escape: only the error can end this
    EXPECT_THROW(leitor.Le(bal, op), ErroBalancaDesconectada);
    EXPECT_EQ(3, emu->Pedidos());
    EXPECT_FALSE(bal.Ativo());
    // The next reading tries to activate again and reports the missing port.
    EXPECT_THROW(leitor.Le(bal, op), ErroBalanca);
}

TEST(Pesagem, PortaQueNaoAbreEncerraComErro) {
    TBalanca bal;
    bal.Config.porta = "/dev/zorbal-nao-existe";
    Leitor leitor;
    leitor.Liga(bal);
    OperadorRoteiro op;
    EXPECT_THROW(leitor.Le(bal, op), ErroBalanca);
    EXPECT_EQ(0, op.mensagens);
}

TEST(Pesagem, UsaOOperadorDoProcessoPorPadrao) {
    auto emu = IniciaEmulador("toledo", "silent");
    auto op = std::make_shared<OperadorRoteiro>(2);
    DefineOperador(op);
    TBalanca bal;
    bal.Config = ConfigPara(*emu, "TOLEDO");
    bool lendo = true;
    EXPECT_EQ(EFimPesagem::Escape, AguardaPeso(
                                       bal, [&] { return lendo; }, Operador(), 100));
    EXPECT_EQ(2, op->mensagens);
    DefineOperador(nullptr);
}

TEST(PesoPendente, RegrasDoEventoDeLeitura) {
    struct {
        double peso, minimo;
        int antes;
        bool pendente;
        int depois;
    } const casos[] = {
        {1.0, 0, 0, false, 0},     {0.0, 0, 0, true, 0},
        {-1.0, 0, 0, true, 0},     {PesoSemValor::Invalida, 0.05, 2, true, 2},
        {0.03, 0.05, 0, true, 1},  {0.03, 0.05, 3, true, 4},
        {0.03, 0.05, 4, false, 4}, {0.05, 0.05, 0, false, 0},
        {0.06, 0.05, 2, false, 2},
    };
    for (const auto& c : casos) {
        int n = c.antes;
        EXPECT_EQ(c.pendente, PesoPendente(c.peso, c.minimo, n))
            << c.peso << " min " << c.minimo << " n " << c.antes;
        EXPECT_EQ(c.depois, n);
    }
}

}  // namespace
