// The file-exchange client against the payment-manager simulator, with each of its
// faults: not running, slow, approve, deny, die between status and answer, another
// operation's answer, garbage lines.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/tef/TefArquivos.h"
#include "tests/support/TempDir.h"
#include "tests/tef/SimuladorTef.h"

using namespace zorbal::tef;
namespace fs = std::filesystem;

namespace {

class TefArquivosTeste : public ::testing::Test {
  protected:
    void SetUp() override {
        sim = std::make_unique<SimuladorTef>(dir.path() + "/gp", formato);
        TTefParametros p;
        p.rota = TTefRota::TefDial;
        p.pastaReq = sim->Req();
        p.pastaResp = sim->Resp();
        p.pastaEstado = dir.path() + "/estado";
        p.formatoValor = formato == "virgula" ? TTefFormatoValor::Virgula : TTefFormatoValor::Centavos;
        // Short waits: a test of "not running" must not take the manager's 7 s.
        p.esperaStatusMs = 3000;
        p.esperaRespostaMs = 4000;
        tef.Configura(p);
        tef.DefineAguarda([this] { ++aguardas; });
    }
    std::vector<std::string> Diario() {
        std::vector<std::string> r;
        for (auto& t : tef.Pendentes()) r.push_back(t.nsu);
        return r;
    }

    std::string formato = "centavos";
    TempDir dir{"tef"};
    std::unique_ptr<SimuladorTef> sim;
    TTefArquivos tef;
    int aguardas = 0;
};

TEST_F(TefArquivosTeste, AprovaConfirmaENadaFicaPendente) {
    sim->Inicia();
    ASSERT_EQ(tef.Ativa(), TTefSituacao::Aprovada);
    auto t = tef.Cartao("20260305080000|7|1", "000123", Currency::FromCents(4230));
    ASSERT_EQ(t.situacao, TTefSituacao::Aprovada) << t.mensagem;
    EXPECT_TRUE(t.pendente());
    EXPECT_EQ(t.valor, Currency::FromCents(4230));
    EXPECT_EQ(t.documento, "000123");
    EXPECT_FALSE(t.comprovante.empty());
    EXPECT_GT(aguardas, 0);  // the screen was pumped while waiting
    // Kept on disk before the caller heard of it, with the caller's reference.
    auto p = tef.Pendentes();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].referencia, "20260305080000|7|1");
    EXPECT_EQ(p[0].etapa, TTefEtapa::Aprovada);
    EXPECT_EQ(sim->Estado(t.nsu), "pendente");
    ASSERT_TRUE(tef.MarcaFechada(t.id));
    EXPECT_EQ(tef.Pendentes()[0].etapa, TTefEtapa::Fechada);
    ASSERT_TRUE(tef.Confirma(t));
    EXPECT_EQ(sim->Estado(t.nsu), "confirmada");
    EXPECT_TRUE(Diario().empty());
    // Nothing of the exchange is left in the manager's folders.
    EXPECT_TRUE(fs::is_empty(sim->Req()));
}

TEST_F(TefArquivosTeste, DesfazDeixaOCartaoSemCobranca) {
    sim->Inicia();
    auto t = tef.Cartao("r", "1", Currency::FromCents(1000));
    ASSERT_EQ(t.situacao, TTefSituacao::Aprovada);
    ASSERT_TRUE(tef.Desfaz(t));
    EXPECT_EQ(sim->Estado(t.nsu), "desfeita");
    EXPECT_TRUE(Diario().empty());
}

TEST_F(TefArquivosTeste, GerenciadorParadoNaoResponde) {
    // Not running: no status file within the wait.
    EXPECT_EQ(tef.Ativa(), TTefSituacao::NaoResponde);
    auto t = tef.Cartao("r", "1", Currency::FromCents(1000));
    EXPECT_EQ(t.situacao, TTefSituacao::NaoResponde);
    EXPECT_EQ(t.mensagem, "TEF não responde");
    // The request is taken back: a manager started later must not charge it.
    EXPECT_FALSE(fs::exists(sim->Req() + "/IntPos.001"));
    EXPECT_TRUE(Diario().empty());
}

TEST_F(TefArquivosTeste, NegadaTrazAMensagemDoGerenciador) {
    sim->Controle({{"modo", "nega"}, {"mensagem", "SALDO INSUFICIENTE"}});
    sim->Inicia();
    auto t = tef.Cartao("r", "1", Currency::FromCents(1000));
    EXPECT_EQ(t.situacao, TTefSituacao::Recusada);
    EXPECT_EQ(t.mensagem, "SALDO INSUFICIENTE");
    EXPECT_TRUE(Diario().empty());
}

TEST_F(TefArquivosTeste, LentoAindaAprova) {
    sim->Controle({{"atraso_ms", 400}});
    sim->Inicia();
    auto t = tef.Cartao("r", "1", Currency::FromCents(1000));
    EXPECT_EQ(t.situacao, TTefSituacao::Aprovada);
    EXPECT_GE(tef.UltimaEsperaMs(), 800);
}

TEST_F(TefArquivosTeste, MorreEntreStatusERespostaNaoAprova) {
    sim->Controle({{"modo", "morre"}});
    sim->Inicia();
    auto t = tef.Cartao("r", "1", Currency::FromCents(1000));
    EXPECT_EQ(t.situacao, TTefSituacao::NaoResponde);
    EXPECT_TRUE(sim->Terminou());
    EXPECT_TRUE(Diario().empty());
    EXPECT_EQ(sim->Quantos("pendente"), 0);
}

TEST_F(TefArquivosTeste, RespostaDeOutraOperacaoEDescartada) {
    sim->Controle({{"modo", "outro_id"}});
    sim->Inicia();
    auto t = tef.Cartao("r", "1", Currency::FromCents(1000));
    ASSERT_EQ(t.situacao, TTefSituacao::Aprovada);
    EXPECT_NE(t.nsu, "999999");  // the stale answer's
    EXPECT_NE(t.finalizacao, "VELHA");
    EXPECT_EQ(sim->Estado(t.nsu), "pendente");
}

TEST_F(TefArquivosTeste, LinhasDeLixoNaoAtrapalham) {
    sim->Controle({{"modo", "lixo"}});
    sim->Inicia();
    auto t = tef.Cartao("r", "1", Currency::FromCents(1000));
    ASSERT_EQ(t.situacao, TTefSituacao::Aprovada);
    EXPECT_FALSE(t.nsu.empty());
    ASSERT_GE(t.comprovante.size(), 5u);
    for (const auto& l : t.comprovante) EXPECT_EQ(l.find("lixo"), std::string::npos);
}

TEST_F(TefArquivosTeste, AdministrativoECancelamento) {
    sim->Inicia();
    auto venda = tef.Cartao("r", "1", Currency::FromCents(1500));
    ASSERT_EQ(venda.situacao, TTefSituacao::Aprovada);
    ASSERT_TRUE(tef.Confirma(venda));
    auto adm = tef.Administrativa("adm");
    ASSERT_EQ(adm.situacao, TTefSituacao::Aprovada);
    EXPECT_FALSE(adm.comprovante.empty());
    ASSERT_TRUE(tef.Confirma(adm));
    auto cnc = tef.Cancela(venda);
    ASSERT_EQ(cnc.situacao, TTefSituacao::Aprovada) << cnc.mensagem;
    // The cancellation is a transaction of its own, pending until confirmed: the card stays
    // charged until then, and the cancellation is in the journal meanwhile.
    ASSERT_TRUE(cnc.pendente());
    EXPECT_NE(cnc.nsu, venda.nsu);
    EXPECT_EQ(cnc.valor, Currency::FromCents(1500));
    EXPECT_EQ(sim->Estado(venda.nsu), "confirmada");
    ASSERT_EQ(tef.Pendentes().size(), 1u);
    ASSERT_TRUE(tef.Confirma(cnc));
    EXPECT_EQ(sim->Estado(venda.nsu), "cancelada");
    EXPECT_TRUE(tef.Pendentes().empty());
    // Cancelled once: a second cancellation finds nothing to cancel.
    EXPECT_EQ(tef.Cancela(venda).situacao, TTefSituacao::Recusada);
}

class TefVirgula : public TefArquivosTeste {
  protected:
    TefVirgula() { formato = "virgula"; }
};
TEST_F(TefVirgula, ValorComVirgula) {
    sim->Inicia();
    auto t = tef.Cartao("r", "1", Currency::FromCents(26070));
    ASSERT_EQ(t.situacao, TTefSituacao::Aprovada);
    EXPECT_EQ(t.valor, Currency::FromCents(26070));
    EXPECT_EQ(sim->Transacoes()[t.nsu]["valor"], 26070);
}

TEST(TefRotas, BibliotecasDeFornecedorNaoEstaoNesteTerminal) {
    for (auto [rota, nome] :
         {std::pair{TTefRota::CliSiTef, "CliSiTef"}, std::pair{TTefRota::CliDTEF, "D-TEF"}}) {
        TTefArquivos tef;
        TTefParametros p;
        p.rota = rota;
        tef.Configura(p);
        EXPECT_FALSE(tef.Disponivel());
        EXPECT_EQ(tef.MotivoIndisponivel(), std::string(nome) + " não disponível neste terminal");
        auto t = tef.Cartao("r", "1", Currency::FromCents(100));
        EXPECT_EQ(t.situacao, TTefSituacao::Indisponivel);
        EXPECT_EQ(t.mensagem, tef.MotivoIndisponivel());
    }
}

}  // namespace
