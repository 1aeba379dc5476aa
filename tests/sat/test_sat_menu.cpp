// The SAT entries of the technical menu, run as the operator runs them, over the emulator.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/ports/ISistema.h"
#include "frontend/menus/core/uMenuCmd.h"
#include "store/uDM.h"
#include "tests/mail/ServidorSmtp.h"
#include "tests/sat/SatTeste.h"
#include "tests/support/TempDir.h"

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
        menu = std::make_unique<TMenuCmd>(*ecf, telaMenu, DM(), Sistema(), ecf->Pastas());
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

TEST_F(MenuSat, TesteFimAFimMostraOCFeDeTesteSemGastarNumero) {
    Roda("SAT-Teste Fim a Fim");
    EXPECT_TRUE(op->mensagens.empty()) << op->mensagens[0].first << " " << op->mensagens[0].second;
    ASSERT_EQ(tela->textos.size(), 1u);
    const std::string& t = tela->textos[0];
    EXPECT_NE(t.find("Resposta = 09000 - Emitido com sucesso"), std::string::npos) << t;
    EXPECT_NE(t.find("CF-e     = 000001"), std::string::npos) << t;
    EXPECT_NE(t.find("Emissão  = 05/03/2026 14:30:15"), std::string::npos) << t;
    const auto chave = t.find("Chave    = 35");
    ASSERT_NE(chave, std::string::npos) << t;
    EXPECT_EQ(t.find('\n', chave) - chave, std::string("Chave    = ").size() + 44) << t;
    // The test is no sale: the unit's numbering and last sale stay as they were.
    tela->textos.clear();
    EXPECT_TRUE(menu->Executa("SAT-Consultar Estado"));
    ASSERT_EQ(tela->textos.size(), 1u);
    EXPECT_NE(tela->textos[0].find("Ult CFe  = \n"), std::string::npos) << tela->textos[0];
}

// A unit that refuses the test (blocked, busy) shows its code and message in the error box.
struct CasoFimAFim {
    const char* falhas;
    const char* linha1;
    const char* linha2;
};
void PrintTo(const CasoFimAFim& c, std::ostream* os) { *os << c.falhas; }

class MenuSatFimAFimFalha : public MenuSat, public ::testing::WithParamInterface<CasoFimAFim> {};

TEST_P(MenuSatFimAFimFalha, MostraARecusa) {
    Falhas(GetParam().falhas);
    Roda("SAT-Teste Fim a Fim");
    EXPECT_TRUE(tela->textos.empty());
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, GetParam().linha1);
    EXPECT_EQ(op->mensagens.back().second, GetParam().linha2);
}

INSTANTIATE_TEST_SUITE_P(Respostas, MenuSatFimAFimFalha,
                         ::testing::Values(CasoFimAFim{"bloqueado=sefaz\n", "9099", "SAT bloqueado"},
                                           CasoFimAFim{"ocupado\n", "9098",
                                                       "SAT em processamento. Tente novamente."}));

// The account of the e-mail pointed at the SMTP stand-in.
std::string ConfigEmail(const mail_teste::ServidorSmtp& srv) {
    const auto c = srv.Conta();
    return "[EMAIL]\nSERVIDOR=127.0.0.1\nPORTA=" + std::to_string(c.Porta) + "\nREMETENTE=" + c.Remetente +
           "\nSENHA=" + c.Senha + "\nCERTIFICADO CA=" + c.CaCertificados +
           "\nSUPORTE=suporte@zorbal.teste;\nTELEFONE=(11) 5555-0101\nEMAIL CONTATO=contato@zorbal.teste\n"
           "SITE=zorbal.teste\n";
}

TEST_F(MenuSat, ExtrairLogsConfirmadoGeraOZipEEnviaAoSuporte) {
    TempDir caixa("zorbal-smtp");
    mail_teste::ServidorSmtp srv(caixa.path());
    srv.Inicia();
    op->simNao.push_back(true);
    ASSERT_EQ(Prepara(ConfigEmail(srv)), 0);
    op->mensagens.clear();
    menu = std::make_unique<TMenuCmd>(*ecf, telaMenu, DM(), Sistema(), ecf->Pastas());
    EXPECT_TRUE(menu->Executa("SAT-Extrair/Enviar LOGs"));

    const std::string zip = Caminhos::Tmp() + "LogSat.zip";
    EXPECT_TRUE(std::filesystem::exists(zip));
    EXPECT_TRUE(op->mensagens.empty()) << op->mensagens[0].first;
    EXPECT_NE(std::find(telaMenu.mensagens.begin(), telaMenu.mensagens.end(), "Extraindo Log..."),
              telaMenu.mensagens.end());
    EXPECT_NE(std::find(telaMenu.mensagens.begin(), telaMenu.mensagens.end(),
                        "LOG gerado : " + zip + " enviando..."),
              telaMenu.mensagens.end());

    ASSERT_EQ(srv.Recebidas(), 1);
    const auto j = srv.Mensagem(1);
    EXPECT_EQ(j["rcpt_tos"], (std::vector<std::string>{"suporte@zorbal.teste"}));
    EXPECT_EQ(j["assunto"], "Envio de LOG SAT de " + ecf->Emi().nom);
    EXPECT_NE(j["de"].get<std::string>().find(ecf->Emi().nom), std::string::npos);
    const std::string html = j["html"];
    EXPECT_NE(html.find("Envio de LOG - Dados do SAT : "), std::string::npos);
    for (const auto& l : ecf->StatusSAT()) EXPECT_NE(html.find(l + "<br>"), std::string::npos) << l;
    EXPECT_NE(html.find("<strong> Email enviado em 05-03-2026"), std::string::npos);
    EXPECT_NE(html.find(" às 14:30:15! </strong>"), std::string::npos);
    EXPECT_NE(html.find("<br> Telefone : (11) 5555-0101"), std::string::npos);
    EXPECT_NE(html.find("<br> Site  : zorbal.teste"), std::string::npos);
    EXPECT_EQ(srv.Anexo(1, "LogSat.zip"), fiscal_teste::LeArquivo(zip));
}

TEST_F(MenuSat, ExtrairLogsComServidorForaAvisaOErroDeConexao) {
    TempDir caixa("zorbal-smtp");
    mail_teste::ServidorSmtp srv(caixa.path());
    srv.Inicia();
    const std::string cfg = ConfigEmail(srv);
    srv.Para();
    op->simNao.push_back(true);
    ASSERT_EQ(Prepara(cfg), 0);
    op->mensagens.clear();
    menu = std::make_unique<TMenuCmd>(*ecf, telaMenu, DM(), Sistema(), ecf->Pastas());
    EXPECT_TRUE(menu->Executa("SAT-Extrair/Enviar LOGs"));
    ASSERT_EQ(op->mensagens.size(), 2u);
    EXPECT_EQ(op->mensagens[0].first.rfind("ESmtpConexao - SMTP : ERRO DE CONEXÃO : ", 0), 0u)
        << op->mensagens[0].first;
    EXPECT_EQ(op->mensagens[1].first, "Erro no envio....");
}

TEST_F(MenuSat, AtualizarRecusadoNadaFaz) {
    Roda("SAT-Atualizar Software");  // the confirmation answered "N"
    EXPECT_TRUE(telaMenu.mensagens.empty());
    EXPECT_TRUE(tela->textos.empty());
}

TEST_F(MenuSat, AtivarVinculaAAssinatura) {
    // The emulated unit comes activated for this CNPJ (04003): not told as activated now.
    op->simNao.push_back(true);
    Roda("SAT-Ativar");
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, "SAT JÁ ESTAVA ATIVADO");
    EXPECT_EQ(op->mensagens.back().second, "ASSINATURA VINCULADA");
}

TEST_F(MenuSat, AtivarNovaUnidadeDizAtivado) {
    std::filesystem::remove(Caminhos::Bin() + "sat-emulador.json");
    fiscal_teste::GravaArquivo(Caminhos::Bin() + "sat-emulador.json", R"({"ativado": false})");
    op->simNao.push_back(true);
    Roda("SAT-Ativar");
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, "SAT ATIVADO E VINCULADO");
}

// A unit that answers a failure code is never told as activated: the operator reads the
// unit's code and message.
TEST_F(MenuSat, AtivacaoRecusadaNuncaDizAtivado) {
    for (const char* codigo : {"04004", "04005"}) {
        SCOPED_TRACE(codigo);
        op->mensagens.clear();
        Falhas(std::string("ativacao=") + codigo + "\n");
        op->simNao.push_back(true);
        Roda("SAT-Ativar");
        ASSERT_EQ(op->mensagens.size(), 1u) << op->mensagens.back().first;
        EXPECT_EQ(op->mensagens[0].first, std::to_string(std::stoi(codigo)));
        EXPECT_NE(op->mensagens[0].second.find(std::string(codigo) == "04004" ? "uso cessado" : "SEFAZ"),
                  std::string::npos)
            << op->mensagens[0].second;
        for (auto& m : op->mensagens) EXPECT_EQ(m.first.find("ATIVADO"), std::string::npos);
    }
}

// DOCUMENTOS PENDENTES is on the operation menu whatever [MENU] BANCO DE DADOS says: it lists
// each paid sale whose CF-e is not out with its reason; the operator issues one again (S) and
// cancels another (N, then the cancellation confirmed).
TEST_F(MenuSat, DocumentosPendentesEmiteUmECancelaOutro) {
    ASSERT_EQ(Prepara(), 0);
    for (int trn : {1, 2}) {
        Venda(trn, {ItemSat{}}, {{"DIN", Currency::FromUnits(30)}});
        DM().dbPDV->Executa("update cdcup00c set PagPnd=? where PagTrn=?", {"SAT EM PROCESSAMENTO", trn});
    }
    menu = std::make_unique<TMenuCmd>(*ecf, telaMenu, DM(), Sistema(), ecf->Pastas());
    const auto l = menu->FazSubMenu(1, 0);
    ASSERT_NE(std::find(l.begin(), l.end(), "DOCUMENTOS PENDENTES"), l.end());
    op->linhasEscolhidas = {0, 0};  // the first of the list each time; then Escape
    op->simNao = {true, false, true};
    op->cancelamentos = {{"S", 0}};
    EXPECT_TRUE(menu->Executa("DOCUMENTOS PENDENTES"));
    ASSERT_GE(op->listas.size(), 2u);
    ASSERT_EQ(op->listas[0].second.size(), 2u);
    EXPECT_NE(op->listas[0].second[0].find("000001"), std::string::npos);
    EXPECT_NE(op->listas[0].second[0].find("SAT EM PROCESSAMENTO"), std::string::npos);
    EXPECT_NE(op->listas[0].second[0].find("25,90"), std::string::npos) << op->listas[0].second[0];
    ASSERT_EQ(op->listas[1].second.size(), 1u);
    EXPECT_EQ(Texto("select PagSta||'|'||PagPnd||'|'||PagDev from cdcup00c where PagTrn=1"), "O||N");
    EXPECT_EQ(Texto("select PagDev from cdcup00c where PagTrn=2"), "S");
    EXPECT_EQ(ecf->ContaDocumentosPendentes(), 0);
    EXPECT_EQ(XmlGravado(2), "");
}

}  // namespace
