// Token life cycle, the login's error texts and every fault switch of the server.
#include <gtest/gtest.h>

#include "Retaguarda.h"
#include "backoffice/Token.h"

namespace {

// The branch and the terminal are zero-padded to three digits and the device is appended. A
// four-digit branch such as 1234 is kept whole, and an empty device adds nothing.
TEST(Identif, FormataFilialTerminalEDispositivo) {
    struct Caso {
        int fil, pdv;
        const char* dsp;
        const char* esperado;
    };
    for (const Caso& c : {Caso{1, 2, "SAT", "<FIL>001<PDV>002SAT"}, Caso{12, 3, "NFC", "<FIL>012<PDV>003NFC"},
                          Caso{1, 2, "", "<FIL>001<PDV>002"}, Caso{1234, 5, "ECF", "<FIL>1234<PDV>005ECF"}})
        EXPECT_EQ(IdentifTerminal(c.fil, c.pdv, c.dsp), c.esperado);
}

TEST_F(Retaguarda, TokenObtidoUsadoELiberado) {
    Inicia();
    // After login the server lists this one token. The login request goes to LoginIOT with ASCII
    // charset, Sistema=REZARA, the terminal identifier and a third parameter marked as output.
    // Deslogar returns 0, empties the list and counts one Logout.
    std::string token = PegaToken(1, 2, "SAT");
    ASSERT_FALSE(token.empty());

    auto e = srv_.Estado();
    EXPECT_EQ(e["tokens"], nlohmann::json::array({token}));
    const auto& u = e["ultimo"];
    EXPECT_EQ(u["path"], "/tavri/ZrbLogin.cgi/LoginIOT");
    EXPECT_EQ(u["welcome"], "#ES#JD#SS<LoginIOT>");
    EXPECT_EQ(u["charset"], "ASCII");
    EXPECT_EQ(u["params"][0]["name"], "Sistema");
    EXPECT_EQ(u["params"][0]["value"], "REZARA");
    EXPECT_EQ(u["params"][1]["value"], "<FIL>001<PDV>002SAT");
    EXPECT_EQ(u["params"][2]["direction"], "out");

    EXPECT_EQ(Deslogar(token), 0);
    e = srv_.Estado();
    EXPECT_TRUE(e["tokens"].empty());
    EXPECT_EQ(e["logouts"], 1);
    EXPECT_EQ(e["ultimo"]["welcome"], "#ES#JD#SS<Logout>");
}

TEST_F(Retaguarda, DeslogarSemServidorDevolveZeroPoisARespostaNaoEExaminada) {
    // The logout's failure is reported by Execute, not raised: Deslogar only
    // turns raised errors into -1.
    SemServidor();
    EXPECT_EQ(Deslogar("abc"), 0);
}

// Each fault switch against the token login: the message PegaToken raises.
struct Falha {
    // Also the instance's name; the value "sem_servidor" runs the case with no server started.
    const char* nome;
    std::vector<std::string> args;  // --fault ...
    const char* mensagemInicio;     // expected start of the message
    const char* mensagemFim;        // expected end ("" = any)
};

class FalhasLogin : public Retaguarda, public ::testing::WithParamInterface<Falha> {};

TEST_P(FalhasLogin, MensagemDeErroSemCredenciais) {
    const Falha& f = GetParam();
    if (std::string(f.nome) == "sem_servidor")
        SemServidor();
    else
        Inicia(f.args);
    std::string msg;
    try {
        PegaToken(1, 2, "SAT");
        FAIL() << "PegaToken should have raised";
    } catch (const EServico& e) {
        msg = e.what();
    }
    EXPECT_EQ(msg.rfind(f.mensagemInicio, 0), 0u) << msg;
    std::string fim = f.mensagemFim;
    // std::min keeps substr in range when the message is shorter than the expected end; the
    // comparison then fails instead of throwing.
    if (!fim.empty()) EXPECT_EQ(msg.substr(msg.size() - std::min(msg.size(), fim.size())), fim) << msg;
    // Credentials never reach a message or the log.
    std::string log = LogServicos();
    // A non-empty log makes the absence checks below meaningful.
    EXPECT_FALSE(log.empty());
    for (const std::string& s : {msg, log}) {
        EXPECT_EQ(s.find(kSenhaPadrao), std::string::npos);
        EXPECT_EQ(s.find(kBasicPadrao), std::string::npos);
        // Neither the message nor the services log may contain the default password, the default
        // Basic credential or this fixed text.
        EXPECT_EQ(s.find("RplRkkt"), std::string::npos);
    }
}

// Each case is named after nome. Transport faults put the HTTP status or curl's text after the
// prefix, while result faults leave it empty, hence two spaces before " - ". "resultado=ok" shows
// the OK test is case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Servidor, FalhasLogin,
    ::testing::Values(
        Falha{"http_500", {"--fault", "http=500"}, "Erro de Conexão : HTTP/1.1 500 ", " - "},
        Falha{"http_503", {"--fault", "http=503"}, "Erro de Conexão : HTTP/1.1 503 ", " - "},
        Falha{
            "credenciais", {"--fault", "credenciais"}, "Erro de Conexão : HTTP/1.1 401 Unauthorized - ", ""},
        Falha{"resultado", {"--fault", "resultado=ERRO NO LOGIN"}, "Erro de Conexão :  - ERRO NO LOGIN", ""},
        Falha{"resultado_minusculo", {"--fault", "resultado=ok"}, "Erro de Conexão :  - ok", ""},
        // OK in quotes counts as OK; with an empty token the login still fails.
        Falha{"token_vazio", {"--fault", "token-vazio", "--fault", "aspas"}, "Erro de Conexão :  - OK", ""},
        Falha{"malformado",
              {"--fault", "malformado"},
              "Erro de Conexão : Resposta inválida do servidor",
              " - "},
        Falha{"truncado", {"--fault", "truncado"}, "Erro de Conexão : transfer closed", " - "},
        Falha{"sem_servidor", {}, "Erro de Conexão : Failed to connect to 127.0.0.1 port", " - "}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Retaguarda, OkEntreAspasEAceito) {
    Inicia({"--fault", "aspas"});
    // A quoted OK is accepted when the token itself is not empty.
    EXPECT_FALSE(PegaToken(1, 2, "NFC").empty());
}

TEST_F(Retaguarda, CredenciaisDoConfigIni) {
    Inicia({"--user", "loja42", "--password", "s3nh@ nova"});
    // The server was started expecting loja42. The built-in credentials fail until config.ini
    // supplies USUARIO and SENHA, and the password must never reach the services log.
    EXPECT_THROW(PegaToken(1, 2, "SAT"), EServico);  // built-in credentials refused
    Config({{"PRIMARIO", "127.0.0.1"}, {"USUARIO", "loja42"}, {"SENHA", "s3nh@ nova"}});
    EXPECT_FALSE(PegaToken(1, 2, "SAT").empty());
    EXPECT_EQ(LogServicos().find("s3nh@ nova"), std::string::npos);
}

struct Rota {
    const char* debug;
    const char* primario;
    const char* caminho;
};
class RotasDebug : public Retaguarda, public ::testing::WithParamInterface<Rota> {};

// Only upper-case SIM or S turn debug on: the request then reaches the local server at /LoginIOT
// although PRIMARIO names 192.0.2.1. With lower-case sim or NAO the full path is kept.
TEST_P(RotasDebug, DebugMaiusculoVaiParaLocalHostNaRaiz) {
    Inicia();
    Config({{"PRIMARIO", GetParam().primario}, {"DEBUG", GetParam().debug}});
    ASSERT_FALSE(PegaToken(1, 2, "SAT").empty());
    EXPECT_EQ(srv_.Estado()["ultimo"]["path"], GetParam().caminho);
}

INSTANTIATE_TEST_SUITE_P(
    Config, RotasDebug,
    ::testing::Values(Rota{"SIM", "192.0.2.1", "/LoginIOT"},  // remote host ignored in debug
                      Rota{"S", "192.0.2.1", "/LoginIOT"},
                      Rota{"sim", "127.0.0.1", "/tavri/ZrbLogin.cgi/LoginIOT"},
                      Rota{"NAO", "127.0.0.1", "/tavri/ZrbLogin.cgi/LoginIOT"}),
    [](const auto& i) { return std::string(i.param.debug) + "_" + std::to_string(i.index); });

}  // namespace
