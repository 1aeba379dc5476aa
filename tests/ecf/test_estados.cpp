/*
 * Checks, from a table, that each command is refused in each state where it is not allowed, with
 * the exact message text, and that a refusal leaves the COO unchanged. Each Caso names a start
 * state from Prepara, and the parameterized test builds that state on a fresh printer before
 * running the command. Separate tests check the names EstadoTexto gives, a printer that was never
 * activated, and the Leitura X required before the day's first document.
 */
#include <functional>

#include "tests/ecf/EcfTeste.h"

// Commands refused in a state, and the text the operator gets.
namespace {
// Start states the test builds before each command; NaoFiscal and Relatorio leave that document
// open.
enum class Prepara { Livre, Venda, Pagamento, Relatorio, NaoFiscal, Bloqueada, RequerZ, RequerX };

// nome becomes the gtest case name, so each must be a unique identifier. erro must match what()
// exactly.
struct Caso {
    const char* nome;
    Prepara estado;
    std::function<void(EcfVirtual&)> comando;
    const char* erro;
};

// Sells one 5,00 item at the 18% rate, so a subtotalized coupon that is still unpaid is short by
// 5,00, as the FechaCupomSemPagar message shows.
void VendeUm(EcfVirtual& e) { e.VendeItem("1", "A", "18", 1, Currency(5), {}, "UN", "$", "D"); }

const Caso kCasos[] = {
    {"VendeItemSemCupom", Prepara::Livre, VendeUm, "VendeItem: nenhum documento aberto"},
    {"VendeItemEmPagamento", Prepara::Pagamento, VendeUm, "VendeItem: Cupom Fiscal em pagamento"},
    {"AbreCupomComCupomAberto", Prepara::Venda, [](EcfVirtual& e) { e.AbreCupom("", "", ""); },
     "AbreCupom: Cupom Fiscal aberto"},
    {"PagamentoSemSubtotal", Prepara::Venda, [](EcfVirtual& e) { e.EfetuaPagamento("01", Currency(5), ""); },
     "EfetuaPagamento: Cupom Fiscal não subtotalizado"},
    {"FechaCupomSemPagar", Prepara::Pagamento, [](EcfVirtual& e) { e.FechaCupom(""); },
     "FechaCupom: pagamento incompleto, faltam R$ 5,00"},
    {"FechaCupomEmVenda", Prepara::Venda, [](EcfVirtual& e) { e.FechaCupom(""); },
     "FechaCupom: Cupom Fiscal aberto"},
    {"CancelaItemEmPagamento", Prepara::Pagamento, [](EcfVirtual& e) { e.CancelaItemVendido(1); },
     "CancelaItemVendido: Cupom Fiscal em pagamento"},
    {"CancelaItemInexistente", Prepara::Venda, [](EcfVirtual& e) { e.CancelaItemVendido(9); },
     "Item 009 não existe no cupom"},
    {"SubtotalSemCupom", Prepara::Livre, [](EcfVirtual& e) { e.SubtotalizaCupom({}); },
     "SubtotalizaCupom: nenhum documento aberto"},
    {"LeituraXComCupomAberto", Prepara::Venda, [](EcfVirtual& e) { e.LeituraX(); },
     "LeituraX: Cupom Fiscal aberto"},
    {"ReducaoZComCupomAberto", Prepara::Pagamento, [](EcfVirtual& e) { e.ReducaoZ(std::nullopt); },
     "ReducaoZ: Cupom Fiscal em pagamento"},
    {"AbreCupomComRelatorioAberto", Prepara::Relatorio, [](EcfVirtual& e) { e.AbreCupom("", "", ""); },
     "AbreCupom: Relatório aberto"},
    {"AbreCupomComNaoFiscalAberto", Prepara::NaoFiscal, [](EcfVirtual& e) { e.AbreCupom("", "", ""); },
     "AbreCupom: Comprovante Não Fiscal aberto"},
    {"AbreCupomBloqueada", Prepara::Bloqueada, [](EcfVirtual& e) { e.AbreCupom("", "", ""); },
     "AbreCupom: ECF bloqueado até 00:00 (Redução Z do dia já emitida)"},
    {"LeituraXBloqueada", Prepara::Bloqueada, [](EcfVirtual& e) { e.LeituraX(); },
     "LeituraX: ECF bloqueado até 00:00 (Redução Z do dia já emitida)"},
    {"SegundaReducaoZNoDia", Prepara::Bloqueada, [](EcfVirtual& e) { e.ReducaoZ(std::nullopt); },
     "ReducaoZ: ECF bloqueado até 00:00 (Redução Z do dia já emitida)"},
    {"RelatorioGerencialBloqueada", Prepara::Bloqueada,
     [](EcfVirtual& e) { e.RelatorioGerencial({"x"}, 1, 0); },
     "AbreRelatorioGerencial: ECF bloqueado até 00:00 (Redução Z do dia já emitida)"},
    {"AbreCupomRequerZ", Prepara::RequerZ, [](EcfVirtual& e) { e.AbreCupom("", "", ""); },
     "AbreCupom: Redução Z pendente"},
    {"LeituraXRequerZ", Prepara::RequerZ, [](EcfVirtual& e) { e.LeituraX(); },
     "LeituraX: Redução Z pendente"},
    {"AbreCupomRequerX", Prepara::RequerX, [](EcfVirtual& e) { e.AbreCupom("", "", ""); },
     "AbreCupom: Leitura X pendente"},
    {"AliquotaComMovimento", Prepara::Venda, [](EcfVirtual& e) { e.ProgramaAliquota(12, 'T', ""); },
     "Alíquota só pode ser programada após a Redução Z"},
    {"HorarioVeraoComMovimento", Prepara::Venda, [](EcfVirtual& e) { e.MudaHorarioVerao(); },
     "Horário de verão só pode ser alterado após a Redução Z"},
    {"PagamentoFormaDesconhecida", Prepara::Pagamento,
     [](EcfVirtual& e) { e.EfetuaPagamento("09", Currency(5), ""); },
     "Forma de pagamento não programada: 09"},
    {"AliquotaNaoProgramada", Prepara::Venda,
     [](EcfVirtual& e) { e.VendeItem("1", "A", "12", 1, Currency(5), {}, "UN", "$", "D"); },
     "Alíquota não programada: T12,00%"},
    {"VinculadoSemCupom", Prepara::Livre, [](EcfVirtual& e) { e.AbreCupomVinculado("", "02", Currency(1)); },
     "Comprovante vinculado só pode ser emitido logo após o seu Cupom Fiscal"},
    {"CancelaSemCupomAnterior", Prepara::Livre, [](EcfVirtual& e) { e.CancelaCupom(); },
     "CancelaCupom: o último documento não é um Cupom Fiscal"},
};

class EstadosRecusados : public EcfTeste, public ::testing::WithParamInterface<Caso> {};
}  // namespace

TEST_P(EstadosRecusados, RecusaComATextoDoEstado) {
    const Caso& c = GetParam();
    auto cfg = Config();
    // Leitura X is required only for the RequerX case, which the switch below then leaves
    // untouched, so the printer stays waiting for the reading.
    cfg.ExigeLeituraX = c.estado == Prepara::RequerX;
    auto& e = Novo(cfg);
    // 18% and CARTAO are the only programmed rate and extra form, so rate "12" and form "09" are
    // unknown to the printer.
    e.ProgramaAliquota(18, 'T', "");
    e.ProgramaFormaPagamento("CARTAO", true, "");
    if (c.estado == Prepara::RequerX) {
        ASSERT_EQ(e.Estado(), EstadoECF::RequerX);
    }
    switch (c.estado) {
        case Prepara::Livre:
        case Prepara::RequerX:
            break;
        case Prepara::Venda:
            e.AbreCupom("", "", "");
            VendeUm(e);
            break;
        case Prepara::Pagamento:
            e.AbreCupom("", "", "");
            VendeUm(e);
            e.SubtotalizaCupom({});
            break;
        case Prepara::Relatorio:
            e.AbreRelatorioGerencial(0);
            break;
        case Prepara::NaoFiscal:
            e.AbreNaoFiscal("", "", "");
            break;
        case Prepara::Bloqueada:
            // After a Redução Z the printer stays Bloqueada until midnight on the fixture clock.
            e.ReducaoZ(std::nullopt);
            break;
        case Prepara::RequerZ:
            // A Leitura X on the first day followed by a clock set to 08:00 on 6 March is the
            // setup these cases expect to leave a Redução Z pending.
            e.LeituraX();
            relogio->agora = Quando(2020, 3, 6, 8);
            break;
    }
    auto antes = e.Memoria().COO;
    try {
        c.comando(e);
        // FAIL returns from the test body, so when a command is wrongly accepted the COO check
        // below does not run.
        FAIL() << "aceito: " << c.nome;
    } catch (const EcfErro& err) {
        EXPECT_EQ(std::string(err.what()), c.erro);
    }
    // A refusal prints nothing new and moves no counter.
    EXPECT_EQ(e.Memoria().COO, antes);
}

INSTANTIATE_TEST_SUITE_P(Tabela, EstadosRecusados, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(EcfTeste, EstadoTextoComoONucleoFiscalNomeia) {
    EXPECT_EQ(EstadoTexto(EstadoECF::Livre), "Livre");
    EXPECT_EQ(EstadoTexto(EstadoECF::Venda), "Venda");
    EXPECT_EQ(EstadoTexto(EstadoECF::Pagamento), "Pagamento");
    EXPECT_EQ(EstadoTexto(EstadoECF::Relatorio), "Relatorio");
    EXPECT_EQ(EstadoTexto(EstadoECF::Bloqueada), "Bloqueada");
    EXPECT_EQ(EstadoTexto(EstadoECF::RequerZ), "RequerZ");
    EXPECT_EQ(EstadoTexto(EstadoECF::RequerX), "RequerX");
    // Desconhecido has no name and gives an empty string.
    EXPECT_EQ(EstadoTexto(EstadoECF::Desconhecido), "");
}

TEST_F(EcfTeste, InativoAntesDeAtivar) {
    // Built directly rather than through the fixture, so the printer is never activated and
    // refuses documents, yet it can still find a port.
    EcfVirtual e(Config());
    EXPECT_EQ(e.Estado(), EstadoECF::NaoInicializada);
    EXPECT_THROW(e.AbreCupom("", "", ""), EcfErro);
    EXPECT_TRUE(e.AcharPorta(3));
    EXPECT_FALSE(e.Porta().empty());
}

TEST_F(EcfTeste, ExigeLeituraXAntesDoPrimeiroDocumentoDoDia) {
    auto cfg = Config();
    cfg.ExigeLeituraX = true;
    auto& e = Novo(cfg);
    EXPECT_EQ(e.Estado(), EstadoECF::RequerX);
    e.LeituraX();
    EXPECT_EQ(e.Estado(), EstadoECF::Livre);
    EXPECT_TRUE(papel->Tem("LEITURA X"));
}
