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

// The link drops halfway through an upload: the real name never holds the partial file
// (nor does an older complete one get truncated); the retry over a good link puts the
// whole file there and leaves no temporary behind.
class FtpQueda : public ::testing::TestWithParam<bool> {};

TEST_P(FtpQueda, LinkQueCaiNaoDeixaArquivoTruncadoComONomeReal) {
    TempDir dir("zorbal-ftp-queda");
    std::string cert, chave;
    if (GetParam()) {
        cert = dir / "cert.pem";
        chave = dir / "chave.pem";
        ServidorFtp::GeraCertificado(cert, chave);
    }
    std::string conteudo;
    for (int i = 0; i < 400000; ++i) conteudo += char('A' + i % 26);
    Escreve(dir / "ZRB1.53K", conteudo);
    const std::string remoto = "/public_html/NFP/11222333000181/ZRB1.53K";

    ServidorFtp caindo(dir / "home");
    caindo.Inicia(0, cert, chave, 100000);
    const std::string real = caindo.Home() + remoto;
    const std::string temp = real + TFtpCliente::kSufixoTemporario;
    auto r = TFtpCliente(caindo.Config()).Envia(dir / "ZRB1.53K", remoto);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(fs::exists(real));
    ASSERT_TRUE(fs::exists(temp));  // what arrived stayed under the temporary name
    EXPECT_LT(fs::file_size(temp), conteudo.size());

    // A complete earlier copy is not touched by a dropped re-send.
    Escreve(real, "versao anterior completa");
    r = TFtpCliente(caindo.Config()).Envia(dir / "ZRB1.53K", remoto);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(Le(real), "versao anterior completa");
    caindo.Para();

    ServidorFtp bom(dir / "home");
    bom.Inicia(0, cert, chave);
    r = TFtpCliente(bom.Config()).Envia(dir / "ZRB1.53K", remoto);
    ASSERT_TRUE(r.Ok) << r.Erro;
    EXPECT_EQ(Le(real), conteudo);
    EXPECT_FALSE(fs::exists(temp));
}
INSTANTIATE_TEST_SUITE_P(TextoPuroETls, FtpQueda, ::testing::Values(false, true));

// The account reaches the server in a file only its owner reads; one others can read is
// refused, and the password never appears on the server's command line.
TEST(FtpCredenciais, ArquivoDoDonoSenhaForaDaLinhaDeComando) {
    TempDir dir("zorbal-ftp-cred");
    ServidorFtp srv(dir / "home");
    srv.Inicia();
    const std::string credenciais = srv.Home() + ".credenciais";
    EXPECT_EQ(fs::status(credenciais).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);
    // Every process's command line: none carries the password.
    for (const auto& p : fs::directory_iterator("/proc")) {
        const std::string cmd = Le(p.path().string() + "/cmdline");
        EXPECT_EQ(cmd.find(ServidorFtp::kSenha), std::string::npos) << p.path();
    }
    EXPECT_TRUE(TFtpCliente(srv.Config()).Conecta().Ok);
    srv.Para();

    fs::permissions(credenciais, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    const std::string saida = dir / "saida.txt";
    const std::string cmd = "/usr/bin/python3 '" + DirFonte() +
                            "/tools/ftp-server/server.py' --credenciais '" + credenciais + "' --home '" +
                            (dir / "h2") + "' > '" + saida + "' 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_NE(Le(saida).find("recusado"), std::string::npos) << Le(saida);
}

// Explicit FTPS: AUTH TLS, the server's certificate checked, the login and the data over
// TLS; a client that asks for TLS never falls back to plain text with a server that has none,
// and a server with TLS on refuses a plain-text client.
TEST(FtpTls, ExplicitoComCertificadoVerificado) {
    TempDir dir("zorbal-ftps");
    const std::string cert = dir / "cert.pem", chave = dir / "key.pem";
    ServidorFtp::GeraCertificado(cert, chave);
    ServidorFtp tls(dir / "home");
    tls.Inicia(0, cert, chave);
    Escreve(dir / "x.53K", "conteudo\r\n");

    auto cfg = tls.Config();
    ASSERT_TRUE(cfg.Tls);
    ASSERT_EQ(cfg.CaCertificados, cert);
    auto r = TFtpCliente(cfg).Conecta();
    EXPECT_TRUE(r.Ok) << r.Erro;
    r = TFtpCliente(cfg).Envia(dir / "x.53K", "/NFP/x.53K");
    EXPECT_TRUE(r.Ok) << r.Erro;
    EXPECT_EQ(Le(tls.Home() + "/NFP/x.53K"), "conteudo\r\n");
    auto errada = cfg;
    errada.Senha = "outra";
    EXPECT_FALSE(TFtpCliente(errada).Conecta().Ok);

    // The certificate not trusted: refused before the password is sent.
    auto semCa = tls.Config();
    semCa.CaCertificados.clear();
    EXPECT_FALSE(TFtpCliente(semCa).Conecta().Ok);
    // The server requires TLS: a plain client is refused, nothing stored.
    auto plano0 = tls.Config();
    plano0.Tls = false;
    EXPECT_FALSE(TFtpCliente(plano0).Conecta().Ok);
    EXPECT_FALSE(TFtpCliente(plano0).Envia(dir / "x.53K", "/NFP/y.53K").Ok);
    EXPECT_FALSE(fs::exists(tls.Home() + "/NFP/y.53K"));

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
