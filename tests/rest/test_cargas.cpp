// Master-data downloads: rows streamed to a sink, the success rule, faults.
#include <gtest/gtest.h>

#include <fstream>

#include "Retaguarda.h"
#include "backoffice/Token.h"
#include "backoffice/tavri.controller.servicos.factory.h"
#include "platform/rest/DWDataSet.h"

namespace {

// Counts rows and keeps a few values; optionally reads a field of every row
// the way the download does (an absent field raises).
class Contador : public rest::IDataSetSink {
  public:
    std::string campoExigido;
    int64_t total = -2;
    int64_t linhas = 0;
    bool fim = false;
    std::string primeiraDsc;
    Currency primeiroVnd;
    int64_t somaCod = 0;

    void Inicio(const rest::TCamposPtr& c, int64_t t) override {
        total = t;
        ASSERT_GT(c->Count(), 0u);
    }
    void Linha(const rest::TLinha& l) override {
        if (!campoExigido.empty()) l.FieldByName(campoExigido);
        if (linhas == 0) {
            primeiraDsc = l.FieldByName("PreDsc").AsString();
            primeiroVnd = l.FieldByName("prevnd").AsCurrency();
        }
        somaCod += l.FieldByName("PreCod").AsInteger();
        ++linhas;
    }
    void Fim() override { fim = true; }
};

// The sample file, read independently of the client.
struct Amostra {
    int64_t linhas = 0;
    nlohmann::json primeira;
    int64_t somaCod = 0;
};
Amostra LeAmostra(const std::string& nome) {
    std::ifstream f(ServidorBO::DirDados() + "/" + nome + ".jsonl");
    std::string l;
    std::getline(f, l);
    Amostra a;
    while (std::getline(f, l)) {
        if (l.empty()) continue;
        auto r = nlohmann::json::parse(l);
        if (a.linhas == 0) a.primeira = r;
        if (r[0].is_number()) a.somaCod += r[0].get<int64_t>();
        ++a.linhas;
    }
    return a;
}

class Cargas : public Retaguarda {
  protected:
    void SetUp() override { Retaguarda::SetUp(); }
    void TearDown() override {
        if (!token_.empty()) Deslogar(token_);
        Retaguarda::TearDown();
    }
    iModelServicoCargaInicialPtr Servico(const std::vector<std::string>& args = {}) {
        Inicia(args);
        token_ = PegaToken(1, 2, "SAT");
        auto s = TControllerServicoFactory::New()->CargaInicial();
        s->Token(token_);
        return s;
    }
    static std::string Erro(iModelServicoCargaInicialPtr& s) {
        std::string e, n;
        s->Servico().Erro(e);
        s->Servico().Native(n);
        return e + " - " + n;
    }
    std::string token_;
};

TEST_F(Cargas, ProdutosLinhaALinha) {
    auto s = Servico();
    Contador c;
    ASSERT_TRUE(s->Produtos(&c)) << Erro(s);
    Amostra a = LeAmostra("produtos");
    EXPECT_EQ(c.total, a.linhas);
    EXPECT_EQ(c.linhas, a.linhas);
    EXPECT_EQ(c.somaCod, a.somaCod);
    EXPECT_TRUE(c.fim);
    EXPECT_EQ(c.primeiraDsc, a.primeira[2].get<std::string>());  // accents intact through \u escapes
    EXPECT_EQ(c.primeiroVnd, rest::CurrencyDeTexto(a.primeira[11].dump()));
    EXPECT_TRUE(s->Tabela().Vazia()) << "rows given to a sink are not kept";
    auto u = srv_.Estado()["ultimo"];
    EXPECT_EQ(u["path"], "/tavri/ZrbCargas.cgi/ProdutosCargaInicialPDV");
    EXPECT_EQ(u["params"][0]["name"], "token");
    EXPECT_EQ(u["params"][0]["value"], token_);
    EXPECT_NE(u["user_agent"].get<std::string>().find("Chrome/41.0.2227.0"), std::string::npos);
}

TEST_F(Cargas, TabelasPequenasEmMemoria) {
    auto s = Servico();
    struct Caso {
        const char* nome;
        bool (iModelServicoCargaInicial::*f)(rest::IDataSetSink*);
        const char* campo;
    };
    for (const Caso& c : {Caso{"icms", &iModelServicoCargaInicial::ICMS, "IcmImp"},
                          Caso{"unidades", &iModelServicoCargaInicial::Unidades, "TipDsc"},
                          Caso{"clientes", &iModelServicoCargaInicial::Clientes, "CliCpf"},
                          Caso{"usuarios", &iModelServicoCargaInicial::Usuarios, "UsuSen"},
                          Caso{"cartoes", &iModelServicoCargaInicial::Cartoes, "forCGC"},
                          Caso{"motivos", &iModelServicoCargaInicial::Motivos, "MotCnc"}}) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(((*s).*c.f)(nullptr)) << Erro(s);
        Amostra a = LeAmostra(c.nome);
        ASSERT_EQ(int64_t(s->Tabela().RecordCount()), a.linhas);
        EXPECT_EQ(s->Tabela().Row(0).FieldByName(c.campo).AsString(),
                  a.primeira[s->Tabela().Campos()->IndexOf(c.campo)].get<std::string>());
        std::string lista;
        s->Servico().lista(lista);
        auto j = nlohmann::json::parse(lista);
        EXPECT_EQ(int64_t(j["rows"].size()), a.linhas);
    }
    EXPECT_TRUE(s->CargaInicialPDVJa());
    EXPECT_EQ(srv_.Estado()["concluidas"], nlohmann::json::array({"<FIL>001<PDV>002SAT"}));
}

TEST_F(Cargas, ResultadoMinusculoFalhaSemEntregarLinhas) {
    auto s = Servico({"--fault", "resultado=ok@ProdutosCargaInicialPDV"});
    Contador c;
    EXPECT_FALSE(s->Produtos(&c));
    EXPECT_EQ(c.linhas, 0);
    EXPECT_EQ(c.total, -2) << "the sink never started";
    EXPECT_EQ(Erro(s), " - ok");
}

TEST_F(Cargas, OkEntreAspasNoResult) {
    auto s = Servico({"--fault", "aspas@UnidadesCargaInicialPDV"});
    EXPECT_TRUE(s->Unidades(nullptr)) << Erro(s);
}

TEST_F(Cargas, ResultDaCargaDecideMesmoComTextoBrutoDiferente) {
    auto s = Servico({"--fault", "bruto=PROCESSADO@UnidadesCargaInicialPDV"});
    EXPECT_TRUE(s->Unidades(nullptr)) << Erro(s);
    std::string native;
    s->Servico().Native(native);
    EXPECT_EQ(native, "OK");
}

TEST_F(Cargas, DadosAntesDoResultSaoRecusados) {
    auto s = Servico({"--fault", "ordem-invertida@MotivosCargaInicialPDV"});
    Contador c;
    EXPECT_FALSE(s->Motivos(&c));
    EXPECT_EQ(c.total, -2) << "no row reaches the receiver";
    EXPECT_EQ(Erro(s), "Resposta inválida do servidor: o resultado deve vir antes dos dados - ");
}

TEST_F(Cargas, TokenDesconhecidoERecusado) {
    auto s = Servico();
    s->Token("nao-sou-um-token");
    EXPECT_FALSE(s->Motivos(nullptr));
    EXPECT_EQ(Erro(s), " - Token inválido");
}

TEST_F(Cargas, CampoAusenteLevantaNoReceptor) {
    auto s = Servico({"--fault", "sem-campo=PreNcm"});
    Contador c;
    c.campoExigido = "PreNCM";
    try {
        s->Produtos(&c);
        FAIL() << "a missing field must raise";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Campo \"PreNCM\" não encontrado");
    }
    EXPECT_FALSE(c.fim);
}

TEST_F(Cargas, RespostaTruncadaOuMalformada) {
    for (const char* falha : {"truncado", "malformado"}) {
        SCOPED_TRACE(falha);
        auto s = Servico({"--fault", std::string(falha) + "@ProdutosCargaInicialPDV"});
        Contador c;
        EXPECT_FALSE(s->Produtos(&c));
        EXPECT_FALSE(c.fim) << "an answer that broke off never completes the dataset";
        std::string erro;
        s->Servico().Erro(erro);
        EXPECT_FALSE(erro.empty());
        Deslogar(token_);
        token_.clear();
        srv_.Para();
    }
}

TEST_F(Cargas, ErroHttpNaCarga) {
    auto s = Servico({"--fault", "http=503@ClientesCargaInicialPDV"});
    EXPECT_FALSE(s->Clientes(nullptr));
    EXPECT_EQ(Erro(s), "HTTP/1.1 503 Service Unavailable - ");
}

TEST_F(Cargas, ComandaConsultada) {
    Inicia();
    token_ = PegaToken(1, 2, "SAT");
    auto c = TControllerServicoFactory::New()->Comandas();
    ASSERT_TRUE(c->Token(token_).Filial(1).Comanda(3).Consulta());
    EXPECT_EQ(c->getPedido(), 5003);
    EXPECT_EQ(c->getData().size(), 14u);
    ASSERT_GT(c->Linhas().RecordCount(), 0u);
    EXPECT_GT(c->Linhas().Row(0).FieldByName("OrcTot").AsCurrency(), Currency());
    ASSERT_TRUE(c->Comanda(999).Consulta());
    EXPECT_EQ(c->getPedido(), 0);
    EXPECT_EQ(c->Linhas().RecordCount(), 0u);
}

TEST(Valores, ConversoesDeCelulas) {
    using T = rest::TValor::Tipo;
    EXPECT_EQ(rest::TValor(T::Numero, "12.3456").AsCurrency().Raw(), 123456);
    EXPECT_EQ(rest::TValor(T::Numero, "0.00005").AsCurrency().Raw(), 1);  // half away from zero
    EXPECT_EQ(rest::TValor(T::Numero, "-0.00005").AsCurrency().Raw(), -1);
    EXPECT_EQ(rest::TValor(T::Texto, "7").AsCurrency().Raw(), 70000);
    EXPECT_EQ(rest::TValor(T::Numero, "1e2").AsCurrency().Raw(), 1000000);
    EXPECT_EQ(rest::TValor(T::Numero, "7891234567895").AsLargeInt(), 7891234567895LL);
    EXPECT_EQ(rest::TValor(T::Numero, "12.0").AsInteger(), 12);
    EXPECT_EQ(rest::TValor(T::Nulo, "").AsInteger(), 0);
    EXPECT_EQ(rest::TValor(T::Nulo, "").AsString(), "");
    EXPECT_THROW(rest::TValor(T::Texto, "abc").AsInteger(), std::invalid_argument);
    EXPECT_THROW(rest::TValor(T::Texto, "1,5").AsCurrency(), std::invalid_argument);
    EXPECT_THROW(rest::TValor(T::Numero, "99999999999").AsInteger(), std::invalid_argument);
}

}  // namespace
