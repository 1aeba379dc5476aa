// The product lookup against a real item database: the code, the label forms,
// the money rules, the prompts and the fiscal classification.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "fiscal/produto/uProduto.h"
#include "fiscal/produto/uProdutoEcf.h"
#include "tests/produto/CatalogoTeste.h"

namespace {

// The catalogue every case runs against.
const ItemTeste kItens[] = {
    {.cod = 7891000000011, .vnd = 10.00, .vnp = 9.00, .dsc = "  ARROZ 5KG ", .dsd = " TIPO 1 "},
    {.cod = 123, .tip = "P", .vnd = 10.00},  // product 0123 of the scale labels
    {.cod = 123456, .vnd = 4.50},            // internal code 3000001234565
    {.cod = 2000000000017, .vnd = 3.00},     // registered, starts like a label
    {.cod = 3000000000009, .vnd = 7.00},     // registered, starts like an internal code
    {.cod = 500, .tip = "P", .vnd = 9.99},   // weighed
    {.cod = 501, .tip = "V", .vnd = 2.00},   // variable quantity
    {.cod = 502, .tip = "P", .vnd = 50.00},  // weighed, dear
    {.cod = 600},                            // no price
    {.cod = 601, .tip = "P"},                // weighed, no price
    {.cod = 700, .vnd = 5.00, .imp = 2},     // "FF"
    {.cod = 701, .vnd = 5.00, .imp = 3},     // "II"
    {.cod = 702, .vnd = 100.00, .imp = 4},   // 18 %, base figure 38.89
    {.cod = 703, .vnd = 5.00, .imp = 5},     // a rate on "FF"
    {.cod = 704, .vnd = 5.00, .imp = 99},    // no tax row
    {.cod = 705, .vnd = 0, .vnp = 6.00},     // normal price 0, alternative 6.00
};

struct Caso {
    const char* nota;
    ConfigTeste cfg{};
    const char* ecf = "";
    const char* crt = "1";
    const char* codigo = "";
    double qtd = 1;
    const char* psq = "N";
    std::vector<double> quantidades{};  // answers of the quantity prompt
    std::vector<const char*> totais{};  // of the line-total prompt
    std::vector<const char*> precos{};  // of the price prompt
    int resultado = 0;
    // Checked only on 0 or when set.
    std::optional<double> qtdFinal{};
    const char* total = nullptr;
    const char* cod = nullptr;
    std::vector<std::string> prompts{};
    const char* cfop = nullptr;
    const char* cst = nullptr;
    std::optional<double> icmBas{};
    std::optional<double> icmVal{};
};
std::ostream& operator<<(std::ostream& os, const Caso& c) { return os << c.nota; }

ConfigTeste Arredonda() {
    ConfigTeste c;
    c.truncar = "NAO";
    return c;
}
ConfigTeste PesoVariavel(const char* v) {
    ConfigTeste c;
    c.pesoVariavel = v;
    return c;
}

class BuscaProduto : public ::testing::TestWithParam<Caso> {
  protected:
    static void SetUpTestSuite() {
        inst_ = new InstalacaoTeste(true);
        TSQLiteConexao ite(Caminhos::TavriIte());
        InsereAliquotas(ite);
        for (const auto& i : kItens) InsereItem(ite, i);
    }
    static void TearDownTestSuite() {
        delete inst_;
        inst_ = nullptr;
    }
    static InstalacaoTeste* inst_;
};
InstalacaoTeste* BuscaProduto::inst_ = nullptr;

TEST_P(BuscaProduto, Caso) {
    const Caso& c = GetParam();
    GravaConfig(c.cfg);
    auto op = std::make_shared<OperadorScript>();
    for (double q : c.quantidades) op->quantidades.push_back(q);
    for (const char* t : c.totais) op->totais.push_back(Reais(t));
    for (const char* p : c.precos) op->precos.push_back(Reais(p));
    DefineOperador(op);

    TProduto p;
    p.Setecf_model(c.ecf);
    p.crt = c.crt;
    p.cod = c.codigo;
    p.Setqtd(c.qtd);
    p.psq = c.psq;
    const int r = p.busca();
    EXPECT_EQ(c.resultado, r) << TProduto::TraduzErroProduto(r);
    EXPECT_EQ(c.prompts, op->prompts);
    if (c.qtdFinal) {
        EXPECT_DOUBLE_EQ(*c.qtdFinal, p.qtd());
    }
    if (c.total) {
        EXPECT_EQ(Reais(c.total), p.tot) << p.tot.ToString();
    }
    if (c.cod) {
        EXPECT_EQ(c.cod, p.cod);
    }
    if (c.cfop) {
        EXPECT_EQ(c.cfop, p.icm.CFOP);
    }
    if (c.cst) {
        EXPECT_EQ(c.cst, p.icm.CST);
    }
    if (c.icmBas) {
        EXPECT_DOUBLE_EQ(*c.icmBas, p.icm.bas);
    }
    if (c.icmVal) {
        EXPECT_DOUBLE_EQ(*c.icmVal, p.icm.val);
    }
    DefineOperador(inst_->operador);
}

const std::string kPromptPreco = "Captura Preço de Venda|VENDA :";

INSTANTIATE_TEST_SUITE_P(
    Tabela, BuscaProduto,
    ::testing::Values(
        // ---- the code itself ----
        Caso{.nota = "unit item found",
             .codigo = "7891000000011",
             .qtdFinal = 1,
             .total = "10.00",
             .cod = "7891000000011"},
        Caso{.nota = "unit item times 3", .codigo = "7891000000011", .qtd = 3, .total = "30.00"},
        Caso{.nota = "empty code", .codigo = "", .resultado = -1},
        Caso{.nota = "registered 13 digits starting with 2 is no label",
             .codigo = "2000000000017",
             .total = "3.00",
             .cod = "2000000000017"},
        Caso{.nota = "registered 13 digits starting with 3 is no internal code",
             .codigo = "3000000000009",
             .total = "7.00",
             .cod = "3000000000009"},
        Caso{.nota = "not registered", .codigo = "999", .resultado = -6},
        Caso{.nota = "letters", .codigo = "ABCDEF", .resultado = -6},
        Caso{.nota = "20 digits", .codigo = "12345678901234567890", .resultado = -6},
        Caso{.nota = "digits with blanks", .codigo = " 7891000000011", .resultado = -6},
        Caso{.nota = "digits with inner blank", .codigo = "789100 0000011", .resultado = -6},
        Caso{.nota = "sign", .codigo = "+123456", .resultado = -6},
        Caso{.nota = "item without tax row", .codigo = "704", .resultado = -6},
        Caso{.nota = "unit item, fractional multiplier",
             .codigo = "7891000000011",
             .qtd = 1.5,
             .resultado = -5},
        Caso{.nota = "unit item, absurd multiplier", .codigo = "7891000000011", .qtd = 1e13, .resultado = -4},

        // ---- weight-priced labels ----
        Caso{.nota = "label, truncation, dec 3",
             .codigo = "2012300012508",
             .qtdFinal = 1.25,
             .total = "12.50",
             .cod = "0123"},
        Caso{.nota = "label, rounding, dec 4 (SAT)",
             .cfg = Arredonda(),
             .ecf = "SAT",
             .codigo = "2012300012508",
             .qtdFinal = 1.25,
             .total = "12.50",
             .cod = "0123"},
        Caso{.nota = "label, rounding, dec 3",
             .cfg = Arredonda(),
             .codigo = "2012300012508",
             .qtdFinal = 1.25,
             .total = "12.50"},
        Caso{.nota = "label, truncation, dec 4 (NFC)",
             .ecf = "NFC",
             .codigo = "2012300012508",
             .qtdFinal = 1.25,
             .total = "12.50"},
        // 3.33 / 10.00 = 0.333 kg, and 10.00 x 0.333 gives the label's total back.
        Caso{.nota = "label 3.33 of a 10.00 item",
             .codigo = "2012300003339",
             .qtdFinal = 0.333,
             .total = "3.33"},
        Caso{.nota = "label, price digits not digits", .codigo = "20123000A2508", .resultado = -4},
        Caso{.nota = "label, price digits with a sign", .codigo = "2012300-12508", .resultado = -4},
        Caso{.nota = "label of an unknown product", .codigo = "2099900012508", .resultado = -6},
        Caso{.nota = "label with letters in the product code", .codigo = "2ABCD00012508", .resultado = -6},
        Caso{.nota = "12 characters starting with 2", .codigo = "201230001250", .resultado = -6},
        Caso{.nota = "label total 0.00", .codigo = "2012300000008", .resultado = -3},
        Caso{.nota = "label of a product without price", .codigo = "2060100012508", .resultado = -7},

        // ---- internal codes ----
        Caso{.nota = "internal code",
             .codigo = "3000001234565",
             .qtdFinal = 1,
             .total = "4.50",
             .cod = "00000123456"},
        Caso{.nota = "internal code, multiplier 2", .codigo = "3000001234565", .qtd = 2, .total = "9.00"},
        Caso{.nota = "internal code, unknown", .codigo = "3000009999990", .resultado = -6},

        // ---- weighed and variable items ----
        Caso{.nota = "weighed, PESO VARIAVEL NAO",
             .cfg = PesoVariavel("NAO"),
             .codigo = "500",
             .resultado = -2},
        Caso{.nota = "weighed, PESO VARIAVEL NAO, multiplier",
             .cfg = PesoVariavel("NAO"),
             .codigo = "500",
             .qtd = 0.5,
             .resultado = -2},
        Caso{.nota = "weighed 0.750 x 9.99, rounding, SAT",
             .cfg = Arredonda(),
             .ecf = "SAT",
             .codigo = "500",
             .qtd = 0.750,
             .qtdFinal = 0.7497,
             .total = "7.49"},
        Caso{.nota = "weighed 0.750 x 9.99, truncation",
             .codigo = "500",
             .qtd = 0.750,
             .qtdFinal = 0.75,
             .total = "7.49"},
        Caso{.nota = "weighed 0.750 x 9.99, rounding, printer",
             .cfg = Arredonda(),
             .codigo = "500",
             .qtd = 0.750,
             .qtdFinal = 0.75,
             .total = "7.49"},
        Caso{.nota = "PESO VARIAVEL PRECO asks the quantity",
             .cfg = PesoVariavel("PRECO"),
             .codigo = "500",
             .quantidades = {1.5},
             .qtdFinal = 1.5,
             .total = "14.98",
             .prompts = {"QUANT.:3"}},
        Caso{.nota = "quantity prompt escaped",
             .cfg = PesoVariavel("PRECO"),
             .codigo = "500",
             .resultado = -3,
             .prompts = {"QUANT.:3"}},
        Caso{.nota = "quantity prompt with 4 places in SAT",
             .cfg = PesoVariavel("PRECO"),
             .ecf = "SAT",
             .codigo = "501",
             .quantidades = {2.5},
             .total = "5.00",
             .prompts = {"QUANT.:4"}},
        Caso{.nota = "rounding SAT: quantity giving no cent",
             .cfg = Arredonda(),
             .ecf = "SAT",
             .codigo = "500",
             .qtd = 0.0004,
             .resultado = -3},
        Caso{.nota = "line-total prompt",
             .codigo = "500",
             .totais = {"5.00"},
             .qtdFinal = 0.5,
             .total = "4.99",
             .prompts = {"TOTAL :"}},
        Caso{.nota = "line-total prompt escaped", .codigo = "500", .resultado = -6, .prompts = {"TOTAL :"}},
        // 0.01 / 50.00 = 0.0002 kg: no quantity at three places.
        Caso{.nota = "line-total below one step of quantity",
             .codigo = "502",
             .totais = {"0.01"},
             .resultado = -3,
             .prompts = {"TOTAL :"}},
        // 0.01 / 9.99 = 0.001 kg, worth 0.00: nothing would be charged.
        Caso{.nota = "line-total giving no cent",
             .codigo = "500",
             .totais = {"0.01"},
             .resultado = -3,
             .prompts = {"TOTAL :"}},
        Caso{.nota = "line-total of an item without price", .codigo = "601", .resultado = -7},
        Caso{.nota = "price check of a weighed item, TOTAL",
             .codigo = "500",
             .psq = "S",
             .qtdFinal = 1,
             .total = "0.00"},
        Caso{.nota = "price check forces quantity 1",
             .codigo = "500",
             .qtd = 2,
             .psq = "S",
             .qtdFinal = 1,
             .total = "0.00"},
        Caso{.nota = "variable item, PESO VARIAVEL NAO: one unit",
             .cfg = PesoVariavel("NAO"),
             .codigo = "501",
             .qtdFinal = 1,
             .total = "2.00"},
        Caso{.nota = "weighed item, unknown PESO VARIAVEL",
             .cfg = PesoVariavel("XIS"),
             .codigo = "500",
             .resultado = -2},
        Caso{.nota = "weighed item, unknown PESO VARIAVEL, multiplier",
             .cfg = PesoVariavel("XIS"),
             .codigo = "500",
             .qtd = 2,
             .total = "19.98"},

        // ---- no price ----
        Caso{.nota = "zero price, prompt 5.00, quantity 2",
             .codigo = "600",
             .qtd = 2,
             .precos = {"5.00"},
             .total = "10.00",
             .prompts = {kPromptPreco}},
        Caso{.nota = "zero price, prompt escaped",
             .codigo = "600",
             .resultado = -1,
             .prompts = {kPromptPreco}},
        Caso{.nota = "zero price, prompt below a cent",
             .codigo = "600",
             .precos = {"0.009"},
             .resultado = -1,
             .prompts = {kPromptPreco}},
        Caso{.nota = "zero price, price check asks nothing", .codigo = "600", .psq = "S", .total = "0.00"},
        Caso{.nota = "selected price 0, other price set", .codigo = "705", .total = "0.00"},

        // ---- fiscal classification ----
        Caso{.nota = "FF under crt 3",
             .crt = "3",
             .codigo = "700",
             .cfop = "5405",
             .cst = "60",
             .icmBas = 0.0,
             .icmVal = 0.0},
        Caso{.nota = "FF under crt 1", .codigo = "700", .cfop = "5405", .cst = "500"},
        Caso{.nota = "II under crt 1", .codigo = "701", .cfop = "5102", .cst = "900"},
        Caso{.nota = "II under crt 3", .crt = "3", .codigo = "701", .cfop = "5102", .cst = "40"},
        Caso{.nota = "18 under crt 1",
             .codigo = "7891000000011",
             .cfop = "5102",
             .cst = "102",
             .icmBas = 10.0,
             .icmVal = 1.8},
        Caso{.nota = "18 under crt 3", .crt = "3", .codigo = "7891000000011", .cst = "00"},
        Caso{.nota = "NFC-e reduced base",
             .ecf = "NFC",
             .codigo = "702",
             .total = "100.00",
             .icmBas = 61.11,
             .icmVal = 11.0},
        Caso{.nota = "reduced row outside NFC-e",
             .ecf = "SAT",
             .codigo = "702",
             .icmBas = 100.0,
             .icmVal = 18.0},
        Caso{.nota = "rate on a row whose code is no rate", .codigo = "703", .resultado = -4}));

// ---- the rest of the object ----

class Produto : public ::testing::Test {
  protected:
    InstalacaoTeste inst;
    void SetUp() override {
        TSQLiteConexao ite(Caminhos::TavriIte());
        InsereAliquotas(ite);
        for (const auto& i : kItens) InsereItem(ite, i);
        GravaConfig(ConfigTeste{});
    }
};

TEST_F(Produto, CopiaOItemEOsImpostos) {
    TProduto p;
    p.cod = "7891000000011";
    ASSERT_EQ(0, p.busca());
    EXPECT_EQ("7891000000011", p.cba);
    EXPECT_EQ(11, p.cint);
    EXPECT_EQ("ARROZ 5KG TIPO 1", p.dsc);
    EXPECT_EQ("UN", p.und);
    EXPECT_EQ("N", p.tip);
    EXPECT_EQ("B", p.grp);
    EXPECT_EQ("22030000", p.ncm);
    EXPECT_EQ("0302100", p.cest);
    EXPECT_EQ(Reais("10.00"), p.vnd);
    EXPECT_EQ(Reais("9.00"), p.vnp);
    EXPECT_EQ(Reais("10.00"), p.vndEfet);
    EXPECT_DOUBLE_EQ(10.5, p.ImpFed);
    EXPECT_DOUBLE_EQ(18, p.ImpEst);
    EXPECT_EQ(1, p.icm.cod);
    EXPECT_EQ("TRIB 18", p.icm.dsc);
    EXPECT_EQ("18", p.icm.sit);
    EXPECT_EQ("01", p.pis.CST);
    EXPECT_EQ(Reais("10.00"), p.pis.bas);
    EXPECT_EQ(Reais("0.07"), p.pis.val);  // 0.065
    EXPECT_EQ("01", p.cof.CST);
    EXPECT_EQ(Reais("0.30"), p.cof.val);
}

TEST_F(Produto, PrecoAlternativo) {
    TProduto p;
    p.TipVnd = "P";
    p.cod = "7891000000011";
    ASSERT_EQ(0, p.busca());
    EXPECT_EQ(Reais("9.00"), p.vndEfet);
    EXPECT_EQ(Reais("9.00"), p.tot);
}

TEST_F(Produto, LimpaVoltaAosPadroes) {
    TProduto p;
    p.Setecf_model("SAT");
    p.crt = "3";
    p.caixa = 2;
    p.trn = 17;
    p.cod = "7891000000011";
    p.Setqtd(3);
    ASSERT_EQ(0, p.busca());
    const Currency efetivo = p.vndEfet;
    p.limpa();
    EXPECT_EQ("", p.cod);
    EXPECT_EQ("", p.cba);
    EXPECT_EQ("", p.dsc);
    EXPECT_EQ("N", p.psq);
    EXPECT_EQ("N", p.tip);
    EXPECT_EQ("V", p.TipVnd);
    EXPECT_EQ(1, p.qtd());
    EXPECT_TRUE(p.tot.IsZero());
    EXPECT_TRUE(p.vnd.IsZero());
    EXPECT_EQ("UN", p.und);
    EXPECT_EQ(1, p.emb);
    EXPECT_EQ("0", p.ori);
    EXPECT_EQ("FF", p.icm.sit);
    EXPECT_DOUBLE_EQ(100, p.icm.bas);
    EXPECT_EQ("", p.pis.CST);
    // Not touched.
    EXPECT_EQ("SAT", p.ecf_model());
    EXPECT_EQ(4, p.dec());
    EXPECT_EQ("3", p.crt);
    EXPECT_EQ(2, p.caixa);
    EXPECT_EQ(17, p.trn);
    EXPECT_EQ(efetivo, p.vndEfet);
}

TEST_F(Produto, Criacao) {
    TProduto p;
    EXPECT_EQ(3, p.dec());
    EXPECT_EQ("1", p.crt);
    EXPECT_EQ(1, p.caixa);
    EXPECT_EQ("", p.ecf_model());
    EXPECT_EQ(0, p.LendoBal());
    EXPECT_EQ(4, p.CodBal);
    EXPECT_EQ("S", p.trunca());
    EXPECT_EQ("T", p.PVar);
    EXPECT_EQ("2.1", p.VersaoCarga);
    EXPECT_EQ(nullptr, p.bal());
}

TEST_F(Produto, EscritoresComEfeito) {
    TProduto p;
    p.Setqtd(0);
    EXPECT_EQ(1, p.qtd());
    p.Setqtd(2.5);
    EXPECT_EQ(2.5, p.qtd());
    const std::pair<const char*, int> modelos[] = {{"NFC", 4}, {"SAT", 4}, {"BEMATECH", 3}, {"", 3}};
    for (auto [modelo, casas] : modelos) {
        p.Setecf_model(modelo);
        EXPECT_EQ(casas, p.dec()) << modelo;
    }
}

TEST_F(Produto, MascaraDaQuantidade) {
    TProduto p;
    struct {
        const char* ecf;
        double qtd;
        const char* texto;
    } casos[] = {{"", 3, "3"},
                 {"", 1.25, "1,250"},
                 {"SAT", 1.25, "1,2500"},
                 {"", 1234567, "1234567"},
                 {"NFC", 0.7497, "0,7497"}};
    for (const auto& c : casos) {
        p.Setecf_model(c.ecf);
        p.Setqtd(c.qtd);
        EXPECT_EQ(c.texto, p.QtdMask());
    }
}

TEST_F(Produto, TextosDosResultados) {
    EXPECT_EQ("", TProduto::TraduzErroProduto(0));
    EXPECT_EQ("", TProduto::TraduzErroProduto(-1));
    EXPECT_EQ("Produto de Balança", TProduto::TraduzErroProduto(-2));
    EXPECT_EQ("Quantidade Inválida", TProduto::TraduzErroProduto(-3));
    EXPECT_EQ("Falha Geral", TProduto::TraduzErroProduto(-4));
    EXPECT_EQ("Fracionamento Inválido", TProduto::TraduzErroProduto(-5));
    EXPECT_EQ("Produto não Cadastrado", TProduto::TraduzErroProduto(-6));
    EXPECT_EQ("Produto sem Preço", TProduto::TraduzErroProduto(-7));
    EXPECT_EQ("", TProduto::TraduzErroProduto(-99));
    EXPECT_EQ("", TProduto::TraduzErroProduto(5));
}

TEST_F(Produto, ListaAsAliquotas) {
    TProduto p;
    EXPECT_EQ((std::vector<std::string>{"18", "FF", "II"}), p.ListarAliquotas());
}

TEST_F(Produto, PesoMinimoEmQuilos) {
    ConfigTeste c;
    c.pesoMinimo = 1234;
    GravaConfig(c);
    TProduto p;
    EXPECT_DOUBLE_EQ(1.234, p.PesMin);
}

TEST_F(Produto, NaoDevolveOTotalDaLinhaAnterior) {
    TProduto p;
    p.cod = "7891000000011";
    ASSERT_EQ(0, p.busca());
    // Without limpa: a price check of a weighed item shows no total of its own.
    p.cod = "500";
    p.psq = "S";
    ASSERT_EQ(0, p.busca());
    EXPECT_TRUE(p.tot.IsZero());
}

TEST_F(Produto, BancoSemTabelaEhFalhaGeral) {
    TProduto p;
    {
        TSQLiteConexao ite(Caminhos::TavriIte());
        ite.Executa("drop table cdicm000");
    }
    p.cod = "7891000000011";
    EXPECT_EQ(-4, p.busca());
}

TEST_F(Produto, BalancaQueNaoAbreDeixaOsOutrosItens) {
    ConfigTeste c;
    c.pesoVariavel = "BALANCA";
    c.porta = "/dev/nao-existe-zorbal";
    GravaConfig(c);
    TProduto p;
    EXPECT_EQ(nullptr, p.bal());
    p.cod = "7891000000011";
    EXPECT_EQ(0, p.busca());
    p.limpa();
    p.cod = "500";
    EXPECT_EQ(-4, p.busca());
    EXPECT_EQ(0, p.LendoBal());
}

TEST_F(Produto, BaudInvalidoDeixaSemBalanca) {
    ConfigTeste c;
    c.pesoVariavel = "BALANCA";
    c.porta = "/dev/null";
    c.baud = "rapido";
    GravaConfig(c);
    TProduto p;
    EXPECT_EQ(nullptr, p.bal());
}

}  // namespace

namespace {

TEST_F(Produto, VistoPeloNucleoFiscal) {
    auto p = std::make_shared<TProduto>();
    TProdutoEcf ecf(p);
    IProduto& i = ecf;
    i.DefineEcfModel("NFC");
    EXPECT_EQ(4, p->dec());
    EXPECT_EQ("NFC", i.ecf_model());
    i.DefineCrt("3");
    EXPECT_EQ("3", p->crt);
    i.DefineLendoBal(-1);
    EXPECT_EQ(-1, p->LendoBal());
    i.DefineLendoBal(0);
    p->cod = "7891000000011";
    ASSERT_EQ(0, p->busca());
    EXPECT_EQ(Reais("10.00"), i.tot());
    EXPECT_EQ((std::vector<std::string>{"18", "FF", "II"}), i.ListarAliquotas());
}

}  // namespace
