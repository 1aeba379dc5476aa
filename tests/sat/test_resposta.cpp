// The SAT library's answers read by field.
#include <gtest/gtest.h>

#include "platform/sat/SatResposta.h"

using namespace zorbal::sat;

namespace {

// One parsing case: the function whose answer layout applies, the raw pipe-separated text, and
// what reading it must give (validity, numeric code, and one named field with its text). An empty
// campo means no field is checked.
struct CasoResposta {
    const char* nome;
    TFuncaoSat funcao;
    const char* texto;
    bool valida;
    int codigo;
    const char* campo;
    const char* valor;
};
// Gtest prints a parameter through PrintTo, so a failing case is named only by nome rather than
// dumped field by field.
void PrintTo(const CasoResposta& c, std::ostream* os) { *os << c.nome; }

class Resposta : public ::testing::TestWithParam<CasoResposta> {};

// The answer is read with the layout of c.funcao. Erro() goes to the failure message so a wrong
// validity shows why the parser accepted or refused the text.
TEST_P(Resposta, LidaPorCampo) {
    const auto& c = GetParam();
    TRespostaSat r = TRespostaSat::Ler(c.funcao, c.texto);
    EXPECT_EQ(r.Valida(), c.valida) << r.Erro();
    EXPECT_EQ(r.Codigo(), c.codigo);
    // *c.campo is false only for an empty string, so cases such as Vazia or SemCodigo check
    // validity and code alone.
    if (*c.campo) EXPECT_EQ(r.Campo(c.campo), c.valor);
}

// Edge cases: StatusCurtoDemais is invalid yet its early fields still read; CodigoDeOutraFuncao
// reads code 6000 but is invalid under ConsultarSAT; a code that is empty, non-numeric or four
// digits reads as 0; a trailing CR LF is not part of the last field.
INSTANTIATE_TEST_SUITE_P(
    Casos, Resposta,
    ::testing::Values(
        CasoResposta{
            "VendaAceita", TFuncaoSat::EnviarDadosVenda,
            "123456|06000|0000|Emitido com sucesso|0000||PENGZT4=|20260305143015|CFe3526031111111111111159"
            "9000040190000011234563|25.90|12345678909|QRQR",
            true, 6000, "chaveConsulta", "CFe35260311111111111111599000040190000011234563"},
        CasoResposta{"VendaAceitaValor", TFuncaoSat::EnviarDadosVenda,
                     "1|06000|0000|ok|0000||PENGZT4=|20260305143015|CFe1|25.90||QR", true, 6000,
                     "valorTotalCFe", "25.90"},
        CasoResposta{"VendaRecusadaComRegra", TFuncaoSat::EnviarDadosVenda,
                     "7|06010|1304|Rejeição: CST inválido|0000|", true, 6010, "CCCC", "1304"},
        CasoResposta{"VendaRecusadaSemCCCC", TFuncaoSat::EnviarDadosVenda,
                     "7|06098|SAT em processamento|0000|", true, 6098, "mensagem", "SAT em processamento"},
        CasoResposta{
            "StatusCompleto", TFuncaoSat::ConsultarStatusOperacional,
            "9|10000|Resposta com Sucesso.|0000||900004019|DHCP|10.0.0.2|MAC|MASK|GW|D1|D2|CONECTADO|ALTO|4 "
            "GB|1 MB|20260305143015|01.00.00|00.08||000001|000002|20260305|20260304|20250101|20300101|2",
            true, 10000, "ESTADO_OPERACAO", "2"},
        CasoResposta{"StatusCurtoDemais", TFuncaoSat::ConsultarStatusOperacional,
                     "9|10000|Resposta com Sucesso.|0000||900004019", false, 10000, "NSERIE", "900004019"},
        CasoResposta{"FimDeLinhaIgnorado", TFuncaoSat::ConsultarSAT, "5|08000|SAT em operação|0000|\r\n",
                     true, 8000, "mensagem", "SAT em operação"},
        CasoResposta{"CodigoDeOutraFuncao", TFuncaoSat::ConsultarSAT, "5|06000|x|0000|", false, 6000, "", ""},
        CasoResposta{"Vazia", TFuncaoSat::ConsultarSAT, "", false, 0, "", ""},
        CasoResposta{"SemCodigo", TFuncaoSat::ConsultarSAT, "lixo", false, 0, "", ""},
        CasoResposta{"CodigoNaoNumerico", TFuncaoSat::ConsultarSAT, "5|08A00|x", false, 0, "", ""},
        CasoResposta{"CodigoDeQuatroDigitos", TFuncaoSat::ConsultarSAT, "5|8000|x", false, 0, "", ""},
        CasoResposta{"LogsComArquivo", TFuncaoSat::ExtrairLogs, "3|15000|Transferência completa|0000||TE9H",
                     true, 15000, "arquivoLog", "TE9H"}),
    [](const auto& i) { return std::string(i.param.nome); });

// The session query for a sale yields the sale's own answer, session 77 and its fields, when the
// unit kept it. For an unknown session it yields the query's answer, 11003: valid, but not a
// success.
TEST(RespostaSat, ConsultaDeSessaoDevolveARespostaGuardadaOuAPropria) {
    // The stored answer of a sale comes in the sale's layout ...
    TRespostaSat venda = TRespostaSat::LerConsultaSessao(
        TFuncaoSat::EnviarDadosVenda, "77|06000|0000|ok|0000||PENGZT4=|20260305143015|CFe1|1.00||QR");
    EXPECT_TRUE(venda.Sucesso());
    EXPECT_EQ(venda.Sessao(), 77);
    EXPECT_EQ(venda.Campo("arquivoCFeSAT"), "PENGZT4=");
    // ... and the query's own answer when the session is unknown.
    TRespostaSat nada =
        TRespostaSat::LerConsultaSessao(TFuncaoSat::EnviarDadosVenda, "78|11003|Sessão não existe|0000|");
    EXPECT_TRUE(nada.Valida());
    EXPECT_EQ(nada.Codigo(), 11003);
    EXPECT_FALSE(nada.Sucesso());
}

// Neither a default-built answer nor one made by Falha counts as valid, so a caller cannot mistake
// an answer that never came from the unit for one that did.
TEST(RespostaSat, RespostaPadraoNuncaPassaPorValida) {
    TRespostaSat r;
    EXPECT_FALSE(r.Valida());
    EXPECT_FALSE(r.Sucesso());
    EXPECT_FALSE(TRespostaSat::Falha(TFuncaoSat::ConsultarSAT, "SAT: biblioteca x não encontrada").Valida());
}

// The round trip covers multi-byte UTF-8 text and XML special characters. A three-character input
// and an input containing '|' both give an empty result.
TEST(RespostaSat, Base64IdaEVolta) {
    const std::string xml = "<CFe><infCFe Id=\"CFe1\">ção & <x/></infCFe></CFe>";
    auto volta = DecodificaBase64(CodificaBase64(xml));
    ASSERT_TRUE(volta);
    EXPECT_EQ(*volta, xml);
    EXPECT_FALSE(DecodificaBase64("abc"));
    EXPECT_FALSE(DecodificaBase64("ab|c"));
}

}  // namespace
