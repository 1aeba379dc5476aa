// Faults of the back office during a complete download: the run shows the
// failure state, logs the download's prefix, releases the token, and every
// table it did not finish keeps what it had.
#include "CargaTeste.h"

namespace {

struct Falha {
    const char* nome;
    const char* falha;   // the stand-in's fault switch
    const char* valor;   // its value ("" none)
    const char* evento;  // the event it hits ("" every event)
    int novas;           // tables (in the order of the run) replaced before the failure
    const char* log;     // expected in logErro.log ("" nothing)
};

// Prints only the name, so gtest shows the case name instead of the struct's raw bytes.
void PrintTo(const Falha& f, std::ostream* os) { *os << f.nome; }

class Falhas : public CargaTeste, public ::testing::WithParamInterface<Falha> {
  protected:
    // A first download, then rows removed everywhere: the "old" tables differ from the server's.
    void PreparaTabelasAntigas() {
        Inicia();
        ASSERT_EQ(Roda(kCrgCompleta), 0);
        // Deleting every third row makes each old table differ from the server's, so a replaced
        // table can be told from a kept one.
        for (auto& t : Tabelas())
            Executa(t.Arquivo(), std::string("delete from ") + t.tabela + " where rowid % 3 = 0");
        antes_ = Fotos();
        // A fresh screen recording, so only the faulty run's texts are checked.
        tela_ = TelaGravada();
        Executa(Dat(), "update cdsis000 set SisChk='20200101'");
        // With the log removed, the line count checked later covers the faulty run alone.
        std::filesystem::remove(Caminhos::Log() + "logErro.log");
    }
    std::map<std::string, std::string> antes_;
};

}  // namespace

TEST_P(Falhas, TabelasAntigasFicamInteiras) {
    const Falha& f = GetParam();
    PreparaTabelasAntigas();
    // "value" and "event" are sent only when set. An empty event applies the fault to every event.
    nlohmann::json pedido = {{"fault", f.falha}};
    if (*f.valor) pedido["value"] = f.valor;
    if (*f.evento) pedido["event"] = f.evento;
    srv_.Controle(pedido);

    EXPECT_EQ(Roda(kCrgCompleta), -1);
    EXPECT_TRUE(fecha_);
    EXPECT_TRUE(tela_.Mostrou("Ocorreram erros na Carga - <ESC>"));
    // A failed run still closes, shows the error text and resets the bar to 0.
    EXPECT_EQ(tela_.posicao, 0);

    for (size_t i = 0; i < Tabelas().size(); ++i) {
        const auto& t = Tabelas()[i];
        SCOPED_TRACE(t.tabela);
        // Tables before index novas were replaced before the fault. The rest must dump exactly as
        // in the snapshot.
        if (int(i) < f.novas)
            EXPECT_EQ(Conta(t.Arquivo(), t.tabela), int64_t(LeAmostra(Dados(), t.amostra).linhas.size()));
        else
            EXPECT_EQ(Despeja(t.Arquivo(), t.tabela), antes_[t.tabela]);
    }
    std::string log = LogCarga();
    if (*f.log) {
        EXPECT_NE(log.find(f.log), std::string::npos) << log;
        // Exactly one newline: the whole failed run writes a single log line, starting with the
        // prefix of the download that failed.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    } else {
        EXPECT_EQ(log, "");
    }
    auto e = srv_.Estado();
    EXPECT_EQ(e["logins"], e["logouts"]) << "the token is released";
}

// novas follows the run order. An items fault leaves 0 tables replaced. A refused finish notice
// (ProdutosCargaInicialPDVJA) comes after items, ICMS and units, so 3 are replaced. A reasons
// fault comes after six tables.
INSTANTIATE_TEST_SUITE_P(
    Retaguarda, Falhas,
    ::testing::Values(
        Falha{"ItensHttp500", "http", "500", "ProdutosCargaInicialPDV", 0,
              "Abrindo arquivo de Carga (Produtos) : "},
        Falha{"ItensResultadoErro", "resultado", "Token invalido", "ProdutosCargaInicialPDV", 0,
              "Abrindo arquivo de Carga (Produtos) : "},
        Falha{"ItensMalformados", "malformado", "", "ProdutosCargaInicialPDV", 0,
              "Abrindo arquivo de Carga (Produtos) : "},
        Falha{"ItensTruncados", "truncado", "", "ProdutosCargaInicialPDV", 0,
              "Abrindo arquivo de Carga (Produtos) : "},
        Falha{"ItensOrdemInvertida", "ordem-invertida", "", "ProdutosCargaInicialPDV", 0,
              "Abrindo arquivo de Carga (Produtos) : "},
        Falha{"ItensSemPreco", "sem-campo", "PreVnd", "ProdutosCargaInicialPDV", 0,
              "Abrindo arquivo de Carga (Produtos) : Campo \"PreVnd\" não encontrado"},
        Falha{"IcmsErro", "http", "503", "ICMSCargaInicialPDV", 1, "Abrindo arquivo de Carga (ICMS) : "},
        Falha{"IcmsTruncado", "truncado", "", "ICMSCargaInicialPDV", 1, "Abrindo arquivo de Carga (ICMS) : "},
        Falha{"UnidadesMalformadas", "malformado", "", "UnidadesCargaInicialPDV", 2,
              "Abrindo arquivo de Carga : "},
        Falha{"AvisoDeFimRecusado", "resultado", "ERRO", "ProdutosCargaInicialPDVJA", 3, "Ja Carga : "},
        Falha{"ClientesSemLimite", "sem-campo", "CliLim", "ClientesCargaInicialPDV", 3,
              "Abrindo arquivo de Carga de Clientes: Campo \"CliLim\" não encontrado"},
        Falha{"ClientesTruncados", "truncado", "", "ClientesCargaInicialPDV", 3,
              "Abrindo arquivo de Carga de Clientes: "},
        Falha{"UsuariosErro", "http", "500", "UsuariosCargaInicialPDV", 4,
              "Abrindo arquivo de Carga de Usuarios: "},
        Falha{"CartoesErro", "resultado", "FALHA", "CartoesCargaInicialPDV", 5,
              "Abrindo arquivo de Carga de Cartoes: "},
        Falha{"MotivosTruncados", "truncado", "", "MotivosCargaInicialPDV", 6,
              "Abrindo arquivo de Motivos: "},
        Falha{"MotivosSemCampo", "sem-campo", "MotDes", "MotivosCargaInicialPDV", 6,
              "Abrindo arquivo de Motivos: Campo \"MotDes\" não encontrado"}),
    [](const auto& i) { return std::string(i.param.nome); });

// A failed ICMS fetch leaves the finish notice unsent.
TEST_F(CargaTeste, IcmsFalhoNaoAvisaFim) {
    // A --fault argument has the form switch=value@event.
    Inicia({"--fault", "http=500@ICMSCargaInicialPDV"});
    EXPECT_EQ(Roda(kCrgCompleta), -1);
    // The finish notice is not sent, and ClientesCargaInicialPDV is never requested.
    EXPECT_TRUE(srv_.Estado()["concluidas"].empty());
    EXPECT_EQ(srv_.Estado()["por_evento"].count("ClientesCargaInicialPDV"), 0u)
        << "the rest of the run is skipped";
    EXPECT_EQ(tela_.textos.back(), "Carga executada com Erros <ESC>");
}

// A failed card-type fetch ends the parameters before the reasons.
TEST_F(CargaTeste, CartoesFalhosPulamMotivos) {
    Inicia({"--fault", "http=500@CartoesCargaInicialPDV"});
    EXPECT_EQ(Roda(kCrgParametros), -1);
    // The reasons event is never requested after the card fetch fails.
    EXPECT_EQ(srv_.Estado()["por_evento"].count("MotivosCargaInicialPDV"), 0u);
}

// A row the database cannot take (a code that is not a number) part way
// through: the rows stored before it go back with the deletion.
TEST_F(CargaTeste, LinhaRuimNoMeioDesfazATabela) {
    Inicia();
    ASSERT_EQ(Roda(kCrgCompleta), 0);
    // Deleting half the rows makes the old table differ from the sample, so a restored table
    // cannot be mistaken for a fresh load.
    Executa(Ite(), "delete from cdite000 where rowid % 2 = 0");
    std::string antes = Despeja(Ite(), "cdite000");
    srv_.Para();
    std::string pasta = CopiaDados();
    Amostra a = LeAmostra(pasta, "produtos");
    // Row 1500 (0-based) gets a code that is not a number.
    a.linhas[1500][a.Indice("PreCod")] = "12A";
    GravaAmostra(pasta, "produtos", a);
    Inicia();
    tela_ = TelaGravada();
    EXPECT_EQ(Roda(kCrgCompleta), -1);
    EXPECT_EQ(Despeja(Ite(), "cdite000"), antes);
    EXPECT_NE(LogCarga().find("Abrindo arquivo de Carga (Produtos) : '12A'"), std::string::npos)
        << LogCarga();
    // The peak 1501 is the count of rows through index 1500, so the bar reached the bad row and
    // went no further.
    EXPECT_EQ(tela_.maiorPosicao, 1501);
    EXPECT_EQ(tela_.textos.back(), "Carga executada com Erros <ESC>");
}

// Faults before any download: no token, nothing replaced, no log line.
struct FalhaLogin {
    const char* nome;
    std::vector<std::string> args;
    // fecha: whether the window must close showing only the error text.
    bool fecha;
};
void PrintTo(const FalhaLogin& f, std::ostream* os) { *os << f.nome; }
class FalhasLogin : public CargaTeste, public ::testing::WithParamInterface<FalhaLogin> {};

TEST_P(FalhasLogin, NadaMuda) {
    Inicia();
    ASSERT_EQ(Roda(kCrgCompleta), 0);
    auto antes = Fotos();
    // The server is stopped so that Inicia can start it again with the case's fault arguments. The
    // log is removed so that an empty log proves this run wrote nothing.
    srv_.Para();
    std::filesystem::remove(Caminhos::Log() + "logErro.log");
    Inicia(GetParam().args);
    tela_ = TelaGravada();
    EXPECT_EQ(Roda(kCrgCompleta), -1) << "nothing downloaded is never a success";
    EXPECT_EQ(fecha_, GetParam().fecha);
    EXPECT_EQ(Fotos(), antes);
    EXPECT_EQ(LogCarga(), "");
    if (GetParam().fecha)
        EXPECT_EQ(tela_.textos, std::vector<std::string>{"Ocorreram erros na Carga - <ESC>"});
    else
        EXPECT_TRUE(tela_.textos.empty());
    // The items event is never requested: the fault stops the run before any download.
    EXPECT_EQ(srv_.Estado()["por_evento"].count("ProdutosCargaInicialPDV"), 0u);
}
INSTANTIATE_TEST_SUITE_P(Retaguarda, FalhasLogin,
                         ::testing::Values(FalhaLogin{"Credenciais", {"--fault", "credenciais"}, true},
                                           FalhaLogin{"Http500", {"--fault", "http=500@LoginIOT"}, true},
                                           FalhaLogin{"Malformado", {"--fault", "malformado@LoginIOT"}, true},
                                           FalhaLogin{
                                               "LentoAlemDoPrazo", {"--fault", "lento=35000@LoginIOT"}, true},
                                           FalhaLogin{"TokenVazio", {"--fault", "token-vazio"}, true}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(CargaTeste, SemServidor) {
    Inicia();
    srv_.Para();
    EXPECT_EQ(Roda(kCrgClientes), -1);
    EXPECT_EQ(tela_.textos, std::vector<std::string>{"Ocorreram erros na Carga - <ESC>"});
}

// The item fetch allows 90 s; an answer later than that fails the download
// and the old items stay. (Takes the whole time-out.)
TEST_F(CargaTeste, ItensLentosAlemDoPrazo) {
    Inicia();
    ASSERT_EQ(Roda(kCrgCompleta), 0);
    std::string antes = Despeja(Ite(), "cdite000");
    // A 95000 delay on the item event exceeds the 90 s the item fetch allows.
    srv_.Controle({{"fault", "lento"}, {"value", "95000"}, {"event", "ProdutosCargaInicialPDV"}});
    tela_ = TelaGravada();
    EXPECT_EQ(Roda(kCrgCompleta), -1);
    EXPECT_EQ(Despeja(Ite(), "cdite000"), antes);
    EXPECT_NE(LogCarga().find("Abrindo arquivo de Carga (Produtos) : "), std::string::npos);
}
