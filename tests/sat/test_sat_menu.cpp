// The SAT entries of the technical menu, run as the operator runs them, over the emulator.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/menus/core/uMenuCmd.h"
#include "tests/sat/SatTeste.h"

using namespace sat_teste;

namespace {

class TelaMenu : public IMenuTela {
public:
    int Modo() override { return 0; }
    void DefineModo(int) override {}
    void MostraOperador() override {}
    void Timer(bool) override {}
    void Mensagem(const std::string& t) override {
        if (!t.empty()) mensagens.push_back(t);
    }
    void LimpaTrocoAnterior() override {}
    void FimDoComando() override {}
    std::vector<std::string> mensagens;
};

class MenuSat : public SatTeste {
protected:
    void Roda(const std::string& entrada) {
        ASSERT_EQ(Prepara(), 0);
        menu = std::make_unique<TMenuCmd>(*ecf, telaMenu);
        const auto l = menu->FazSubMenu(2, 0);
        ASSERT_NE(std::find(l.begin(), l.end(), entrada), l.end()) << entrada;
        op->mensagens.clear();
        EXPECT_TRUE(menu->Executa(entrada));
    }
    void TearDown() override {
        menu.reset();
        SatTeste::TearDown();
    }
    TelaMenu telaMenu;
    std::unique_ptr<TMenuCmd> menu;
};

TEST_F(MenuSat, ConsultarEstadoMostraOStatusSemMudarOTrace) {
    Roda("SAT-Consultar Estado");
    ASSERT_EQ(tela->textos.size(), 1u);
    EXPECT_NE(tela->textos[0].find("N Serie  = 900004019"), std::string::npos);
    EXPECT_EQ(ecf->Trace(), "N");
}

TEST_F(MenuSat, DesbloquearOBloqueioDoContribuinte) {
    Falhas("bloqueado=contribuinte\n");
    Roda("SAT-Desbloquear");
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].first, "SAT DESBLOQUEADO");
}

TEST_F(MenuSat, ExtrairLogsConfirmadoGeraOZip) {
    op->simNao.push_back(true);
    Roda("SAT-Extrair/Enviar LOGs");
    EXPECT_TRUE(std::filesystem::exists(Caminhos::Tmp() + "LogSat.zip"));
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, "LOG gerado : " + Caminhos::Tmp() + "LogSat.zip");
    EXPECT_NE(std::find(telaMenu.mensagens.begin(), telaMenu.mensagens.end(), "Extraindo Log..."), telaMenu.mensagens.end());
}

TEST_F(MenuSat, AtualizarRecusadoNadaFaz) {
    Roda("SAT-Atualizar Software");  // the confirmation answered "N"
    EXPECT_TRUE(telaMenu.mensagens.empty());
    EXPECT_TRUE(tela->textos.empty());
}

TEST_F(MenuSat, AtivarVinculaAAssinatura) {
    op->simNao.push_back(true);
    Roda("SAT-Ativar");
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, "SAT ATIVADO E VINCULADO");
}

}  // namespace
