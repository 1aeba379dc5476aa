// The customer search's query on a real installation.
#include <gtest/gtest.h>

#include <vector>

#include "accounts/core/CliPsq.h"
#include "tests/clipsq/Clientes.h"
#include "tests/support/Instalacao.h"

namespace {

// Digita drives TextoMudou, the path taken on each keystroke. Enter drives Enter, whose return
// value the test also checks.
enum class Acao { Digita, Enter };

// One table row. mstQual and psqNumCli are copied into the search before acting, texto is the
// input, codigos holds the CliCod values expected from Linhas() afterwards, and nome becomes the
// test's name.
struct Caso {
    const char* nome;
    const char* mstQual;
    const char* psqNumCli;
    Acao acao;
    const char* texto;
    std::vector<int> codigos;  // in table order
};

// The member inst is constructed before the constructor body runs, so CriaDM and Grava work on an
// installation that already exists.
class BuscaClientes : public ::testing::TestWithParam<Caso> {
  protected:
    BuscaClientes() {
        CriaDM();
        ClientesTeste::Grava(*DM().dbPDV);
    }
    // The destructor body runs before inst is destroyed, so the data module is released while its
    // installation still exists.
    ~BuscaClientes() override { LiberaDM(); }
    // Reducing the rows to their codes lets a whole result, order included, compare in one
    // EXPECT_EQ.
    static std::vector<int> codigos(const TCliPsqBusca& b) {
        std::vector<int> r;
        for (const auto& l : b.Linhas()) r.push_back(l.CliCod);
        return r;
    }
    InstalacaoTeste inst;
};

TEST_P(BuscaClientes, Lista) {
    const Caso& c = GetParam();
    TCliPsqBusca b;
    b.mstQual = c.mstQual;
    b.PsqNumCli = c.psqNumCli;
    if (c.acao == Acao::Enter) {
        // Enter reports whether it found anything, so an expected empty list must come with false.
        EXPECT_EQ(b.Enter(c.texto), !c.codigos.empty());
    } else {
        b.TextoMudou(c.texto);
    }
    EXPECT_EQ(codigos(b), c.codigos);
}

// Every code Grava writes, in table order; an empty Enter must list them all.
const std::vector<int> kTodos = {1, 2, 3, 4, 5, 6, 8, 9, 123};

// With mstQual N, typing MA matches names starting with MA (1, 2, 6), while Enter matches names
// containing MA and adds 3, ANA MARIA SOUZA. A psqNumCli that is neither CPF nor COD makes numeric
// text a code lookup, so 0123 finds 123 and 12A finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Casos, BuscaClientes,
    ::testing::Values(Caso{"nome_comeca_ao_digitar", "N", "", Acao::Digita, "MA", {1, 2, 6}},
                      Caso{"nome_contem_no_enter", "N", "", Acao::Enter, "MA", {1, 2, 3, 6}},
                      Caso{"fantasia_comeca_ao_digitar", "F", "", Acao::Digita, "MA", {6, 123}},
                      Caso{"fantasia_contem_no_enter", "F", "", Acao::Enter, "MA", {2, 5, 6, 123}},
                      Caso{"qualquer_outro_mstQual_e_fantasia", "", "", Acao::Digita, "MA", {6, 123}},
                      Caso{"cpf_contem", "N", "CPF", Acao::Enter, "123", {1, 2}},
                      Caso{"codigo_igual", "N", "COD", Acao::Enter, "123", {123}},
                      Caso{"codigo_com_zero_a_esquerda", "N", "", Acao::Enter, "0123", {123}},
                      Caso{"codigo_que_nao_e_numero", "N", "", Acao::Enter, "12A", {}},
                      Caso{"vazio_no_enter_lista_todos", "N", "", Acao::Enter, "", kTodos},
                      Caso{"numero_ao_digitar_nao_abre", "N", "CPF", Acao::Digita, "1", {}},
                      Caso{"sublinhado_e_caractere", "N", "", Acao::Digita, "PEDRO_", {5}},
                      Caso{"sublinhado_e_caractere_no_enter", "N", "", Acao::Enter, "O_A", {5}},
                      Caso{"porcento_e_caractere", "F", "", Acao::Enter, "BAR 50%", {4}},
                      Caso{"porcento_no_cpf_e_caractere", "N", "CPF", Acao::Enter, "%", {}},
                      Caso{"porcento_no_codigo", "N", "", Acao::Enter, "%", {}},
                      Caso{"apostrofo_e_caractere", "N", "", Acao::Digita, "JOSE D'", {4}},
                      Caso{"apostrofo_no_enter", "N", "", Acao::Enter, "D'AVILA", {4}},
                      Caso{"barra_invertida_nao_acha_nada", "N", "", Acao::Enter, "MA\\", {}},
                      Caso{"texto_de_sql_e_so_texto", "N", "", Acao::Enter, "X' OR '1'='1", {}},
                      Caso{"codigo_com_sql_e_so_texto", "N", "", Acao::Enter, "1 OR 1=1", {}}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// Text that does not start with a letter leaves the previous result open and unchanged while
// typing. Clearing the text closes the query and empties the rows.
TEST_F(BuscaClientes, TextoQueNaoComecaComLetraDeixaAConsultaComoEstava) {
    TCliPsqBusca b;
    b.TextoMudou("MA");
    ASSERT_EQ(b.Linhas().size(), 3u);
    b.TextoMudou("1");
    EXPECT_TRUE(b.Aberta());
    EXPECT_EQ(b.Linhas().size(), 3u);
    b.TextoMudou("");
    EXPECT_FALSE(b.Aberta());
    EXPECT_TRUE(b.Linhas().empty());
}

// The text is escaped and then given a trailing % for the prefix match. MA% becomes MA\% and then
// MA\%%, bound as the query's single parameter.
TEST_F(BuscaClientes, CondicaoETerceiraLinhaComValorLigado) {
    TCliPsqBusca b;
    b.TextoMudou("MA%");
    const TDMQuery& q = b.Query();
    ASSERT_EQ(q.SQL.size(), 3u);
    EXPECT_EQ(q.SQL[0], "select CliCod,CliNom,CliFan,CliEnd,CliBai,CliCpf,CliLim");
    EXPECT_EQ(q.SQL[1], "from cdcli000");
    EXPECT_EQ(q.SQL[2], "where CliNom like ? escape '\\'");
    ASSERT_EQ(q.Params.size(), 1u);
    EXPECT_EQ(q.Params[0].AsString(), "MA\\%%");
}

// CliPsq holds the name cut to 40 characters under mstQual N and the trade name under F. CliNom
// keeps all 48 characters, and a limit of 75.25 arrives as 7525 cents.
TEST_F(BuscaClientes, LinhaCompletaENomeCortadoNaGrade) {
    TCliPsqBusca b;
    b.TextoMudou("MAX");
    ASSERT_EQ(b.Linhas().size(), 1u);
    const TCliPsqLinha& l = b.Linhas()[0];
    EXPECT_EQ(l.CliCod, 6);
    EXPECT_EQ(l.CliNom, ClientesTeste::kNomeLongo);
    EXPECT_EQ(l.CliPsq, ClientesTeste::kNomeLongo.substr(0, 40));
    EXPECT_EQ(l.CliFan, "MAX");
    EXPECT_EQ(l.CliEnd, "RUA LONGA , 999");
    EXPECT_EQ(l.CliBai, "ALTO");
    EXPECT_EQ(l.CliCpf, "22233344455");
    EXPECT_EQ(l.CliLim, Currency::FromCents(7525));
    b.mstQual = "F";
    b.TextoMudou("MAX");
    EXPECT_EQ(b.Linhas()[0].CliPsq, "MAX");
}

// An accented capital counts as a letter, so typing it starts a search instead of being ignored
// like a digit.
TEST_F(BuscaClientes, NomeAcentuadoContaComoLetra) {
    DM().dbPDV->Executa("insert into cdcli000 (CliCod,CliNom,CliFan) values (40,'ÁLVARO ÇAÇÃO','')");
    TCliPsqBusca b;
    b.TextoMudou("ÁLV");
    ASSERT_EQ(b.Linhas().size(), 1u);
    EXPECT_EQ(b.Linhas()[0].CliCod, 40);
}

// Corta counts characters, not bytes: AÇ is two characters although Ç takes more than one byte in
// UTF-8.
TEST(CliPsqCorta, ContaCaracteresNaoBytes) {
    EXPECT_EQ(TCliPsqBusca::Corta("AÇÃO", 2), "AÇ");
    EXPECT_EQ(TCliPsqBusca::Corta("AÇÃO", 40), "AÇÃO");
    EXPECT_EQ(TCliPsqBusca::Corta("", 3), "");
}

// Backslash, percent and underscore each get a backslash to suit the escape '\' clause. The
// apostrophe stays as it is, since the text is bound rather than spliced into the SQL.
TEST(CliPsqEscapa, CaracteresDoLike) {
    EXPECT_EQ(TCliPsqBusca::EscapaLike("50%_a\\b'c"), "50\\%\\_a\\\\b'c");
}

// With no cdcli000 the query fails. Enter then returns false and the search stays closed with no
// rows.
TEST(CliPsqSemBanco, ConsultaQueFalhaDeixaAGradeVazia) {
    TempDir d{"clipsq"};
    auto db = std::make_shared<TSQLiteConexao>(d / "vazio.dat");
    TCliPsqBusca b(db);  // no cdcli000 here
    EXPECT_FALSE(b.Enter(""));
    EXPECT_FALSE(b.Aberta());
    EXPECT_TRUE(b.Linhas().empty());
}

}  // namespace
