// Answers of the back office that no server should send, kept from the fuzzer's findings:
// each is read by the same reader the HTTP client uses and must be refused, not acted on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "backoffice/tavri.model.conexao.servicos.componentes.h"
#include "backoffice/uDMServicos.h"
#include "platform/rest/DWDataSet.h"
#include "platform/rest/TRESTClientPooler.h"

namespace {
// A fuzz input: the first byte chose the call, the rest is the answer body.
std::string CorpoDoAchado(const std::string& nome) {
    std::ifstream f(std::string(ZORBAL_SOURCE_DIR) + "/tests/rest/dados/" + nome, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string s = ss.str();
    return s.empty() ? s : s.substr(1);
}
}  // namespace

// Found by fuzz_retaguarda: a clock answer with the year 1011 overflowed the clock's
// nanosecond count (undefined behaviour) on its way to setting the workstation's clock.
// Such a date-time is not one: nothing is set.
TEST(RespostasHostis, RelogioForaDoAlcanceNaoEDataHora) {
    TModelServiceDataSistema sis;
    auto params = sis.dwce.CriaParams("Servidor");
    ASSERT_TRUE(params);
    std::string result, erro;
    ASSERT_TRUE(rest::LeResposta(CorpoDoAchado("relogio_ano_1011.bin"), *params, result, erro)) << erro;
    EXPECT_EQ(result, "OK");
    const std::string dh = params->ParamByName("DataHora").AsString();
    ASSERT_GE(dh.size(), 14u);
    EXPECT_FALSE(DataHoraServidor(dh).has_value()) << dh;
}

TEST(RespostasHostis, DataHoraDoServidor) {
    struct Caso {
        const char* texto;
        bool valida;
    };
    for (const Caso& c :
         {Caso{"20261213235959", true}, Caso{"20000101000000", true}, Caso{"21991231235959", true},
          Caso{"10111111111111", false}, Caso{"99991231235959", false}, Caso{"19691231235959", false},
          Caso{"22010101000000", false}, Caso{"20260231120000", false}, Caso{"2026121323595", false},
          Caso{"2026121323595X", false}})
        EXPECT_EQ(DataHoraServidor(c.texto).has_value(), c.valida) << c.texto;
}

// Found by fuzz_retaguarda: a dataset's row count that is not a whole number ("count": 1.5)
// threw out of the answer reader instead of making the answer malformed; so did a field's
// size. Both are now malformed answers, refused with the reader's message.
TEST(RespostasHostis, ContagemOuTamanhoQueNaoSaoInteirosSaoRespostaInvalida) {
    TModelServiceDataComandas com;
    {
        auto params = com.dwce.CriaParams("ComandaPDV");
        ASSERT_TRUE(params);
        std::string result, erro;
        EXPECT_FALSE(
            rest::LeResposta(CorpoDoAchado("comanda_contagem_fracionaria.bin"), *params, result, erro));
        EXPECT_EQ(erro, "Resposta inválida do servidor: contagem inválida no conjunto \"lista\"");
    }
    {
        auto params = com.dwce.CriaParams("ComandaPDV");
        std::string result, erro;
        const std::string corpo =
            R"({"result":"OK","params":[{"name":"Result","kind":"string","value":"OK"},)"
            R"({"name":"lista","kind":"dataset","value":{"fields":[{"name":"ItmCod","type":"integer","size":1e99}],"rows":[]}}]})";
        EXPECT_FALSE(rest::LeResposta(corpo, *params, result, erro));
        EXPECT_EQ(
            erro,
            "Resposta inválida do servidor: tamanho inválido do campo \"ItmCod\" no conjunto \"lista\"");
    }
}

// Found by fuzz_retaguarda: a number of 65 digits in an item row overflowed the decimal
// reading of an amount (undefined behaviour) and came out as an arbitrary price. An amount
// beyond what the till can hold is refused, which stops the load with its message.
TEST(RespostasHostis, NumeroEnormeNaoViraValor) {
    struct Linhas : rest::IDataSetSink {
        void Inicio(const rest::TCamposPtr&, int64_t) override {}
        void Linha(const rest::TLinha& l) override {
            if (vistas++ != 0) return;
            EXPECT_GT(l.Field(0).AsFloat(), 6e64);
            EXPECT_THROW((void)l.Field(0).AsCurrency(), std::out_of_range);
            EXPECT_DOUBLE_EQ(l.Field(5).AsCurrency().ToDouble(), 23.9);
        }
        int vistas = 0;
    } linhas;
    TModelServiceDataCargas cargas;
    auto params = cargas.dwce.CriaParams("ProdutosCargaInicialPDV");
    ASSERT_TRUE(params);
    params->ItemsString("lista")->SetSink(&linhas);
    std::string result, erro;
    (void)rest::LeResposta(CorpoDoAchado("itens_numero_de_65_digitos.bin"), *params, result, erro);
    EXPECT_GE(linhas.vistas, 1);
}
