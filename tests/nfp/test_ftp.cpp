// The FTP client against the pyftpdlib server: byte-exact passive uploads into folders
// that do not exist yet, deletes, failures, and explicit FTPS.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ftp/FtpCliente.h"
#include "tests/nfp/ServidoresNfp.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using zorbal::ftp::TFtpCliente;

namespace nfp_teste {
namespace {

class FtpTeste : public ::testing::Test {
  protected:
    void SetUp() override {
        srv = std::make_unique<ServidorFtp>(dir / "home");
        srv->Inicia();
    }
    TempDir dir{"zorbal-ftp"};
    std::unique_ptr<ServidorFtp> srv;
};

TEST_F(FtpTeste, EnviaByteAByteCriandoAsPastas) {
    // CR LF, a lone LF, NUL and high bytes: an ASCII-mode transfer would change them.
    std::string conteudo = std::string("E01linha\r\nE02\nmeio\0fim\xff\xfe", 24);
    conteudo.push_back('\0');
    for (int i = 0; i < 200000; ++i) conteudo += char('A' + i % 26);
    Escreve(dir / "local.53K", conteudo);

    TFtpCliente c(srv->Config());
    std::int64_t ultimo = -1, total = -1;
    auto r = c.Envia(dir / "local.53K", "/public_html/NFP/11'22333000181/ZR'B2.53K",
                     [&](std::int64_t f, std::int64_t t) {
                         ultimo = f;
                         total = t;
                         return true;
                     });
    ASSERT_TRUE(r.Ok) << r.Erro;
    EXPECT_EQ(Le(srv->Home() + "/public_html/NFP/11'22333000181/ZR'B2.53K"), conteudo);
    EXPECT_EQ(total, std::int64_t(conteudo.size()));
    EXPECT_EQ(ultimo, total);

    // Sending again replaces the file.
    Escreve(dir / "local.53K", "novo");
    ASSERT_TRUE(c.Envia(dir / "local.53K", "/public_html/NFP/11'22333000181/ZR'B2.53K").Ok);
    EXPECT_EQ(Le(srv->Home() + "/public_html/NFP/11'22333000181/ZR'B2.53K"), "novo");
}

TEST_F(FtpTeste, ExcluiEDizQuandoNaoExiste) {
    Escreve(srv->Home() + "/a/b/ARQ.53K", "x");
    TFtpCliente c(srv->Config());
    auto r = c.Exclui("/a/b/ARQ.53K");
    EXPECT_TRUE(r.Ok) << r.Erro;
    EXPECT_FALSE(fs::exists(srv->Home() + "/a/b/ARQ.53K"));
    r = c.Exclui("/a/b/ARQ.53K");
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.NaoExiste) << r.RespostaServidor;
    r = c.Exclui("/nao/ha/pasta/ARQ.53K");
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.NaoExiste) << r.RespostaServidor;
}

TEST_F(FtpTeste, FalhasNaoPassamPorSucesso) {
    Escreve(dir / "x.53K", "x");
    auto cfg = srv->Config();
    {
        auto errado = cfg;
        errado.Senha = "senha-errada-123";
        auto r = TFtpCliente(errado).Envia(dir / "x.53K", "/x.53K");
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Erro.find("senha-errada-123"), std::string::npos);
        EXPECT_FALSE(TFtpCliente(errado).Conecta().Ok);
    }
    EXPECT_TRUE(TFtpCliente(cfg).Conecta().Ok);
    // Paths that could climb out of the account's folder or split a name never leave.
    for (const char* mau : {"/public_html/../../etc/x", "/a//b", "relativo/x", "/a/./b", "/a/b\r\nDELE x"}) {
        auto r = TFtpCliente(cfg).Envia(dir / "x.53K", mau);
        EXPECT_FALSE(r.Ok) << mau;
    }
    // The upload abandoned by its progress callback.
    EXPECT_FALSE(TFtpCliente(cfg).Envia(dir / "x.53K", "/y.53K", [](auto, auto) { return false; }).Ok);
    // A local file that is not there.
    EXPECT_FALSE(TFtpCliente(cfg).Envia(dir / "nao-existe", "/z.53K").Ok);
    // The server down.
    srv->Para();
    auto r = TFtpCliente(cfg).Envia(dir / "x.53K", "/x.53K");
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Erro.empty());
    EXPECT_FALSE(TFtpCliente(cfg).Exclui("/x.53K").NaoExiste);
}

// Explicit FTPS: AUTH TLS, the server's certificate checked, the login over TLS; a client
// that asks for TLS never falls back to plain text with a server that has none. (The test
// server's TLS data channel does not interoperate with libcurl, which starts the data
// handshake before STOR; the control channel is what carries the password.)
TEST(FtpTls, ExplicitoComCertificadoVerificado) {
    TempDir dir("zorbal-ftps");
    const std::string cert = dir / "cert.pem", chave = dir / "key.pem";
    const std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
        chave + "' -out '" + cert + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ServidorFtp tls(dir / "home");
    tls.Inicia(0, cert, chave);
    Escreve(dir / "x.53K", "conteudo\r\n");

    auto cfg = tls.Config();
    cfg.Tls = true;
    cfg.CaCertificados = cert;
    auto r = TFtpCliente(cfg).Conecta();
    EXPECT_TRUE(r.Ok) << r.Erro;
    auto errada = cfg;
    errada.Senha = "outra";
    EXPECT_FALSE(TFtpCliente(errada).Conecta().Ok);

    // The certificate not trusted: refused before the password is sent.
    auto semCa = tls.Config();
    semCa.Tls = true;
    EXPECT_FALSE(TFtpCliente(semCa).Conecta().Ok);
    // The server requires TLS: a plain client is refused.
    EXPECT_FALSE(TFtpCliente(tls.Config()).Envia(dir / "x.53K", "/NFP/y.53K").Ok);

    ServidorFtp plano(dir / "home2");
    plano.Inicia();
    auto exige = plano.Config();
    exige.Tls = true;
    exige.VerificaCertificado = false;
    EXPECT_FALSE(TFtpCliente(exige).Conecta().Ok);
    EXPECT_FALSE(TFtpCliente(exige).Envia(dir / "x.53K", "/x.53K").Ok);
    EXPECT_FALSE(fs::exists(plano.Home() + "/x.53K"));
}

}  // namespace
}  // namespace nfp_teste
