// The SMTP client against the real stand-in server (aiosmtpd with STARTTLS and AUTH
// required), reading back what the server received.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/mail/ClienteSmtp.h"
#include "tests/mail/ServidorSmtp.h"
#include "tests/support/TempDir.h"

using namespace zorbal::mail;
using mail_teste::ServidorSmtp;

namespace {

// 2026-12-13 18:57:59 in UTC; the tests never read the machine's clock.
constexpr std::time_t kAgora = 1797188279;

void escreve(const std::string& caminho, const std::string& bytes) {
    std::ofstream f(caminho, std::ios::binary);
    f << bytes;
}

// Bytes that a careless encoder would break: NUL, CR/LF alone, a line of a single dot
// (the end of DATA), non-ASCII.
std::string bytesDificeis() {
    std::string b = "PK\x03\x04";
    b += std::string("\0\r\n.\r\n..\n\r.\xff\xfe", 14);
    for (int i = 0; i < 3000; ++i) b += static_cast<char>((i * 37 + 11) & 0xFF);
    return b;
}

class Smtp : public ::testing::Test {
  protected:
    TempDir dir{"zorbal-smtp"};
    ServidorSmtp srv{dir / "caixa"};

    TMensagemEmail mensagem() const {
        TMensagemEmail m;
        m.NomeRemetente = "PADARIA SÃO JOÃO LTDA";
        m.Destinatarios = SeparaDestinatarios("suporte@zorbal.teste;gerente@loja.teste;");
        m.Assunto = "Envio de LOG SAT de PADARIA SÃO JOÃO LTDA";
        m.Html =
            "<html><body>\r\n<br>Resposta = 10000 - Resposta com Sucesso<br>\r\n<br>Operação = "
            "DESBLOQUEADO<br>\r\n"
            "</body></html>\r\n";
        m.Data = kAgora;
        return m;
    }
};

TEST_F(Smtp, EntregaAMensagemComEstruturaDestinatariosEAnexo) {
    srv.Inicia();
    const std::string anexo = dir / "LogSat.zip";
    escreve(anexo, bytesDificeis());
    TMensagemEmail m = mensagem();
    m.Anexos = {anexo};
    TClienteSmtp(srv.Conta()).Envia(m);

    ASSERT_EQ(srv.Recebidas(), 1);
    const auto j = srv.Mensagem(1);
    EXPECT_TRUE(j["tls"].get<bool>());
    EXPECT_TRUE(j["autenticado"].get<bool>());
    EXPECT_EQ(j["mail_from"], ServidorSmtp::kUsuario);
    EXPECT_EQ(j["rcpt_tos"], (std::vector<std::string>{"suporte@zorbal.teste", "gerente@loja.teste"}));
    EXPECT_EQ(j["para"], "suporte@zorbal.teste, gerente@loja.teste");
    EXPECT_EQ(j["assunto"], "Envio de LOG SAT de PADARIA SÃO JOÃO LTDA");
    EXPECT_EQ(j["de"], std::string("PADARIA SÃO JOÃO LTDA <") + ServidorSmtp::kUsuario + ">");
    EXPECT_NE(j["data"].get<std::string>().find("2026"), std::string::npos);
    EXPECT_EQ(j["disposicao"], "inline");
    // One Message-ID that Python's RFC 5322 parser reads without a defect, on the sender's domain.
    EXPECT_EQ(j["id_mensagem_contagem"], 1);
    EXPECT_TRUE(j["id_mensagem_defeitos"].empty()) << j["id_mensagem_defeitos"].dump();
    const std::string id = j["id_mensagem"].get<std::string>();
    EXPECT_EQ(id.front(), '<');
    EXPECT_EQ(id.back(), '>');
    const std::string remetente = ServidorSmtp::kUsuario;
    EXPECT_EQ(id.substr(id.find('@')), remetente.substr(remetente.find('@')) + ">") << id;

    // multipart/alternative ( text/plain, multipart/related ( text/html, the file ) )
    const auto& e = j["estrutura"];
    EXPECT_EQ(e["tipo"], "multipart/alternative");
    ASSERT_EQ(e["partes"].size(), 2u);
    EXPECT_EQ(e["partes"][0]["tipo"], "text/plain");
    const auto& rel = e["partes"][1];
    EXPECT_EQ(rel["tipo"], "multipart/related");
    ASSERT_EQ(rel["partes"].size(), 2u);
    EXPECT_EQ(rel["partes"][0]["tipo"], "text/html");
    EXPECT_EQ(rel["partes"][1]["arquivo"], "LogSat.zip");
    EXPECT_EQ(rel["partes"][1]["tipo"], "application/zip");

    // The body arrives as typed, in both forms.
    EXPECT_EQ(j["html"], m.Html);
    EXPECT_EQ(j["texto"], m.Html);
    ASSERT_EQ(j["anexos"].size(), 1u);
    EXPECT_EQ(srv.Anexo(1, "LogSat.zip"), bytesDificeis());
}

TEST_F(Smtp, AnexoQueNaoExisteVaiSemEle) {
    srv.Inicia();
    TMensagemEmail m = mensagem();
    m.Anexos = {dir / "nao-existe.zip", ""};
    TClienteSmtp(srv.Conta()).Envia(m);
    ASSERT_EQ(srv.Recebidas(), 1);
    const auto j = srv.Mensagem(1);
    EXPECT_TRUE(j["anexos"].empty());
    const auto& rel = j["estrutura"]["partes"][1];
    ASSERT_EQ(rel["partes"].size(), 1u);
    EXPECT_EQ(rel["partes"][0]["tipo"], "text/html");
}

// A subject or a name with a line break must not add a header (a hidden copy, say).
TEST_F(Smtp, QuebraDeLinhaNoAssuntoNaoCriaCabecalho) {
    srv.Inicia();
    TMensagemEmail m = mensagem();
    m.Assunto = "LOG\r\nBcc: intruso@fora.teste";
    m.NomeRemetente = "LOJA\r\nBcc: outro@fora.teste";
    TClienteSmtp(srv.Conta()).Envia(m);
    ASSERT_EQ(srv.Recebidas(), 1);
    const std::string eml = mail_teste::Le(dir / "caixa/1.eml");
    EXPECT_EQ(eml.find("\nBcc:"), std::string::npos);
    EXPECT_EQ(srv.Mensagem(1)["rcpt_tos"].size(), 2u);
}

struct CasoFalha {
    const char* nome;
    enum {
        SenhaErrada,
        SemStartTls,
        PortaFechada,
        CertificadoNaoConfiavel,
        SemDestinatario,
        DestinatarioQuebrado
    } tipo;
    const char* classe;
    const char* prefixo;
};

class SmtpFalhas : public Smtp, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(SmtpFalhas, ErroComClasseEPrefixoENadaEntregue) {
    const CasoFalha& c = GetParam();
    srv.Inicia(c.tipo != CasoFalha::SemStartTls);
    TContaSmtp conta = srv.Conta();
    TMensagemEmail m = mensagem();
    switch (c.tipo) {
        case CasoFalha::SenhaErrada:
            conta.Senha = "senha-errada-123";
            break;
        case CasoFalha::PortaFechada:
            srv.Para();
            break;
        case CasoFalha::CertificadoNaoConfiavel:
            conta.CaCertificados = dir / "nenhuma-ac.pem";
            escreve(conta.CaCertificados, "");
            break;
        case CasoFalha::SemDestinatario:
            m.Destinatarios = SeparaDestinatarios(" ; ;");
            break;
        case CasoFalha::DestinatarioQuebrado:
            m.Destinatarios = {"a@x.teste>\r\nRCPT TO:<b@y.teste"};
            break;
        default:
            break;
    }
    try {
        TClienteSmtp(conta).Envia(m);
        FAIL() << "enviou";
    } catch (const ESmtp& e) {
        const std::string texto = std::string(e.Classe()) + " - " + e.what();
        EXPECT_EQ(std::string(e.Classe()), c.classe) << e.what();
        EXPECT_EQ(texto.rfind(std::string(c.classe) + " - " + c.prefixo, 0), 0u) << texto;
        EXPECT_EQ(texto.find(conta.Senha), std::string::npos) << "a senha apareceu no erro";
    }
    if (c.tipo != CasoFalha::PortaFechada) EXPECT_EQ(srv.Recebidas(), 0);
    // Nothing in the clear: without TLS the client never offers its password.
    if (c.tipo == CasoFalha::SemStartTls || c.tipo == CasoFalha::CertificadoNaoConfiavel)
        EXPECT_EQ(srv.Logins(), "");
    if (c.tipo == CasoFalha::SenhaErrada)
        EXPECT_NE(srv.Logins().find("tls=True ok=False"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SmtpFalhas,
    ::testing::Values(
        CasoFalha{"SenhaErrada", CasoFalha::SenhaErrada, "ESmtpAutenticacao", ESmtpAutenticacao::kPrefixo},
        CasoFalha{"SemStartTls", CasoFalha::SemStartTls, "ESmtpConexao", ESmtpConexao::kPrefixo},
        CasoFalha{"PortaFechada", CasoFalha::PortaFechada, "ESmtpConexao", ESmtpConexao::kPrefixo},
        CasoFalha{"CertificadoNaoConfiavel", CasoFalha::CertificadoNaoConfiavel, "ESmtpConexao",
                  ESmtpConexao::kPrefixo},
        CasoFalha{"SemDestinatario", CasoFalha::SemDestinatario, "ESmtpEnvio", ESmtpEnvio::kPrefixo},
        CasoFalha{"DestinatarioQuebrado", CasoFalha::DestinatarioQuebrado, "ESmtpEnvio",
                  ESmtpEnvio::kPrefixo}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(SeparaDestinatarios, PedacosAparadosSemVazios) {
    struct {
        const char* texto;
        std::vector<std::string> esperado;
    } casos[] = {
        {"", {}},
        {"   ", {}},
        {" ; ;", {}},
        {"a@x;b@y;", {"a@x", "b@y"}},
        {" a@x ;; b@y ", {"a@x", "b@y"}},
        {"suporte@zorbal.teste", {"suporte@zorbal.teste"}},
    };
    for (const auto& c : casos) EXPECT_EQ(SeparaDestinatarios(c.texto), c.esperado) << '"' << c.texto << '"';
}

TEST(CabecalhosEmail, IdDaMensagemUnicoEComDominioDoRemetente) {
    const std::string a = IdMensagem("pdv@zorbal.teste", 1800000000),
                      b = IdMensagem("pdv@zorbal.teste", 1800000000);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind("<1800000000.", 0), 0u) << a;
    EXPECT_EQ(a.substr(a.size() - 14), "@zorbal.teste>");
    // A sender without a usable domain still gives a well-formed id.
    for (const char* r : {"", "semdominio", "x@", "x@.", "x@a\r\nBcc: y"}) {
        const std::string id = IdMensagem(r, 0);
        EXPECT_EQ(id.find_first_of("\r\n "), std::string::npos) << r;
        EXPECT_EQ(id.back(), '>');
        EXPECT_NE(id.find('@'), std::string::npos);
    }
}

TEST(CabecalhosEmail, PalavrasCodificadasSoQuandoPreciso) {
    EXPECT_EQ(CodificaCabecalho("Envio de LOG SAT de LOJA"), "Envio de LOG SAT de LOJA");
    EXPECT_EQ(CodificaCabecalho("SÃO"), "=?UTF-8?B?U8ODTw==?=");
    // A long text is cut into words of at most 75 characters, never inside a character.
    std::string longo;
    for (int i = 0; i < 40; ++i) longo += "ção ";
    const std::string c = CodificaCabecalho(longo);
    size_t i = 0;
    while (i < c.size()) {
        size_t j = c.find(' ', i);
        if (j == std::string::npos) j = c.size();
        EXPECT_LE(j - i, 75u);
        i = j + 1;
    }
}

}  // namespace
