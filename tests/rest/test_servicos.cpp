// Server clock, customer balance, time-outs, TLS and the client settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "Retaguarda.h"
#include "backoffice/Token.h"
#include "backoffice/tavri.controller.conexao.servicos.factory.h"
#include "backoffice/tavri.model.conexao.servicos.componentes.h"
#include "backoffice/uDMServicos.h"
#include "common/ports/IOperador.h"

namespace {

// "Operation timed out after 299 milliseconds ..." -> 299; -1 when absent
long MilissegundosDoErro(const std::string& erro) {
    // The number is read with strtol right after the marker and stops at the first non-digit, so
    // "after 9999 milliseconds" gives 9999; if no digits follow the marker, the result is 0, not
    // -1.
    const std::string marca = "timed out after ";
    const auto p = erro.find(marca);
    if (p == std::string::npos) return -1;
    return std::strtol(erro.c_str() + p + marca.size(), nullptr, 10);
}

// Converts to broken-down local time with the reentrant localtime_r; tm_year counts from 1900 and
// tm_mon from 0, so 2026-01-02 reads as year 126, month 0.
std::tm Local(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

// A clock kept by NTP is not fought: the difference is kept and logged once per run.
TEST_F(Retaguarda, RelogioSincronizadoNaoEAcertadoEADiferencaVaiUmaVezAoLog) {
    Inicia({"--clock", "20260102030405"});
    sis_->sincronizado = true;
    sis_->agora = *DataHoraServidor("20260102030305");  // the workstation 60 s behind
    // The remembered difference lasts for the whole run, so it is cleared first; otherwise an
    // earlier test's value would suppress the single log line checked below. It is cleared again
    // at the end for the tests that follow.
    EsqueceDiferencaRelogio();
    std::string erro;
    ASSERT_EQ(PegaHoraServ(1, 2, *sis_, TPastas(raiz_), &erro), 0) << erro;
    // A second call in the same run must not add another log line, which is what the count of
    // exactly one line checks.
    ASSERT_EQ(PegaHoraServ(1, 2, *sis_, TPastas(raiz_), &erro), 0) << erro;
    EXPECT_TRUE(sis_->acertos.empty());
    ASSERT_TRUE(DiferencaRelogioServidor().has_value());
    // The difference is server minus workstation in seconds: 03:04:05 less 03:03:05 is 60.
    EXPECT_EQ(*DiferencaRelogioServidor(), 60);
    std::ifstream f(Caminhos::Log() + "relogio.log");
    std::string linha, log;
    int linhas = 0;
    while (std::getline(f, linha)) {
        ++linhas;
        log += linha;
    }
    EXPECT_EQ(linhas, 1) << log;
    EXPECT_NE(log.find("diferença da retaguarda 60 s"), std::string::npos) << log;
    // Not synchronised any more: the back office sets the clock again.
    sis_->sincronizado = false;
    ASSERT_EQ(PegaHoraServ(1, 2, *sis_, TPastas(raiz_), &erro), 0) << erro;
    // Exactly one setting, because the two synchronised calls above recorded none.
    EXPECT_EQ(sis_->acertos.size(), 1u);
    EsqueceDiferencaRelogio();
}

// The server's text 20260102030405 must come back from the recorded setting as local 2026-01-02
// 03:04:05, so the answer is taken as local time. The last request is checked for the Servidor
// event's welcome, its path and JSON mode.
TEST_F(Retaguarda, RelogioDoServidorEGravadoNaoAcertado) {
    Inicia({"--clock", "20260102030405"});
    std::string erro;
    ASSERT_EQ(PegaHoraServ(1, 2, *sis_, TPastas(raiz_), &erro), 0) << erro;
    ASSERT_EQ(sis_->acertos.size(), 1u);
    std::tm tm = Local(sis_->acertos[0]);
    EXPECT_EQ(tm.tm_year, 126);
    EXPECT_EQ(tm.tm_mon, 0);
    EXPECT_EQ(tm.tm_mday, 2);
    EXPECT_EQ(tm.tm_hour, 3);
    EXPECT_EQ(tm.tm_min, 4);
    EXPECT_EQ(tm.tm_sec, 5);
    auto u = srv_.Estado()["ultimo"];
    EXPECT_EQ(u["welcome"], "#EN#JD#SS<Servidor>");
    EXPECT_EQ(u["path"], "/tavri/ZrbSistema.cgi/Servidor");
    EXPECT_EQ(u["mode"], "json");
}

TEST_F(Retaguarda, InitTermDevolveODataHora) {
    Inicia({"--clock", "20251231235959"});
    std::string dh;
    // InitTerm hands the server's date-time text back unchanged in dh.
    EXPECT_EQ(InitTerm(1, 2, dh), 0);
    EXPECT_EQ(dh, "20251231235959");
}

TEST_F(Retaguarda, RelogioFalhoNaoTocaNoRelogio) {
    struct Caso {
        const char* nome;
        std::vector<std::string> args;
    };
    // A 13th month, a non-numeric clock, a result other than OK and an HTTP 500 each start a fresh
    // server. Each must give -1 and an error that begins with kMsgErroConsumindoServico, and must
    // set nothing. Para stops the server so the next Inicia can start another.
    for (const Caso& c :
         {Caso{"data invalida", {"--clock", "20261301000000"}}, Caso{"texto", {"--clock", "agora"}},
          Caso{"resultado", {"--fault", "resultado=FALHA"}}, Caso{"http", {"--fault", "http=500"}}}) {
        SCOPED_TRACE(c.nome);
        Inicia(c.args);
        std::string erro;
        EXPECT_EQ(PegaHoraServ(1, 2, *sis_, TPastas(raiz_), &erro), -1);
        // rfind with position 0 is a starts-with test: it can only match at the very beginning.
        EXPECT_EQ(erro.rfind(kMsgErroConsumindoServico, 0), 0u) << erro;
        EXPECT_TRUE(sis_->acertos.empty());
        srv_.Para();
    }
    SemServidor();
    // Even called without the error argument, a failure shows only in the return value and never
    // as an exception.
    EXPECT_EQ(PegaHoraServ(1, 2, *sis_, TPastas(raiz_)), -1);
    EXPECT_TRUE(sis_->acertos.empty());
}

TEST_F(Retaguarda, InitTermLevantaComPrefixoDeConexao) {
    Inicia({"--fault", "resultado=SEM RELOGIO"});
    std::string dh;
    try {
        // Unlike PegaHoraServ, InitTerm raises EServico. Its message is the connection prefix, an
        // empty transport part, " - " and the server's result text.
        InitTerm(1, 2, dh);
        FAIL();
    } catch (const EServico& e) {
        EXPECT_STREQ(e.what(), "Erro de Conexão :  - SEM RELOGIO");
    }
}

TEST_F(Retaguarda, TempoEsgotadoPorChamadaNaoPassaDoLimite) {
    // The clock call allows 10 s; the server answers after 30 s.
    Inicia({"--fault", "lento=30000"});
    std::string erro;
    EXPECT_EQ(PegaHoraServ(1, 2, *sis_, TPastas(raiz_), &erro), -1);
    // curl may report a hair under the limit ("after 9999 milliseconds")
    const long ms = MilissegundosDoErro(erro);
    EXPECT_GE(ms, 9000) << erro;
    // Staying below 30000 shows the wait ended at the call's own limit and not when the slow
    // answer arrived; a missing marker gives -1 and fails the lower bound.
    EXPECT_LT(ms, 30000) << erro;
    EXPECT_TRUE(sis_->acertos.empty());
}

TEST_F(Retaguarda, TempoEsgotadoDoComponente) {
    Inicia({"--fault", "lento=5000"});
    auto c = TControllerServicoConexaoFactory::New()->ServicoSistema();
    std::unique_ptr<rest::TDWParams> p;
    // The chain sets the event, JSON mode, Encodar and a 300 ms limit on this call only;
    // EndParametros places the built parameters in p.
    c->Parametros().Nome("Servidor").JSonMode("JD").Encodar("N").RequestTimeOut(300).EndParametros(p);
    std::string erro, native = "antes";
    EXPECT_FALSE(c->Execute(p.get(), erro, native));
    const long ms = MilissegundosDoErro(erro);
    EXPECT_GE(ms, 250) << erro;  // the call's 300 ms, not the component's default
    EXPECT_LT(ms, 5000) << erro;
    EXPECT_EQ(native, "antes");  // left as it was
}

TEST_F(Retaguarda, SaldoDoClienteELogout) {
    Inicia();
    std::ifstream f(ServidorBO::DirDados() + "/saldos.json");
    // The expected balance comes from the server's own data file: the first key is the customer
    // code and its string value is the balance.
    auto saldos = nlohmann::json::parse(f);
    auto it = saldos.begin();
    const int cliente = std::stoi(it.key());
    const double esperado = std::stod(it.value().get<std::string>());

    double saldo = -1;
    EXPECT_EQ(PegaSaldoCliente(cliente, saldo, 1, 2, "SAT", *sis_), 0);
    EXPECT_DOUBLE_EQ(saldo, esperado);
    auto e = srv_.Estado();
    // The balance call logs in and out by itself, so no token is left and exactly one logout is
    // counted.
    EXPECT_TRUE(e["tokens"].empty());
    EXPECT_EQ(e["logouts"], 1);
    char hoje[16];
    std::tm tm = Local(sis_->agora);
    // Today's date as YYYYMMDD from the test clock in local time; 16 bytes is ample for 8 digits
    // and the terminator.
    std::strftime(hoje, sizeof hoje, "%Y%m%d", &tm);
    const auto& pedido = e["por_evento"]["ClientesSaldoCC"];
    EXPECT_EQ(pedido["welcome"], "#ES#JD#SS<ClientesSaldoCC>");
    EXPECT_EQ(pedido["path"], "/tavri/ZrbClientes.cgi/ClientesSaldoCC");
    EXPECT_EQ(pedido["params"][1]["value"], 1);  // branch, as a number
    EXPECT_EQ(pedido["params"][2]["value"], cliente);
    EXPECT_EQ(pedido["params"][3]["value"], hoje);

    // The fault applies only to the ClientesSaldoCC event, so the login and logout still succeed.
    // The raised message is the server's result with no connection prefix.
    srv_.Controle({{"fault", "resultado"}, {"value", "NEGADO"}, {"event", "ClientesSaldoCC"}});
    try {
        PegaSaldoCliente(cliente, saldo, 7, 2, "SAT", *sis_);
        FAIL();
    } catch (const EServico& ex) {
        EXPECT_STREQ(ex.what(), " - NEGADO");
    }
    // The balance is zeroed even when the call raises.
    EXPECT_EQ(saldo, 0.0);
    e = srv_.Estado();
    EXPECT_TRUE(e["tokens"].empty()) << "the token is released before raising";
    EXPECT_EQ(e["logouts"], 2);
}

TEST_F(Retaguarda, SaldoSemComunicacao) {
    SemServidor();
    double saldo = 123;
    // With no server the failure is returned as -1 instead of raised, and the balance is still
    // zeroed from 123.
    EXPECT_EQ(PegaSaldoCliente(1, saldo, 1, 2, "SAT", *sis_), -1);
    EXPECT_EQ(saldo, 0.0);
}

TEST(Componente, ProtocoloECodificacao) {
    struct Caso {
        const char* prot;
        rest::TTipoRequest esperado;
    };
    // Any letter case of https selects Https; every other protocol, ftp included, falls back to
    // Http.
    for (const Caso& c : {Caso{"HTTPS", rest::TTipoRequest::Https}, Caso{"https", rest::TTipoRequest::Https},
                          Caso{"http", rest::TTipoRequest::Http}, Caso{"ftp", rest::TTipoRequest::Http}}) {
        TServicoLogin s;
        s.Host().Protocolo(c.prot).EndHost();
        EXPECT_EQ(s.CfgPooler().TipoRequest, c.esperado) << c.prot;
    }
    struct Enc {
        const char* nome;
        rest::TEncoding esperado;
    };
    // Either case of utf8 maps to UTF8, Ansi to ANSI, and both latin1 and ASCII to ASCII.
    for (const Enc& c : {Enc{"utf8", rest::TEncoding::UTF8}, Enc{"UTF8", rest::TEncoding::UTF8},
                         Enc{"Ansi", rest::TEncoding::ANSI}, Enc{"latin1", rest::TEncoding::ASCII},
                         Enc{"ASCII", rest::TEncoding::ASCII}}) {
        TServicoClientes s;
        std::unique_ptr<rest::TDWParams> p;
        s.Parametros().Nome("ClientesSaldoCC").Encoding(c.nome).EndParametros(p);
        EXPECT_EQ(s.CfgPooler().Encoding, c.esperado) << c.nome;
        EXPECT_EQ(s.Welcome(), "#ES#JD#SS<ClientesSaldoCC>");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Count(), 5u);
        EXPECT_EQ(p->ParamByName("saldo").Tipo(), rest::TTipoValor::Currency);  // letter case ignored
    }
    TServicoLogin s;
    s.Host().User("").EndHost();
    // Autentica is "N" for an empty user and "S" once a user is set.
    EXPECT_EQ(s.Autentica(), "N");
    s.Host().User("x").EndHost();
    EXPECT_EQ(s.Autentica(), "S");
    std::unique_ptr<rest::TDWParams> p;
    s.Parametros().Nome("NaoDeclarado").EndParametros(p);
    // An event with no declared parameters leaves p empty.
    EXPECT_FALSE(p);
}

TEST_F(Retaguarda, CompressaoEAgenteDasCargas) {
    Inicia();
    std::string token = PegaToken(1, 2, "SAT");
    auto u = srv_.Estado()["ultimo"];
    // The token request must advertise gzip in Accept-Encoding and send no User-Agent, which the
    // server records as null.
    EXPECT_NE(u["accept_encoding"].get<std::string>().find("gzip"), std::string::npos);
    EXPECT_TRUE(u["user_agent"].is_null());
    Deslogar(token);
}

class RetaguardaTls : public Retaguarda {
  protected:
    void SetUp() override {
        Retaguarda::SetUp();
        cert_ = tmp_.Caminho() + "/bo.crt";
        key_ = tmp_.Caminho() + "/bo.key";
        std::string cmd =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout " +
            key_ + " -out " + cert_ + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        Inicia({"--tls-cert", cert_, "--tls-key", key_});
    }
    std::string cert_, key_;
};

TEST_F(RetaguardaTls, CertificadoVerificadoSalvoConfiguracao) {
    // HTTPS with no CA must be refused with "certificate" in the message. Naming the certificate
    // as CA, or turning verification off, lets the login succeed, with the protocol in lower case
    // too.
    Config({{"PRIMARIO", "127.0.0.1"}, {"PROTOCOLO", "HTTPS"}});
    try {
        PegaToken(1, 2, "SAT");
        FAIL() << "an unknown certificate must be refused";
    } catch (const EServico& e) {
        EXPECT_NE(std::string(e.what()).find("certificate"), std::string::npos) << e.what();
    }
    Config({{"PRIMARIO", "127.0.0.1"}, {"PROTOCOLO", "https"}, {"CERTIFICADO CA", cert_}});
    EXPECT_FALSE(PegaToken(1, 2, "SAT").empty());
    Config({{"PRIMARIO", "127.0.0.1"}, {"PROTOCOLO", "https"}, {"VERIFICA CERTIFICADO", "N"}});
    EXPECT_FALSE(PegaToken(1, 2, "SAT").empty());
}

}  // namespace

namespace {

class OperadorContador : public IOperador {
  public:
    int mensagens = 0;
    void ProcessMessages() override { ++mensagens; }
    bool KeyIsDown(int) override { return false; }
};

TEST_F(Retaguarda, TelaContinuaPintandoDuranteAEspera) {
    // Only the Servidor event is delayed by 600 ms, so InitTerm must pump messages while it waits,
    // and the count rises above zero. The operator is cleared afterwards so later tests run
    // without it.
    Inicia({"--fault", "lento=600@Servidor", "--clock", "20260102030405"});
    auto op = std::make_shared<OperadorContador>();
    DefineOperador(op);
    std::string dh;
    EXPECT_EQ(InitTerm(1, 2, dh), 0);
    DefineOperador(nullptr);
    EXPECT_GT(op->mensagens, 0);
}

}  // namespace
