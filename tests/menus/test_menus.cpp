// TMenuCmd over a real installation and the real TEcf: the entries each menu lists,
// what the cash entries ask and store, the closing summary, the XML export.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "common/IniFile.h"
#include "common/ports/ISistema.h"
#include "frontend/menus/core/uMenuCmd.h"
#include "store/uDM.h"
#include "tests/venda/VendaTeste.h"

namespace {

using venda_teste::VendaTeste;
using Lista = std::vector<std::string>;
// Expected lists use the menu's own separator constant, so they stay right whatever text the
// separator holds.
const std::string S = TMenuCmd::kSeparador;

// The main screen as these tests see it: calls are recorded as event strings in order, each
// summary shown is kept, and two flags script the answers that MostraFechamento and CargaInicial
// return.
class TelaTeste : public IMenuTela {
  public:
    int modo = 0;
    std::vector<std::string> eventos;
    std::vector<std::string> fechamentos;
    // MostraFechamento returns this: true asks for the summary to be printed, false closes it
    // without printing.
    bool imprimir = true;
    // CargaInicial returns this, as the result of the load it was asked to run.
    bool cargaOk = true;
    int Modo() override { return modo; }
    // Mode changes leave no event; tests read modo directly instead.
    void DefineModo(int m) override { modo = m; }
    void Mensagem(const std::string& t) override {
        // An empty text leaves no event, so only messages with words show up in eventos.
        if (!t.empty()) eventos.push_back("msg " + t);
    }
    void FechaAplicacao() override { eventos.push_back("fecha"); }
    void LimpaVenda() override { eventos.push_back("limpa"); }
    void LimpaTrocoAnterior() override { eventos.push_back("troco"); }
    bool CargaInicial(int crg) override {
        eventos.push_back("carga " + std::to_string(crg));
        return cargaOk;
    }
    bool MostraFechamento(const std::string& t) override {
        fechamentos.push_back(t);
        return imprimir;
    }
    void FimDoComando() override { eventos.push_back("fim"); }
};

// Abre prepares the non-fiscal receipt installation, with any extra ini text appended, and only
// then builds the menu over the ecf that Prepara set up, the screen, DM and the system ports.
class Menus : public VendaTeste {
  protected:
    void Abre(const std::string& extra = "") {
        Prepara(venda_teste::kNFiscPos, extra);
        menu = std::make_unique<TMenuCmd>(*ecf, tela, DM(), Sistema(), ecf->Pastas());
    }
    // Shorthand for money from a double, e.g. R(10) is 10,00.
    Currency R(double v) { return Currency::FromDouble(v); }
    TelaTeste tela;
    std::unique_ptr<TMenuCmd> menu;
};

// With RECEBER CARGA=N in [MENU] and nobody logged in, mode 0 offers ABRIR CAIXA and the three
// loads but no RECEIVE entry and no cash entries.
TEST_F(Menus, OperacaoSemOperadorNoModoZero) {
    Abre("[MENU]\nRECEBER CARGA=N\n");
    // An empty operator code makes the menu offer ABRIR CAIXA instead of FECHAR CAIXA.
    ecf->SetIdCod("");
    EXPECT_EQ(menu->FazSubMenu(1, 0), (Lista{"ABRIR CAIXA", S, "SAIR DO SISTEMA", S, "CARGA DE CLIENTES",
                                             "CARGA DE USUARIOS", "CARGA DE PARAMETROS"}));
}

// With the operator Prepara leaves logged in, FECHAR CAIXA takes ABRIR's place, and the cash
// entries and RECEBER CARGA appear.
TEST_F(Menus, OperacaoComOperadorNoModoZero) {
    Abre();
    EXPECT_EQ(menu->FazSubMenu(1, 0),
              (Lista{"FECHAR CAIXA", S, "SAIR DO SISTEMA", S, "SANGRIA", "SUPRIMENTO", "DEVOLUCAO", S,
                     "RECEBER CARGA", "CARGA DE CLIENTES", "CARGA DE USUARIOS", "CARGA DE PARAMETROS"}));
}

// One screen mode, whether a sale is already open in it, and the operation entries that mode
// should list.
struct CasoModo {
    const char* nome;
    int modo;
    bool vendaAberta;
    Lista esperado;
};
class MenuPorModo : public Menus, public ::testing::WithParamInterface<CasoModo> {};
// Only mode 1 with a sale in progress turns the cancel entry into CANCELAR VENDA ATUAL; modes 2
// and 5 offer the plain one, and mode 99 lists nothing.
TEST_P(MenuPorModo, Cancelamentos) {
    Abre();
    // Vende returning 0 means the item went in, leaving a sale open.
    if (GetParam().vendaAberta) ASSERT_EQ(Vende(Item("789", "CAFE", 1, R(10))), 0);
    EXPECT_EQ(menu->FazSubMenu(1, GetParam().modo), GetParam().esperado);
    // Submenu 2 holds the technical entries, which the non-fiscal installation never has.
    EXPECT_TRUE(menu->FazSubMenu(2, GetParam().modo).empty());  // non-fiscal: no technical entries
}
// Each case's nome becomes the test name suffix.
INSTANTIATE_TEST_SUITE_P(Modos, MenuPorModo,
                         ::testing::Values(CasoModo{"VendaLivre", 1, false, {"CANCELAR VENDA"}},
                                           CasoModo{"VendaAberta", 1, true, {"CANCELAR VENDA ATUAL"}},
                                           CasoModo{"Pagamento", 2, false, {"CANCELAR VENDA"}},
                                           CasoModo{"Recebimento", 5, false, {"CANCELAR VENDA"}},
                                           CasoModo{"Tecnico99", 99, false, {}}),
                         [](const auto& i) { return std::string(i.param.nome); });

// "CANCELAR VENDA ATUAL" takes the comandas imported into the sale off with it, and only
// those: an earlier sale's link still waits for the transfer program.
TEST_F(Menus, CancelarVendaAtualEsvaziaAsComandas) {
    Abre();
    // A link for this printer and DHA but transaction 777, standing for a comanda left by an
    // earlier sale.
    DM().dbPDV->Executa("insert into tmcom000 (ComNum,ComCom,ComPdv,CupDHA,CupTrn) values (6001,9,?,?,777)",
                        {ecf->ecf(), ecf->DHA()});
    ASSERT_EQ(Vende(Item("789", "CAFE", 1, R(10))), 0);
    ASSERT_EQ(ecf->LigaComanda(7001, 1), TResLigaComanda::Ligada);
    ASSERT_EQ(ecf->LigaComanda(7002, 2), TResLigaComanda::Ligada);
    // Both comandas just linked sit on the current transaction, so the cancel must remove exactly
    // these two.
    ASSERT_EQ(Sql("select count(*) from tmcom000 where CupTrn=?", {ecf->Trn()})->Field(0).AsInteger(), 2);
    // Mode 1 is where CANCELAR VENDA ATUAL is reachable (see MenuPorModo).
    tela.modo = 1;
    // Scripted answer to the cancellation dialog.
    op->cancelamentos.push_back({"S", 0});
    EXPECT_TRUE(menu->Executa("CANCELAR VENDA ATUAL"));
    // Nothing but the 777 row may be left, and that row must keep its comanda 9.
    EXPECT_EQ(Sql("select count(*) from tmcom000 where CupTrn<>777")->Field(0).AsInteger(), 0);
    EXPECT_EQ(Sql("select count(*) from tmcom000 where CupTrn=777 and ComCom=9")->Field(0).AsInteger(), 1);
}

// A store that refuses to release the cancelled sale's comandas keeps them, and the menu
// says so.
TEST_F(Menus, CancelarVendaAtualQueOBancoRecusaAvisaENadaMuda) {
    Abre();
    ASSERT_EQ(Vende(Item("789", "CAFE", 1, R(10))), 0);
    ASSERT_EQ(ecf->LigaComanda(7001, 1), TResLigaComanda::Ligada);
    // The trigger aborts every delete on tmcom000, so releasing the comandas fails.
    DM().dbPDV->Executa(
        "create trigger recusa_tmcom before delete on tmcom000 begin select raise(abort, 'recusado'); end");
    tela.modo = 1;
    op->cancelamentos.push_back({"S", 0});
    // The cancel itself still reports success; the refusal only adds a warning.
    EXPECT_TRUE(menu->Executa("CANCELAR VENDA ATUAL"));
    std::vector<std::string> avisos;
    for (auto& m : op->mensagens) avisos.push_back(m.first);
    EXPECT_NE(std::find(avisos.begin(), avisos.end(), "COMANDAS NÃO LIBERADAS"), avisos.end());
    // The one linked comanda is still there.
    EXPECT_EQ(Sql("select count(*) from tmcom000")->Field(0).AsInteger(), 1);
}

// Closing the cash with several boxes: each box's sale is returned and the boxes emptied
// together; when the store refuses, nothing of it is kept and the menu says so.
struct CasoCaixasAbertos {
    const char* nome;
    bool recusa;
};
class FechaCaixasAbertos : public Menus, public ::testing::WithParamInterface<CasoCaixasAbertos> {};
// MULTI=S lets the drawer run several boxes; TrocaCaixa returns the box now in use, and each box
// gets its own open sale.
TEST_P(FechaCaixasAbertos, DevolveAsVendasDeTodosOsCaixas) {
    Abre("[SISTEMA]\nMULTI=S\n");
    ASSERT_TRUE(ecf->MultiCx());
    ASSERT_EQ(ecf->TrocaCaixa(1), 1);
    ASSERT_EQ(Vende(Item("789", "CAFE", 1, R(10))), 0);
    ASSERT_EQ(ecf->TrocaCaixa(2), 2);
    ASSERT_EQ(Vende(Item("790", "CHA", 1, R(5))), 0);
    ASSERT_EQ(Sql("select count(*) from cdcup000")->Field(0).AsInteger(), 2);
    // Blocking deletes on cdcup000 makes returning the open sales fail part way.
    if (GetParam().recusa)
        DM().dbPDV->Executa(
            "create trigger recusa_cup before delete on cdcup000 begin select raise(abort, 'recusado'); end");
    // Amount counted at closing, answered to the value prompt.
    op->precos.push_back(R(0));
    // The summary is closed without printing so only the returns are checked.
    tela.imprimir = false;
    menu->FechaCaixa();
    std::vector<std::string> avisos;
    for (auto& m : op->mensagens) avisos.push_back(m.first);
    const bool avisou =
        std::find(avisos.begin(), avisos.end(), "CAIXAS ABERTOS NÃO DEVOLVIDOS") != avisos.end();
    EXPECT_EQ(avisou, GetParam().recusa);
    // Accepted: 2 sales marked returned (PagDev='S', not transferred) and 2-2=0 left open.
    // Refused: 0 marked and 2-0=2 left, so a failure keeps none of the partial work.
    const int n = GetParam().recusa ? 0 : 2;
    EXPECT_EQ(Sql("select count(*) from cdcup00c where PagDev='S' and PagTrf='N'")->Field(0).AsInteger(), n);
    EXPECT_EQ(Sql("select count(*) from cdcup000")->Field(0).AsInteger(), 2 - n);
}
INSTANTIATE_TEST_SUITE_P(Casos, FechaCaixasAbertos,
                         ::testing::Values(CasoCaixasAbertos{"Gravado", false},
                                           CasoCaixasAbertos{"Recusado", true}),
                         [](const auto& i) { return std::string(i.param.nome); });

// The fiscal-printer installation brings the technical entries.
TEST_F(Menus, TecnicoDaImpressoraFiscal) {
    Prepara(venda_teste::kEcf);
    TMenuCmd m(*ecf, tela, DM(), Sistema(), ecf->Pastas());
    EXPECT_EQ(m.FazSubMenu(2, 0), (Lista{"PROGRAMAR FORMAS PAGTO", "PROGRAMAR PARAMETROS", S,
                                         "MUDAR HORARIO DE VERÃO", "LEITURA MEMORIA FISCAL"}));
    // Without an operator, the fiscal list has LEITURA X right after the first separator.
    ecf->SetIdCod("");
    auto op = m.FazSubMenu(1, 0);
    EXPECT_EQ(op[1], S);
    EXPECT_EQ(op[2], "LEITURA X");
}

TEST_F(Menus, AbrirCaixaComMovimentoAnteriorRecusado) {
    Abre();
    ecf->SetIdCod("");
    // An open activity row for operator 002 on this PDV, which is what blocks the new opening.
    DM().Faz("insert into cdatv000 (AtvOpe,AtvNom,AtvDHA) values ('002','JOAO','20260304080000')");
    // The login the operator will give when ABRIR CAIXA asks.
    op->usuarios.push_back(TIdOper{"002", "JOAO", 1});
    EXPECT_TRUE(menu->Executa("ABRIR CAIXA"));
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].first, "Operador Possui Movimentação anterior neste PDV");
    // The refusal comes before the opening amount prompt.
    EXPECT_TRUE(op->prompts.empty());  // no opening amount asked
    EXPECT_EQ(tela.modo, 0);
}

// Prompts are recorded as "title|label".
TEST_F(Menus, AbrirCaixaPedeValorEVaiParaVenda) {
    Abre();
    ecf->SetIdCod("");
    op->usuarios.push_back(TIdOper{"002", "JOAO", 1});
    // Queued opening amount.
    op->precos.push_back(R(150));
    EXPECT_TRUE(menu->Executa("ABRIR CAIXA"));
    EXPECT_EQ(op->prompts, (Lista{"Entrada de Valores Iniciais do Caixa|VALOR :"}));
    EXPECT_EQ(tela.modo, 1);
    EXPECT_EQ(ecf->IdCod(), "002");
    EXPECT_EQ(tela.eventos.back(), "fim");
}

// With no confirmation queued, the close does not go ahead: Executa returns false, with no message
// and no screen call.
TEST_F(Menus, FecharCaixaRecusadoDeixaOMenuAberto) {
    Abre();
    EXPECT_FALSE(menu->Executa("FECHAR CAIXA"));
    EXPECT_EQ(op->mensagens.size(), 0u);
    EXPECT_TRUE(tela.eventos.empty());
}

// The summary: signs, padding, the calculated cash and the difference line.
struct CasoFechamento {
    const char* nome;
    double informado;
    std::string diferenca;  // empty: no line
};
class Fechamento : public ::testing::TestWithParam<CasoFechamento> {};
TEST_P(Fechamento, DiferencaDeDinheiro) {
    // The third field is the sign: 1 adds, -1 subtracts, 0 is shown but not counted. Here
    // 20+130-30 = 120; the card's 55 stays out.
    std::vector<TLinhaFecCai> l = {{"ABERTURA", Currency(20), 1},
                                   {"DINHEIRO", Currency(130), 1},
                                   {"CARTAO", Currency(55), 0},
                                   {"SANGRIA", Currency(30), -1}};
    TFechamento f = MontaFechamento(l, Currency::FromDouble(GetParam().informado));
    EXPECT_EQ(f.calculado, Currency(120));
    // Labels are padded so the amounts end in one column: 12+17+5, 10+19+5 and 11+18+5 all make 34
    // characters.
    EXPECT_EQ(f.recibo[2], "(+) ABERTURA" + std::string(17, ' ') + "20,00");
    EXPECT_EQ(f.recibo[4],
              "    CARTAO" + std::string(19, ' ') + "55,00");  // no sign, not counted, same column
    EXPECT_EQ(f.recibo[5], "(-) SANGRIA" + std::string(18, ' ') + "30,00");
    EXPECT_EQ(f.recibo[6], "Valor Dinh Calculado  : R$ 120,00");
    EXPECT_EQ(f.recibo.back(), "***");
    // The line before the closing "***" is either the difference or, when the amounts match, the
    // final calculated cash.
    const std::string penultima = f.recibo[f.recibo.size() - 2];
    if (GetParam().diferenca.empty()) {
        EXPECT_EQ(penultima, "Valor Final Calculado : R$ 120,00");
        EXPECT_EQ(f.texto.find("Diferença"), std::string::npos);
    } else {
        EXPECT_EQ(penultima, GetParam().diferenca);
        EXPECT_NE(f.texto.find(GetParam().diferenca + "\n"), std::string::npos);
    }
    EXPECT_TRUE(f.texto.ends_with("\n<OK> - Imprimir\n<NÃO> - Encerrar"));
}
// 100 against 120 is 20,00 short; 125,50 against 120 is 5,50 over; 120 leaves no difference line.
INSTANTIATE_TEST_SUITE_P(Valores, Fechamento,
                         ::testing::Values(CasoFechamento{"AMenor", 100, " Diferença a Menor : R$ 20,00"},
                                           CasoFechamento{"AMaior", 125.5, " Diferença a Maior : R$ 5,50"},
                                           CasoFechamento{"Igual", 120, ""}),
                         [](const auto& i) { return std::string(i.param.nome); });

// Cheques and tickets count into the drawer (the payment-kind table): the summary says so.
TEST(FechamentoGaveta, DizQueAGavetaIncluiChequesETickets) {
    // The fourth field is the payment kind. Cheque and ticket are signed 1, so they count into the
    // drawer: 20+100+50+10 = 180, with the card left out.
    std::vector<TLinhaFecCai> l = {{"Abertura de Caixa", Currency(20), 1, "INI"},
                                   {"Dinheiro", Currency(100), 1, "DIN"},
                                   {"Cheque", Currency(50), 1, "CHQ"},
                                   {"Cartão", Currency(55), 0, "CRT"},
                                   {"Ticket", Currency(10), 1, "TKT"}};
    TFechamento f = MontaFechamento(l, Currency(130));
    EXPECT_EQ(f.calculado, Currency(180));
    EXPECT_EQ(f.recibo[7], "Valor Dinh Calculado  : R$ 180,00");
    // The line names the counted kinds other than the opening and cash, in list order.
    EXPECT_EQ(f.recibo[8], "Inclui na gaveta: Cheque, Ticket");
    EXPECT_NE(f.texto.find("Inclui na gaveta: Cheque, Ticket\n"), std::string::npos);
    // Every slip line must fit 48 characters.
    for (auto& linha : f.recibo) EXPECT_LE(linha.size(), 48u) << linha;
    // Only cash: nothing to add.
    TFechamento so = MontaFechamento({{"Dinheiro", Currency(100), 1, "DIN"}}, Currency(100));
    EXPECT_EQ(so.texto.find("Inclui"), std::string::npos);
}

TEST_F(Menus, FecharCaixaMostraEImprimeOResumo) {
    // MOSTRA FECHAMENTO shows the summary and [RECIBOS] gives it a printer. A 120 cash sale
    // against 100 counted gives 20,00 short.
    Abre("[SISTEMA]\nMOSTRA FECHAMENTO=SIM\n[RECIBOS]\nFONTE=NFISC\nRECEBIMENTO=1\n");
    ASSERT_EQ(Vende(Item("789", "CAFE", 1, R(120))), 0);
    ASSERT_EQ(Paga("DIN", R(120)), 0);
    ASSERT_EQ(Encerra(), 0);
    // Queued yes for the closing confirmation, then the counted amount.
    op->simNao.push_back(true);
    op->precos.push_back(R(100));
    EXPECT_TRUE(menu->Executa("FECHAR CAIXA"));
    ASSERT_EQ(tela.fechamentos.size(), 1u);
    EXPECT_NE(tela.fechamentos[0].find(" Diferença a Menor : R$ 20,00"), std::string::npos);
    // Closing logs the operator out.
    EXPECT_EQ(ecf->IdCod(), "");
    EXPECT_NE(Recibo().find("Checagem Dinheiro"), std::string::npos);
}

// The printed slip is signed by the operator whose cash was closed.
TEST_F(Menus, ReciboDoFechamentoLevaOOperador) {
    Abre("[SISTEMA]\nMOSTRA FECHAMENTO=SIM\n[RECIBOS]\nFONTE=NFISC\nRECEBIMENTO=1\n");
    op->simNao.push_back(true);
    op->precos.push_back(R(0));
    EXPECT_TRUE(menu->Executa("FECHAR CAIXA"));
    const std::string r = Recibo();
    // The slip still carries the operator even though IdOpe is empty once the close is done.
    EXPECT_NE(r.find("OPER: MARIA"), std::string::npos) << r;
    EXPECT_EQ(ecf->IdOpe(), "");
}

// Printing asked with no receipt printer set in [RECIBOS]: the cashier is told.
TEST_F(Menus, FechamentoSemImpressoraDeReciboAvisa) {
    // No [RECIBOS] section, so printing has nowhere to go.
    Abre("[SISTEMA]\nMOSTRA FECHAMENTO=SIM\n");
    op->simNao.push_back(true);
    op->precos.push_back(R(0));
    EXPECT_TRUE(menu->Executa("FECHAR CAIXA"));
    ASSERT_EQ(tela.fechamentos.size(), 1u);
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, "Nenhuma impressora configurada");
    // Nothing of the summary reached the receipt.
    EXPECT_EQ(Recibo().find("Fechamento de Caixa"), std::string::npos);
}

// Without MOSTRA FECHAMENTO no summary is shown; the cashier only gets the closed message.
TEST_F(Menus, FecharCaixaSemMostrarAvisa) {
    Abre();
    op->simNao.push_back(true);
    EXPECT_TRUE(menu->Executa("FECHAR CAIXA"));
    EXPECT_TRUE(tela.fechamentos.empty());
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, "Caixa Fechado !!!");
}

TEST_F(Menus, SangriaDeZeroNadaPergunta) {
    Abre();
    // An empty withdrawal answer, i.e. nothing to take out.
    op->sangrias.push_back({});
    EXPECT_TRUE(menu->Executa("SANGRIA"));
    EXPECT_TRUE(op->simNao.empty());
    auto rs = Sql("select count(*) as n from cdpag000 where PagEsp='SAN'");
    // No withdrawal record (kind SAN) is stored.
    EXPECT_EQ(rs->FieldByName("n").AsInteger(), 0);
}

TEST_F(Menus, EncerrarDiaComOutroOperadorAberto) {
    Abre();
    // A second operator with open activity blocks closing the day.
    DM().Faz("insert into cdatv000 (AtvOpe,AtvNom,AtvDHA) values ('003','ANA','20260305070000')");
    op->simNao.push_back(true);
    EXPECT_TRUE(menu->Executa("ENCERRAR DIA"));
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].first, "Operador ANA com Movimentação em aberto neste PDV");
    // The queued yes is still there, so the check came before any confirmation.
    EXPECT_EQ(op->simNao.size(), 1u);  // the Z confirmation was never asked
}

TEST_F(Menus, EncerrarDiaRecusadoDeixaOMenu) {
    Abre();
    // First try with nothing queued; the second gets past the confirmation but fails on the login.
    EXPECT_FALSE(menu->Executa("ENCERRAR DIA"));
    op->simNao.push_back(true);
    op->usuarios.push_back(TIdOper{"004", "CAIXA", 2});
    EXPECT_FALSE(menu->Executa("ENCERRAR DIA"));  // the login is not a supervisor
}

struct CasoCancela {
    const char* nome;
    int modo;
    int modoDepois;
};
class CancelaVenda : public Menus, public ::testing::WithParamInterface<CasoCancela> {};
// Cancelling from payment (mode 2) returns to mode 1; from receiving (mode 5) to mode 0. Either
// way the sale on screen is cleared.
TEST_P(CancelaVenda, VoltaAoModo) {
    Abre();
    ASSERT_EQ(Vende(Item("789", "CAFE", 1, R(10))), 0);
    ASSERT_EQ(Paga("DIN", R(10)), 0);
    ASSERT_EQ(Encerra(), 0);
    tela.modo = GetParam().modo;
    // Transaction the operator types: the last one, or 1 when UltTrn is 0.
    op->transacoes.push_back(ecf->UltTrn() ? ecf->UltTrn() : 1);
    op->cancelamentos.push_back({"S", 0});
    EXPECT_TRUE(menu->Executa("CANCELAR VENDA"));
    EXPECT_EQ(tela.modo, GetParam().modoDepois);
    EXPECT_NE(std::find(tela.eventos.begin(), tela.eventos.end(), "limpa"), tela.eventos.end());
}
INSTANTIATE_TEST_SUITE_P(Modos, CancelaVenda,
                         ::testing::Values(CasoCancela{"Pagamento", 2, 1}, CasoCancela{"Recebimento", 5, 0}),
                         [](const auto& i) { return std::string(i.param.nome); });

// "CANCELAR VENDA" on a receipt sale: the slip on the non-fiscal printer, the cashier told,
// the cancelled sale's change off the screen.
TEST_F(Menus, CancelarVendaImprimeComprovanteConfirmaELimpaOTroco) {
    Abre();
    ASSERT_EQ(Vende(Item("789", "CAFE", 1, R(10))), 0);
    ASSERT_EQ(CodigoResultado(ecf->IniciaPag(2)), 0);
    // Paying 20 for a 10 sale leaves 10 of change, which the cancel must wipe.
    ASSERT_EQ(Paga("DIN", R(20)), 0);
    ASSERT_EQ(Encerra(), 0);
    const int trn = ecf->UltTrn();
    ASSERT_EQ(ecf->UltTrc(), R(10));
    // Only receipt text written after this point is the cancellation slip.
    const size_t antes = Recibo().size();
    tela.modo = 1;
    op->transacoes.push_back(trn);
    op->cancelamentos.push_back({"S", 0});
    EXPECT_TRUE(menu->Executa("CANCELAR VENDA"));
    const std::string slip = Recibo().substr(antes);
    EXPECT_NE(slip.find("*** VENDA CANCELADA ***"), std::string::npos) << slip;
    EXPECT_NE(slip.find("TRANSACAO : " + std::to_string(trn)), std::string::npos) << slip;
    EXPECT_NE(slip.find("VALOR : R$ 10,00"), std::string::npos) << slip;
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, "VENDA CANCELADA");
    EXPECT_EQ(op->mensagens.back().second, "Transação " + std::to_string(trn));
    EXPECT_NE(std::find(tela.eventos.begin(), tela.eventos.end(), "troco"), tela.eventos.end());
    // The change of the cancelled sale is gone, along with the screen's troco event.
    EXPECT_EQ(ecf->UltTrc(), Currency());
}

TEST_F(Menus, CargaGravaDataEVoltaAoModoZero) {
    Abre();
    tela.modo = 0;
    // RECEBER CARGA runs load 0 and the mode stays 0.
    EXPECT_TRUE(menu->Executa("RECEBER CARGA"));
    EXPECT_EQ(tela.eventos.front(), "carga 0");
    EXPECT_EQ(tela.modo, 0);
    DM().AtualizaSis();
    // The load date is stored and reads back as the test system's date once reloaded.
    EXPECT_EQ(DM().SisChk(), "20260305");
}

TEST_F(Menus, ExportaXMLSemDocumentosNaoGeraArquivo) {
    Abre();
    // No documents in the period: -1 and no file.
    EXPECT_EQ(menu->ExportaXML(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 5)), -1);
}

TEST_F(Menus, ExportaXMLCompactaOsDocumentosDoPeriodo) {
    Abre();
    DM().Faz(
        "insert into cdcup00x (CupDHA,CupChv,CupXML) values ('20260302101010','CFe3526','<CFe>a</CFe>')");
    DM().Faz(
        "insert into cdcup00x (CupDHA,CupChv,CupXML) values ('20260310101010','CFe9999','<CFe>b</CFe>')");
    DM().Faz(
        "insert into cdcup00x (CupDHA,CupChv,CupXML) values ('20260303101010','../../x','<CFe>c</CFe>')");
    EXPECT_EQ(menu->ExportaXML(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 5)), 0);
    const std::string arq = menu->ArquivoXML(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 5));
    // The file name takes day and month of both ends: 01-03 to 05-03.
    EXPECT_TRUE(arq.ends_with("/XML/XML01-03a05-03.zip"));
    int erro = 0;
    zip_t* z = zip_open(arq.c_str(), ZIP_RDONLY, &erro);
    ASSERT_NE(z, nullptr);
    std::set<std::string> nomes;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        nomes.insert(zip_get_name(z, zip_uint64_t(i), 0));
    zip_close(z);
    // Only the two in-period documents are packed, and "../../x" becomes plain "x.xml", so no
    // entry can point outside the archive.
    EXPECT_EQ(nomes, (std::set<std::string>{"CFe3526.xml", "x.xml"}));
    // The temporary folder is left empty after the export.
    EXPECT_TRUE(std::filesystem::is_empty(Caminhos::Tmp()));
}

}  // namespace
