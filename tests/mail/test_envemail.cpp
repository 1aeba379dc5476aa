// The e-mail form's core (TfEnvEmail) and the SAT log e-mail, against the SMTP stand-in,
// with the operator port of the tests: what the operator sees, what the server gets.
#include <gtest/gtest.h>

#include <fstream>

#include "backoffice/uEnvEmail.h"
#include "common/DateTime.h"
#include "common/ports/ISistema.h"
#include "tests/mail/ServidorSmtp.h"
#include "tests/support/OperadorScript.h"
#include "tests/support/TempDir.h"

using mail_teste::ServidorSmtp;

namespace {

// One fixed instant serves as the form's time and as the clock; the expected footer below shows it
// as 13-12-2026 at 09:05:07.
const TDateTime kQuando = EncodeDateTime(2026, 12, 13, 9, 5, 7);

// Replaces the system clock for each test in SetUp and is removed in TearDown so later tests get
// the default back.
class RelogioFixo : public ISistema {
  public:
    std::chrono::system_clock::time_point Agora() const override { return ParaTimePoint(kQuando); }
};

class OperadorEmail : public OperadorScript {
  public:
    // Records window calls in order, so a test can check that every open is followed by a close.
    std::vector<std::string> janela;  // "abre:<address>" / "fecha"
    void EnviandoEmailAbre(const std::string& e) override { janela.push_back("abre:" + e); }
    void EnviandoEmailFecha() override { janela.push_back("fecha"); }
};

// Member order matters: dir is built before srv, which puts its folder inside it, and srv is
// destroyed first, stopping the server before the temporary folder goes.
class EnvEmail : public ::testing::Test {
  protected:
    void SetUp() override {
        relogio = std::make_shared<RelogioFixo>();
        DefineSistema(relogio);
    }
    void TearDown() override { DefineSistema(nullptr); }

    // The contact fields set here are the ones that appear in the body's footer.
    TContaEmail conta() const {
        TContaEmail c;
        c.Smtp = srv.Conta();
        c.Suporte = "suporte@zorbal.teste";
        c.Telefone = "(11) 5555-0101";
        c.Email = "contato@zorbal.teste";
        c.Site = "zorbal.teste";
        return c;
    }

    std::shared_ptr<RelogioFixo> relogio;
    TempDir dir{"zorbal-envemail"};
    ServidorSmtp srv{dir / "caixa"};
    OperadorEmail op;
};

// Empty and whitespace-only addresses must be rejected before any window or message; the server is
// never started, so nothing could be sent anyway.
TEST_F(EnvEmail, DestinatariosEmBrancoNaoMostramNadaERespondemFalso) {
    for (const char* email : {"", "   ", "\t"}) {
        TfEnvEmail f(op, conta(), kQuando);
        f.email = email;
        f.assunto = "x";
        EXPECT_FALSE(f.enviar());
    }
    EXPECT_TRUE(op.janela.empty());
    EXPECT_TRUE(op.mensagens.empty());
}

// Checks the exact frame: CRLF line ends, body lines inserted unchanged (the <b> tag is not
// escaped) and the footer built from the fixed instant and the account's contacts.
TEST_F(EnvEmail, CorpoNaMolduraComDataHoraERodape) {
    TfEnvEmail f(op, conta(), kQuando);
    f.corpo = {"<b>linha 1</b>", "linha 2<br>"};
    const std::string h = f.CorpoHtml();
    const std::string esperado =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\r\n"
        "\"http://www.w3.org/TR/html4/loose.dtd\">\r\n"
        "<html><body>\r\n<br>\r\n<br>\r\n<br>\r\n"
        "<tr align=\"left\" >\r\n"
        "<th width=20%> <font face=\"Verdana\" size=2 color=#003300> \r\n"
        "<br>\r\n<br>\r\n"
        "<b>linha 1</b>\r\nlinha 2<br>\r\n"
        "<br>\r\n<br>\r\n"
        "<tr align=\"left\">\r\n"
        "<th width=20%> <font face=\"Verdana\" size=2 color=#003322> \r\n"
        "<br>\r\n<br>\r\n<br>\r\n"
        "<strong> Email enviado em 13-12-2026\r\n"
        " às 09:05:07! </strong>\r\n"
        "<br>\r\n"
        "<br> Enviado por sistema automatizado através de conta de email não monitorada.\r\n"
        "<br> Por favor NAO RESPONDA através deste email.\r\n"
        "<br> Para contatar-nos você tem os seguintes canais :\r\n"
        "<br> Telefone : (11) 5555-0101\r\n"
        "<br> Email : contato@zorbal.teste\r\n"
        "<br> Site  : zorbal.teste\r\n"
        "</body></html>\r\n";
    EXPECT_EQ(h, esperado);
}

TEST_F(EnvEmail, EnviaComJanelaAbertaEFechadaEBombeiaDuranteOEnvio) {
    // A 0.4-second delay per message keeps the send in flight long enough for the operator's pump
    // count to pass 3.
    srv.Inicia(true, 0.4);
    TfEnvEmail f(op, conta(), kQuando);
    TCli emi;
    emi.nom = "MERCADO O'BRIEN";
    f.cli = emi;
    // The trailing semicolon must not add an empty recipient; the server records exactly two.
    f.email = "a@x.teste;b@y.teste;";
    f.assunto = "Teste";
    f.corpo = {"oi"};
    // A missing attachment path is sent with no attachment and no error shown.
    f.arq = dir / "nao-existe.log";
    ASSERT_TRUE(f.enviar());
    EXPECT_EQ(op.janela, (std::vector<std::string>{"abre:a@x.teste;b@y.teste;", "fecha"}));
    EXPECT_GT(op.bombeios, 3);  // the screen thread kept pumping while the server waited
    EXPECT_TRUE(op.mensagens.empty());
    ASSERT_EQ(srv.Recebidas(), 1);
    const auto j = srv.Mensagem(1);
    EXPECT_EQ(j["rcpt_tos"].size(), 2u);
    EXPECT_TRUE(j["anexos"].empty());
    EXPECT_EQ(j["html"], f.CorpoHtml());
}

// A wrong password must yield one message that starts with the error class and reason, never
// contains the password, and still closes the window.
TEST_F(EnvEmail, LoginRecusadoMostraClasseEMotivoSemASenha) {
    srv.Inicia();
    TContaEmail c = conta();
    c.Smtp.Senha = "errada-e-secreta";
    TfEnvEmail f(op, c, kQuando);
    f.email = "a@x.teste";
    f.assunto = "Teste";
    EXPECT_FALSE(f.enviar());
    ASSERT_EQ(op.mensagens.size(), 1u);
    EXPECT_EQ(op.mensagens[0].rfind("ESmtpAutenticacao - SMTP : ERRO DE AUTENTICAÇÃO : ", 0), 0u)
        << op.mensagens[0];
    EXPECT_EQ(op.mensagens[0].find("errada-e-secreta"), std::string::npos);
    EXPECT_EQ(op.janela.back(), "fecha");
    // UltimoErro holds the same text as the shown message, without the trailing "|".
    EXPECT_EQ(f.UltimoErro() + "|", op.mensagens[0]);

    // mstErro false: the same failure, nothing shown.
    op.mensagens.clear();
    TfEnvEmail g(op, c, kQuando);
    g.email = "a@x.teste";
    g.mstErro = false;
    EXPECT_FALSE(g.enviar());
    EXPECT_TRUE(op.mensagens.empty());
    // Neither attempt got past authentication, so the folder holds no message.
    EXPECT_EQ(srv.Recebidas(), 0);
}

// The SAT status lines contain <, > and &, which must reach the HTML escaped, while the
// attachment's bytes must come back from the server unchanged.
TEST_F(EnvEmail, EnviaLogEscapaOsValoresDoSatEAnexaOArquivo) {
    srv.Inicia();
    const std::string zip = dir / "LogSat.zip";
    std::ofstream(zip, std::ios::binary) << std::string("PK\x03\x04zip", 7);
    TCli emi;
    emi.nom = "MERCADO ZORBAL";
    const std::vector<std::string> status = {"Resposta = 10000 - <ok> & pronto", "N Serie  = 900004019"};
    ASSERT_TRUE(EnviaLog(op, conta(), emi, status, zip));
    const auto j = srv.Mensagem(1);
    EXPECT_EQ(j["assunto"], "Envio de LOG SAT de MERCADO ZORBAL");
    EXPECT_EQ(j["rcpt_tos"], (std::vector<std::string>{"suporte@zorbal.teste"}));
    const std::string h = j["html"];
    EXPECT_NE(
        h.find("Envio de LOG - Dados do SAT : <br>\r\nResposta = 10000 - &lt;ok&gt; &amp; pronto<br>\r\n"
               "N Serie  = 900004019<br>\r\n"),
        std::string::npos)
        << h;
    EXPECT_EQ(srv.Anexo(1, "LogSat.zip"), std::string("PK\x03\x04zip", 7));
}

// With no file, the defaults apply and the sender equals the user; with an [EMAIL] section every
// key overrides its field, and VERIFICA CERTIFICADO=NAO turns verification off.
TEST(ContaEmail, PadroesEChavesDoConfigIni) {
    TempDir d("zorbal-contaemail");
    const TContaEmail p = LeContaEmail(d / "nao-existe.ini");
    EXPECT_EQ(p.Smtp.Porta, 587);
    EXPECT_EQ(p.Smtp.Senha, "kelmo3841");
    EXPECT_EQ(p.Smtp.Usuario, p.Smtp.Remetente);
    EXPECT_TRUE(p.Smtp.VerificaCertificado);
    EXPECT_FALSE(p.Suporte.empty());

    std::ofstream(d / "config.ini")
        << "[EMAIL]\nSERVIDOR=mail.loja.teste\nPORTA=2525\nREMETENTE=pdv@loja.teste\n"
           "USUARIO=login\nSENHA=outra\nVERIFICA CERTIFICADO=NAO\nCERTIFICADO CA=/x/ca.pem\n"
           "SUPORTE=s@x.teste\nTELEFONE=1\nEMAIL CONTATO=c@x.teste\nSITE=x.teste\n";
    const TContaEmail c = LeContaEmail(d / "config.ini");
    EXPECT_EQ(c.Smtp.Host, "mail.loja.teste");
    EXPECT_EQ(c.Smtp.Porta, 2525);
    EXPECT_EQ(c.Smtp.Remetente, "pdv@loja.teste");
    EXPECT_EQ(c.Smtp.Usuario, "login");
    EXPECT_EQ(c.Smtp.Senha, "outra");
    EXPECT_FALSE(c.Smtp.VerificaCertificado);
    EXPECT_EQ(c.Smtp.CaCertificados, "/x/ca.pem");
    EXPECT_EQ(c.Suporte, "s@x.teste");
    EXPECT_EQ(c.Telefone, "1");
    EXPECT_EQ(c.Email, "c@x.teste");
    EXPECT_EQ(c.Site, "x.teste");
}

}  // namespace
