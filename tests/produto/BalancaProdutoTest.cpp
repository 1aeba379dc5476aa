// Weighed items read from a serial scale: the real driver over a pseudo-terminal
// with the scale emulator on the other side, the operator port scripted.
#include <gtest/gtest.h>

#include <memory>

#include "fiscal/produto/uProduto.h"
#include "platform/scale/ComponenteBalanca.h"
#include "tests/produto/CatalogoTeste.h"
#include "tools/scale-emulator/EmuladorBalanca.h"

namespace {

using emuladorbalanca::TEmuladorBalanca;

class PesagemProduto : public ::testing::Test {
  protected:
    InstalacaoTeste inst;
    std::unique_ptr<TEmuladorBalanca> emu;
    std::shared_ptr<OperadorScript> op = std::make_shared<OperadorScript>();

    void SetUp() override {
        TSQLiteConexao ite(Caminhos::TavriIte());
        InsereAliquotas(ite);
        InsereItem(ite, {.cod = 500, .tip = "P", .vnd = 9.99});
        InsereItem(ite, {.cod = 501, .tip = "V", .vnd = 2.00});
        InsereItem(ite, {.cod = 601, .tip = "P"});
        InsereItem(ite, {.cod = 7891000000011, .vnd = 10.00});
        op->escapeAposConsultas = 0;  // nobody holds Escape unless a test says so
        DefineOperador(op);
    }
    void TearDown() override { DefineOperador(inst.operador); }

    // Starts the emulator with `roteiro` and writes the settings that point the
    // terminal at it.
    void Balanca(const std::string& roteiro, ConfigTeste cfg = {}) {
        emu = std::make_unique<TEmuladorBalanca>(emuladorbalanca::EProtocolo::Toledo,
                                                 emuladorbalanca::LeRoteiro(roteiro));
        emu->Inicia();
        cfg.pesoVariavel = "BALANCA";
        cfg.porta = emu->Escravo();
        GravaConfig(cfg);
    }
};

struct CasoPeso {
    const char* nota;
    const char* roteiro;
    int pesoMinimo;       // grams
    const char* truncar;  // "S" or "N"
    const char* ecf;
    double qtd;
    const char* total;
    int pedidos;
};
std::ostream& operator<<(std::ostream& os, const CasoPeso& c) { return os << c.nota; }

class PesoAceito : public PesagemProduto, public ::testing::WithParamInterface<CasoPeso> {};

TEST_P(PesoAceito, LinhaComOPeso) {
    const CasoPeso& c = GetParam();
    ConfigTeste cfg;
    cfg.pesoMinimo = c.pesoMinimo;
    cfg.truncar = c.truncar;
    Balanca(c.roteiro, cfg);
    TProduto p;
    ASSERT_NE(nullptr, p.bal());
    p.Setecf_model(c.ecf);
    p.cod = "500";
    EXPECT_EQ(0, p.busca());
    EXPECT_DOUBLE_EQ(c.qtd, p.qtd());
    EXPECT_EQ(Reais(c.total), p.tot) << p.tot.ToString();
    EXPECT_EQ(c.pedidos, emu->Pedidos());
    EXPECT_EQ(0, p.LendoBal());
    EXPECT_EQ(c.pedidos, op->bombeios);  // the screen was served once per poll
    EXPECT_TRUE(op->prompts.empty());
    // The scale stays active after a reading.
    EXPECT_TRUE(p.bal()->Ativo());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PesoAceito,
    ::testing::Values(
        CasoPeso{"good weight", "1.250", 0, "S", "", 1.25, "12.48", 1},  // 12.4875 cut
        CasoPeso{"good weight, rounding", "1.250", 0, "N", "", 1.25, "12.49", 1},
        // 12.49 / 9.99 = 1.25025...: the quantity follows the rounded total.
        CasoPeso{"good weight, rounding, SAT", "1.250", 0, "N", "SAT", 1.2502, "12.49", 1},
        CasoPeso{"unstable, then stable", "unstable,unstable,0.750", 0, "S", "", 0.75, "7.49", 3},
        CasoPeso{"empty plate, negative, overload, garbage, then a weight",
                 "0,negative,overload,garbage,0.500", 0, "S", "", 0.5, "4.99", 5},
        CasoPeso{"under the minimum, then over it", "0.030,0.030,0.500", 50, "S", "", 0.5, "4.99", 3},
        // Four under-minimum weights are discarded, the fifth is taken.
        CasoPeso{"PESO MINIMO 50 and five readings of 0.030", "0.030*5", 50, "S", "", 0.03, "0.29", 5}));

TEST_F(PesagemProduto, SilencioAteEscape) {
    Balanca("silent");
    TProduto p;
    op->escapeAposConsultas = 3;
    p.cod = "500";
    EXPECT_EQ(-1, p.busca());
    EXPECT_EQ(3, emu->Pedidos());
    EXPECT_EQ(0, p.LendoBal());
    EXPECT_TRUE(p.tot.IsZero());
}

TEST_F(PesagemProduto, ZeroENegativoAteEscape) {
    Balanca("0,negative,0,negative");
    TProduto p;
    op->escapeAposConsultas = 4;
    p.cod = "500";
    EXPECT_EQ(-1, p.busca());
    EXPECT_EQ(4, emu->Pedidos());
    EXPECT_TRUE(p.tot.IsZero());
}

TEST_F(PesagemProduto, EscapeNaLeituraQueTrouxePeso) {
    // The operator asked to stop: the line is not taken.
    Balanca("1.250");
    TProduto p;
    op->escapeAposConsultas = 1;
    p.cod = "500";
    EXPECT_EQ(-1, p.busca());
    EXPECT_EQ(0, p.LendoBal());
}

TEST_F(PesagemProduto, TelaEncerraALeitura) {
    // The main screen's Escape clears LendoBal while the loop pumps messages.
    Balanca("silent");
    TProduto p;
    op->aoBombear = [&] {
        if (op->bombeios == 2) p.SetLendoBal(0);
    };
    p.cod = "500";
    EXPECT_EQ(-1, p.busca());
    EXPECT_EQ(2, emu->Pedidos());
}

TEST_F(PesagemProduto, PesoQueNaoDaCentavo) {
    // 0.001 kg x 9.99 = 0.00999, cut to 0.00: no positive total.
    Balanca("0.001");
    TProduto p;
    p.cod = "500";
    EXPECT_EQ(-1, p.busca());
}

struct CasoFalha {
    const char* nota;
    const char* roteiro;
};
std::ostream& operator<<(std::ostream& os, const CasoFalha& c) { return os << c.nota; }

class BalancaFalha : public PesagemProduto, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(BalancaFalha, FalhaGeralSemLinha) {
    Balanca(GetParam().roteiro);
    TProduto p;
    ASSERT_NE(nullptr, p.bal());
    p.cod = "500";
    EXPECT_EQ(-4, p.busca());
    EXPECT_EQ("Falha Geral", TProduto::TraduzErroProduto(-4));
    EXPECT_EQ(0, p.LendoBal());
    EXPECT_TRUE(p.tot.IsZero());
    // Other items still sell.
    p.limpa();
    p.cod = "7891000000011";
    EXPECT_EQ(0, p.busca());
    EXPECT_EQ(Reais("10.00"), p.tot);
    // A weighed item again: the scale is gone for good, so the lookup ends
    // with its code instead of waiting on a dead port.
    p.limpa();
    p.cod = "500";
    EXPECT_EQ(-4, p.busca());
}

INSTANTIATE_TEST_SUITE_P(Casos, BalancaFalha,
                         ::testing::Values(CasoFalha{"unplugged", "unplug"},
                                           CasoFalha{"unstable, then unplugged", "unstable,unplug"},
                                           CasoFalha{"cut in the middle of an answer", "cut"}));

TEST_F(PesagemProduto, ConsultaDePrecoNaoLeABalanca) {
    Balanca("1.250");
    TProduto p;
    p.cod = "500";
    p.psq = "S";
    EXPECT_EQ(0, p.busca());
    EXPECT_EQ(0, emu->Pedidos());
    EXPECT_TRUE(p.tot.IsZero());
}

TEST_F(PesagemProduto, MultiplicadorDispensaABalanca) {
    Balanca("1.250");
    TProduto p;
    p.cod = "500";
    p.Setqtd(2);
    EXPECT_EQ(0, p.busca());
    EXPECT_EQ(0, emu->Pedidos());
    EXPECT_EQ(Reais("19.98"), p.tot);
}

TEST_F(PesagemProduto, ItemSemPrecoNaoEhPesado) {
    Balanca("1.250");
    TProduto p;
    p.cod = "601";
    EXPECT_EQ(-7, p.busca());
    EXPECT_EQ(0, emu->Pedidos());
}

TEST_F(PesagemProduto, ItemVariavelNaoEhPesado) {
    Balanca("1.250");
    TProduto p;
    p.cod = "501";
    EXPECT_EQ(0, p.busca());
    EXPECT_EQ(0, emu->Pedidos());
    EXPECT_EQ(Reais("2.00"), p.tot);
}

}  // namespace
