// The main sale screen's key table, code-field typing, multiplier, cash-box
// indicators, help lines and clock-tick counters.
#include <gtest/gtest.h>

#include "common/ports/IOperador.h"
#include "frontend/main/core/uMainRegras.h"

using namespace RegrasMain;

namespace {

TContexto Ctx(int modo, long long centavos = 0) {
    TContexto c;
    c.modo = modo;
    c.totCup = Currency::FromCents(centavos);
    c.codOperador = "001";
    c.nomOperador = "MARIA";
    c.reimp = "S";
    c.imp2via = "S";
    c.impComanda = "N";
    c.temVendedor = "S";
    c.fazConsult = true;
    c.tipoGaveta = "SEM";
    return c;
}

const TModificadores kNenhum{};
const TModificadores kAlt{false, false, true};
const TModificadores kCtrl{false, true, false};
const TModificadores kCtrlAlt{false, true, true};

struct CasoTecla {
    const char* nome;
    TContexto ctx;
    int tecla;
    TModificadores mod;
    TAcao acao;
    int nivel = 0;
};

class TabelaDeTeclas : public ::testing::TestWithParam<CasoTecla> {};

TEST_P(TabelaDeTeclas, AcaoDaLinha) {
    const auto& c = GetParam();
    const auto r = AcaoTecla(c.ctx, c.tecla, c.mod);
    EXPECT_EQ(r.acao, c.acao);
    EXPECT_EQ(r.nivel, c.nivel);
}

TContexto SemOperador() {
    auto c = Ctx(0);
    c.nomOperador.clear();
    return c;
}
TContexto ReimpN() {
    auto c = Ctx(1);
    c.reimp = "N";
    return c;
}
TContexto Ocupado() { return Ctx(99); }
TContexto Inativo() {
    auto c = Ctx(1);
    c.efesAtivo = false;
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Main, TabelaDeTeclas,
    ::testing::Values(CasoTecla{"AltF1VendaVaziaBloqueia", Ctx(1), Tecla::F1, kAlt, TAcao::Bloqueia},
                      CasoTecla{"AltF1ComItensAbreAjuda", Ctx(1, 1000), Tecla::F1, kAlt, TAcao::Ajuda},
                      CasoTecla{"F1AbreAjuda", Ctx(0), Tecla::F1, kNenhum, TAcao::Ajuda},
                      CasoTecla{"F2NoBloqueio", Ctx(3), Tecla::F2, kNenhum, TAcao::ConsultaPreco},
                      CasoTecla{"F3SoNoLivre", Ctx(1), Tecla::F3, kNenhum, TAcao::Nada},
                      CasoTecla{"F4AbreVendas", Ctx(0), Tecla::F4, kNenhum, TAcao::ModuloVendas},
                      CasoTecla{"F4SemOperadorNada", SemOperador(), Tecla::F4, kNenhum, TAcao::Nada},
                      CasoTecla{"F5PedeNivel2", Ctx(0), Tecla::F5, kNenhum, TAcao::Recebimentos, 2},
                      CasoTecla{"F7ComItens", Ctx(1, 1), Tecla::F7, kNenhum, TAcao::CancelaItem, 2},
                      CasoTecla{"F7VendaVazia", Ctx(1), Tecla::F7, kNenhum, TAcao::Nada},
                      CasoTecla{"F8SemComandas", Ctx(1), Tecla::F8, kNenhum, TAcao::Nada},
                      CasoTecla{"F9Reimprime", Ctx(1), Tecla::F9, kNenhum, TAcao::Reimprime},
                      CasoTecla{"AltF9Escolhe", Ctx(1), Tecla::F9, kAlt, TAcao::ReimprimeEscolha},
                      CasoTecla{"F9ReimpN", ReimpN(), Tecla::F9, kNenhum, TAcao::Nada},
                      CasoTecla{"Ctrl2SegundaVia", Ctx(1), '2', kCtrl, TAcao::SegundaVia},
                      CasoTecla{"AltF10MenuNivel3", Ctx(3), Tecla::F10, kAlt, TAcao::MenuOperacao, 3},
                      CasoTecla{"F10VaziaVoltaAoLivre", Ctx(1), Tecla::F10, kNenhum, TAcao::VoltaLivre},
                      CasoTecla{"F10ComItensPaga", Ctx(1, 250), Tecla::F10, kNenhum, TAcao::Pagamento},
                      CasoTecla{"F10Desbloqueia", Ctx(3), Tecla::F10, kNenhum, TAcao::Desbloqueia},
                      CasoTecla{"AltF11MenuTecnico", Ctx(0), Tecla::F11, kAlt, TAcao::MenuTecnico, 10},
                      CasoTecla{"AltF11NaVendaNada", Ctx(1), Tecla::F11, kAlt, TAcao::Nada},
                      CasoTecla{"F11Gaveta", Ctx(1), Tecla::F11, kNenhum, TAcao::AbreGaveta},
                      CasoTecla{"AltF12Vendedor", Ctx(0), Tecla::F12, kAlt, TAcao::Vendedor},
                      CasoTecla{"F12Consumidor", Ctx(1), Tecla::F12, kNenhum, TAcao::Consumidor},
                      CasoTecla{"F12NoLivreNada", Ctx(0), Tecla::F12, kNenhum, TAcao::Nada},
                      CasoTecla{"Modo99IgnoraTudo", Ocupado(), Tecla::F1, kNenhum, TAcao::Nada},
                      CasoTecla{"TelaDePagamentoNaFrente", Inativo(), Tecla::F10, kNenhum, TAcao::Nada},
                      CasoTecla{"EscFechaMenu", Ctx(1), Tecla::Escape, kNenhum, TAcao::FechaMenu}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(TabelaDeTeclas, AltNumeroTrocaCaixaSoComVariosCaixas) {
    auto c = Ctx(1);
    EXPECT_EQ(AcaoTecla(c, '2', kAlt).caixa, 0);
    c.multiCx = true;
    EXPECT_EQ(AcaoTecla(c, '2', kAlt).caixa, 2);
    EXPECT_EQ(AcaoTecla(c, '5', kAlt).caixa, 0);
    EXPECT_EQ(AcaoTecla(c, '2', kCtrlAlt).caixa, 0);
}

TEST(TabelaDeTeclas, CtrlAltAlternaDualComVendaVazia) {
    auto c = Ctx(1);
    c.dual = true;
    EXPECT_TRUE(AcaoTecla(c, Tecla::Alt, kCtrlAlt).alternaDual);
    c.totCup = Currency::FromCents(100);
    EXPECT_FALSE(AcaoTecla(c, Tecla::Alt, kCtrlAlt).alternaDual);
}

struct CasoDigitacao {
    const char* nome;
    const char* texto;
    char c;
    int dec;
    TTeclaCodigo::Tipo tipo;
    char resultado;
};
class Digitacao : public ::testing::TestWithParam<CasoDigitacao> {};

TEST_P(Digitacao, Caractere) {
    const auto& p = GetParam();
    const auto r = TeclaCodigo(p.texto, p.c, p.dec);
    EXPECT_EQ(r.tipo, p.tipo);
    if (p.tipo == TTeclaCodigo::Aceita) EXPECT_EQ(r.caractere, p.resultado);
}

INSTANTIATE_TEST_SUITE_P(
    Main, Digitacao,
    ::testing::Values(CasoDigitacao{"Digito", "78", '9', 3, TTeclaCodigo::Aceita, '9'},
                      CasoDigitacao{"LetraAbreBusca", "", 'a', 3, TTeclaCodigo::Busca, 0},
                      CasoDigitacao{"AsteriscoVazioDescartado", "", '*', 3, TTeclaCodigo::Descarta, 0},
                      CasoDigitacao{"AsteriscoMultiplica", "3", '*', 3, TTeclaCodigo::Multiplica, 0},
                      CasoDigitacao{"PontoViraVirgula", "0", '.', 3, TTeclaCodigo::Aceita, ','},
                      CasoDigitacao{"SegundaVirgulaDescartada", "0,2", ',', 3, TTeclaCodigo::Descarta, 0},
                      CasoDigitacao{"TerceiraCasaAceita", "0,25", '0', 3, TTeclaCodigo::Aceita, '0'},
                      CasoDigitacao{"QuartaCasaDescartada", "0,250", '1', 3, TTeclaCodigo::Descarta, 0},
                      CasoDigitacao{"QuartaCasaComDec4", "0,250", '1', 4, TTeclaCodigo::Aceita, '1'},
                      CasoDigitacao{"RetrocessoAceito", "0,250", '\b', 3, TTeclaCodigo::Aceita, '\b'},
                      CasoDigitacao{"OutroDescartado", "12", '-', 3, TTeclaCodigo::Descarta, 0},
                      CasoDigitacao{"CampoCheio", "12345678901234", '5', 3, TTeclaCodigo::Descarta, 0}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(Multiplicador, LeituraETexto) {
    EXPECT_EQ(LeMultiplicador("3"), 3.0);
    EXPECT_EQ(LeMultiplicador("0,25"), 0.25);
    EXPECT_EQ(LeMultiplicador("0"), 1.0);
    EXPECT_FALSE(LeMultiplicador(",").has_value());
    EXPECT_FALSE(LeMultiplicador("").has_value());
    EXPECT_EQ(TextoMultiplicador(3), "3 X");
    EXPECT_EQ(TextoMultiplicador(0.25), "0,25 X");
    EXPECT_EQ(TextoMultiplicador(1.5), "1,5 X");
}

TEST(Caixas, Alt2ComVariosCaixas) {
    const auto ind = IndicadoresCaixa(true, 2, {true, false, false, true});
    EXPECT_EQ(ind[0], TFiguraCaixa::Usado);
    EXPECT_EQ(ind[1], TFiguraCaixa::Atual);
    EXPECT_EQ(ind[2], TFiguraCaixa::Oculta);
    EXPECT_EQ(ind[3], TFiguraCaixa::Usado);
    for (auto f : IndicadoresCaixa(false, 2, {true, true, true, true})) EXPECT_EQ(f, TFiguraCaixa::Oculta);
    for (auto f : IndicadoresCaixa(true, -1, {true, true, true, true})) EXPECT_EQ(f, TFiguraCaixa::Oculta);
}

TEST(Ajuda, LinhasPorModo) {
    auto livre = LinhasAjuda(Ctx(0));
    EXPECT_EQ(livre.at("F3"), "F3 - Busca por Nome");
    EXPECT_EQ(livre.at("F4"), "F4 - Módulo de Vendas");
    EXPECT_EQ(livre.at("AF12"), "ALT - F12 Troca Vendedor");
    EXPECT_EQ(livre.count("F11"), 0u);  // no drawer
    // A new cashier sees how to open the cash; with a cash open, where the menu is.
    RegrasMain::TContexto semOperador = Ctx(0);
    semOperador.nomOperador.clear();
    EXPECT_EQ(LinhasAjuda(semOperador).at("F10"), "ALT-F10 Abrir Caixa (menu)");
    EXPECT_EQ(LinhasAjuda(semOperador).count("F4"), 0u);
    auto venda = LinhasAjuda(Ctx(1, 500));
    EXPECT_EQ(venda.at("F10"), "F10 - Pagamentos");
    EXPECT_EQ(venda.at("F7"), "F7 - Devolução de Ítem");
    EXPECT_EQ(venda.count("F1"), 0u);
    EXPECT_EQ(LinhasAjuda(Ctx(1)).at("F10"), "F10 - Módulo Central");
    EXPECT_EQ(LinhasAjuda(Ctx(3)).at("F10"), "F10 - Desbloquear PDV");
}

TEST(Documento, CpfOuCnpj) {
    EXPECT_TRUE(DocumentoValido("52998224725"));
    EXPECT_TRUE(DocumentoValido("11222333000181"));
    EXPECT_FALSE(DocumentoValido("12345678900"));
    EXPECT_FALSE(DocumentoValido("abc"));
}

TEST(Tick, ComunicaACadaTickConfiguradoENFCNaMetade) {
    TContadorTick t;
    int comunicou = 0, contingencia = 0;
    for (int i = 0; i < 10; ++i) {
        auto p = t.Tick(false, 4, true);
        comunicou += p.comunicar;
        contingencia += p.contingencia;
    }
    EXPECT_EQ(comunicou, 2);     // the 5th and the 10th tick
    EXPECT_EQ(contingencia, 4);  // the 3rd, 5th, 7th and 9th
}

TEST(Tick, ComErroDeRedeTentaEmTodoTick) {
    TContadorTick t;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(t.Tick(true, 100, false).comunicar);
}

// NFC-e documents issued offline are looked for on the same ticks whatever the network icon
// says: a back office (or a transfer program) that is down never holds them back from SEFAZ.
TEST(Tick, ContingenciaNaoDependeDoIconeDeRede) {
    for (const bool erroNaMetade : {false, true}) {
        TContadorTick t;
        int contingencia = 0;
        for (int i = 0; i < 20; ++i) contingencia += t.Tick(erroNaMetade && i >= 10, 4, true).contingencia;
        EXPECT_EQ(contingencia, 9) << "erro de rede na metade: " << erroNaMetade;
    }
    TContadorTick t;
    int contingencia = 0;
    for (int i = 0; i < 20; ++i) contingencia += t.Tick(true, 4, true).contingencia;
    EXPECT_EQ(contingencia, 9);  // ticks 3, 5, ..., 19
}

}  // namespace
