// The operation menu's cash entries over the real core: "SUPRIMENTO", "DEVOLUCAO",
// "TROCAR OPERADOR" and "RETORNAR OPERADOR" — what each asks, the rows it stores, the
// receipt it prints, the screen calls, the refusals and a store that refuses the write.
#include "tests/menus/MenuTeste.h"

namespace menus_teste {
namespace {

const TIdOper kGerente{"009", "GERENTE", 9};

// ---- "SUPRIMENTO" ---------------------------------------------------------------------------

struct CasoSuprimento {
    // Suffix of the test name, taken by the instantiation's name generator.
    const char* nome;
    // Amount the supply dialog answers, in cents: 3550 is expected back as 35.5 in both tables and
    // as 35,50 on the confirmation and the receipt.
    int64_t centavos;
    bool confirma;
    // Whether the confirmation box is expected at all; false for a zero amount, which is dropped
    // before the box is shown.
    bool confirmacaoPedida;
    // Whether one row in each table, transaction counter 1 and a receipt are expected.
    bool grava;
};
// Each CasoSuprimento runs the same flow on a freshly opened register.
class Suprimento : public MenuTeste, public ::testing::WithParamInterface<CasoSuprimento> {};

// Opens MARIA's register with 150, queues one dialog answer and one yes/no, and runs SUPRIMENTO
// from menu 1. Roda returns true in every case, even when nothing is stored.
TEST_P(Suprimento, PedeConfirmaGravaEImprime) {
    const auto& c = GetParam();
    MenuNaoFiscal();
    AbreCaixa("001", "MARIA", Currency::FromUnits(150));
    // The supply dialog takes its answer from this queue: amount, reason and the responsible
    // person.
    opm->sangrias.push_back({Currency::FromCents(c.centavos), "SUPRIMENTO EM DINHEIRO", kGerente});
    opm->simNao.push_back(c.confirma);

    EXPECT_TRUE(Roda(1, "SUPRIMENTO"));

    // The dialog is opened in all three cases, including the zero one.
    EXPECT_EQ(opm->dialogosSangria, (Lista{"MOTIVO DO SUPRIMENTO|SUPRIMENTO EM DINHEIRO"}));
    // Only the zero amount skips the box. Refused and confirmed both show it with the reason, the
    // responsible's name and the amount.
    if (c.confirmacaoPedida)
        EXPECT_EQ(Caixas(),
                  (Lista{"Confirmação de Suprimento de Caixa|SUPRIMENTO EM DINHEIRO|GERENTE|35,50"}));
    else
        EXPECT_TRUE(Caixas().empty());
    // The same four screen calls come whether the supply is stored, refused or zero.
    EXPECT_EQ(tela.eventos, (Lista{"timer off", "timer on", "msg ", "fim"}));

    // Refused or zero leaves no cupom row, no SUP payment row and the counter at 0. Confirmed
    // leaves one of each and the counter at 1.
    const int n = c.grava ? 1 : 0;
    EXPECT_EQ(Conta("select count(*) from cdcup00c where PagTip='U'"), n);
    EXPECT_EQ(Conta("select count(*) from cdpag000 where PagEsp='SUP'"), n);
    // Here Conta reads the counter's value rather than counting rows.
    EXPECT_EQ(Conta("select SisTrn from cdsis000"), n);
    if (!c.grava) {
        EXPECT_EQ(Recibo(), "");
        return;
    }
    // The cupom row keeps the cashier 001 in PagOpe and the responsible 009 in PagVen, with 3550
    // cents stored as 35.5.
    EXPECT_EQ(Texto("select PagTrn||'|'||PagDHA||'|'||PagOpe||'|'||PagVen||'|'||PagTot from cdcup00c"),
              "1|" + std::string(kStamp) + "|001|009|35.5");
    // In the payment row, by contrast, the responsible 009 is the operator, and the reason goes in
    // PagNom.
    EXPECT_EQ(Texto("select PagTrn||'|'||PagDHA||'|'||PagNom||'|'||PagVal||'|'||PagOpe||'|'||PagTot "
                    "from cdpag000 where PagEsp='SUP'"),
              "1|" + std::string(kStamp) + "|SUPRIMENTO EM DINHEIRO|35.5|009|35.5");
    // Only fragments of the receipt are searched, so its layout between them may change. Each
    // failure prints the whole receipt.
    const std::string r = Recibo();
    EXPECT_NE(r.find("*** COMPROVANTE DE SUPRIMENTO ***"), std::string::npos) << r;
    EXPECT_NE(r.find("05-03-2026 as 14:30:15"), std::string::npos) << r;
    EXPECT_NE(r.find("35,50"), std::string::npos) << r;
    EXPECT_NE(r.find("Motivo         : SUPRIMENTO EM DINHEIRO"), std::string::npos) << r;
    EXPECT_NE(r.find("RESPONSAVEL : GERENTE"), std::string::npos) << r;
}
// Confirmed stores and prints. Refused asks but stores nothing. Zero is dropped before the
// confirmation.
INSTANTIATE_TEST_SUITE_P(Casos, Suprimento,
                         ::testing::Values(CasoSuprimento{"Confirmado", 3550, true, true, true},
                                           CasoSuprimento{"Recusado", 3550, false, true, false},
                                           CasoSuprimento{"ValorZero", 0, true, false, false}),
                         [](const auto& i) { return std::string(i.param.nome); });

// When the insert into cdpag000 fails, no cupom row is left either and the counter stays at 0, so
// no part of the transaction survives.
TEST_F(MenuTeste, SuprimentoQueOBancoRecusaNaoGravaNemImprime) {
    MenuNaoFiscal();
    AbreCaixa("001", "MARIA", Currency::FromUnits(150));
    // From here on the store fails every insert into cdpag000.
    Recusa("cdpag000", "insert");
    opm->sangrias.push_back({Currency::FromUnits(40), "TROCO", kGerente});
    opm->simNao.push_back(true);

    EXPECT_TRUE(Roda(1, "SUPRIMENTO"));

    EXPECT_EQ(Avisos(), (Lista{"ERRO GRAVANDO SUPRIMENTO !!!"}));
    EXPECT_EQ(Conta("select count(*) from cdcup00c"), 0);
    EXPECT_EQ(Conta("select SisTrn from cdsis000"), 0);
    EXPECT_EQ(Recibo(), "");
    // The screen calls match those of a successful supply; only the warning differs.
    EXPECT_EQ(tela.eventos, (Lista{"timer off", "timer on", "msg ", "fim"}));
}

// ---- "DEVOLUCAO" ----------------------------------------------------------------------------

struct CasoDevolucao {
    const char* nome;
    // Amount the price prompt answers, in cents: 1999 is stored as 19.99 and shown as R$ 19,99.
    int64_t centavos;
    bool confirma;
    const char* linha;  // the confirmation's amount line
    // Whether one DEV payment row is expected; false both for the refusal and for zero.
    bool grava;
};
class Devolucao : public MenuTeste, public ::testing::WithParamInterface<CasoDevolucao> {};

// A refund asks for its amount through a price prompt and then always asks for confirmation. It
// stores only a DEV payment row, with no cupom row and no receipt.
TEST_P(Devolucao, PedeConfirmaEGrava) {
    const auto& c = GetParam();
    MenuNaoFiscal();
    AbreCaixa("001", "MARIA", Currency::FromUnits(150));
    // The refund's amount comes from the precos queue, not from the supply dialog.
    opm->precos.push_back(Currency::FromCents(c.centavos));
    opm->simNao.push_back(c.confirma);

    EXPECT_TRUE(Roda(1, "DEVOLUCAO"));

    EXPECT_EQ(opm->prompts, (Lista{"Devolucao em Dinheiro Retirado do Caixa|DEVOLUC:"}));
    // The amount is not checked here: the confirmation comes even for 0.
    EXPECT_EQ(Caixas(), (Lista{std::string("Confirmação de Devolução de Valores|") + c.linha + "|"}));
    // Unlike the supply, the refund makes no timer calls.
    EXPECT_EQ(tela.eventos, (Lista{"msg ", "fim"}));
    EXPECT_EQ(Conta("select count(*) from cdpag000 where PagEsp='DEV'"), c.grava ? 1 : 0);
    EXPECT_EQ(Conta("select count(*) from cdcup00c"), 0);
    EXPECT_EQ(Recibo(), "");  // a refund prints nothing
    // The stored row carries the cashier 001 as operator, since a refund has no responsible
    // person.
    if (c.grava)
        EXPECT_EQ(
            Texto("select PagTrn||'|'||PagDHA||'|'||PagVal||'|'||PagOpe from cdpag000 where PagEsp='DEV'"),
            "1|" + std::string(kStamp) + "|19.99|001");
}
// A zero amount is confirmed with R$ 0,00 shown but is not stored. The confirmation line is the
// same whether the answer is yes or no.
INSTANTIATE_TEST_SUITE_P(Casos, Devolucao,
                         ::testing::Values(CasoDevolucao{"Confirmada", 1999, true, "Valor : R$ 19,99", true},
                                           CasoDevolucao{"Recusada", 1999, false, "Valor : R$ 19,99", false},
                                           CasoDevolucao{"ValorZero", 0, true, "Valor : R$ 0,00", false}),
                         [](const auto& i) { return std::string(i.param.nome); });

// If the insert is refused, the refund warns the operator and leaves the counter at 0.
TEST_F(MenuTeste, DevolucaoQueOBancoRecusaEAvisada) {
    MenuNaoFiscal();
    AbreCaixa("001", "MARIA", Currency::FromUnits(150));
    Recusa("cdpag000", "insert");
    opm->precos.push_back(Currency::FromUnits(5));
    opm->simNao.push_back(true);

    EXPECT_TRUE(Roda(1, "DEVOLUCAO"));

    EXPECT_EQ(Avisos(), (Lista{"ERRO GRAVANDO DEVOLUCAO !!!"}));
    EXPECT_EQ(Conta("select count(*) from cdpag000 where PagEsp='DEV'"), 0);
    EXPECT_EQ(Conta("select SisTrn from cdsis000"), 0);
}

// ---- "TROCAR OPERADOR" and "RETORNAR OPERADOR" ---------------------------------------------

TEST_F(MenuTeste, TrocarERetornarOperadorDevolvemOTurnoESuaTransacao) {
    MenuNaoFiscal();
    AbreCaixa("001", "MARIA", Currency::FromUnits(150));
    opm->sangrias.push_back({Currency::FromUnits(10), "TROCO", kGerente});
    opm->simNao.push_back(true);
    // A supply first, so the shift has transaction 1 to carry across the suspension.
    ASSERT_TRUE(Roda(1, "SUPRIMENTO"));  // transaction 1
    // Clears the screen and box records so the checks below see only the operator switch.
    tela.eventos.clear();
    Caixas().clear();

    opm->simNao.push_back(true);
    EXPECT_TRUE(Roda(1, "TROCAR OPERADOR"));
    EXPECT_EQ(Caixas(), (Lista{"   TROCAR OPERADOR|Confirma a Operação de TROCAR OPERADOR|"}));
    // The switch shows "troco" and "operador" before its message. It leaves the screen in mode 0
    // and the terminal without an operator.
    EXPECT_EQ(tela.eventos, (Lista{"troco", "operador", "msg ", "fim"}));
    EXPECT_EQ(tela.modo, 0);
    EXPECT_EQ(ecf->IdCod(), "");
    // The shift is suspended, not closed: no closing row, its transaction kept.
    EXPECT_EQ(Texto("select AtvOpe||'|'||AtvDHA||'|'||AtvTrn from cdatv000"),
              "001|" + std::string(kStamp) + "|1");
    // The system record is emptied and its counter reset to 0, while transaction 1 stays in the
    // suspended cdatv000 row.
    EXPECT_EQ(Texto("select SisDHA||'|'||SisUsu||'|'||SisTrn from cdsis000"), "||0");
    EXPECT_EQ(Conta("select count(*) from cdpag000 where PagEsp='FIM'"), 0);
    // With no operator on the terminal, menu 1 offers opening and resuming first.
    EXPECT_EQ(menu->FazSubMenu(1, 0)[0], "ABRIR CAIXA");
    EXPECT_EQ(menu->FazSubMenu(1, 0)[1], "RETORNAR OPERADOR");

    tela.eventos.clear();
    // The login answer for the resume has the same code, 001, as the suspended shift.
    opm->usuarios.push_back(TIdOper{"001", "MARIA", 2});
    EXPECT_TRUE(Roda(1, "RETORNAR OPERADOR"));
    EXPECT_TRUE(opm->prompts.empty());  // no amount asked
    // Resuming sets mode 1 and brings back the operator, the stamp and counter 1 from the
    // suspended row.
    EXPECT_EQ(tela.eventos, (Lista{"operador", "modo 1", "msg ", "fim"}));
    EXPECT_EQ(tela.modo, 1);
    EXPECT_EQ(ecf->IdCod(), "001");
    EXPECT_EQ(ecf->DHA(), kStamp);
    EXPECT_EQ(Texto("select SisDHA||'|'||SisUsu||'|'||SisTrn from cdsis000"), std::string(kStamp) + "|001|1");
    EXPECT_EQ(Conta("select count(*) from cdpag000 where PagEsp='INI'"), 1);  // no second opening

    // The resumed shift goes on numbering after its own movements.
    tela.modo = 0;
    // The refund after the resume gets transaction 2, one past the restored counter 1.
    opm->precos.push_back(Currency::FromUnits(3));
    opm->simNao.push_back(true);
    ASSERT_TRUE(Roda(1, "DEVOLUCAO"));
    EXPECT_EQ(Texto("select PagTrn||'|'||PagDHA from cdpag000 where PagEsp='DEV'"),
              "2|" + std::string(kStamp));
}

// When the confirmation is refused, Roda returns false, no screen call is made, and the operator,
// the system record and the cdatv000 row stay as they were.
TEST_F(MenuTeste, TrocarOperadorRecusadoDeixaOMenuEOTurno) {
    MenuNaoFiscal();
    AbreCaixa("001", "MARIA", Currency::FromUnits(150));
    // AtvTrn can be null after an opening with no movements, and a null makes the whole ||
    // concatenation null. The coalesce keeps the snapshot a comparable string.
    const std::string turno = Texto("select AtvOpe||'|'||AtvDHA||'|'||coalesce(AtvTrn,'') from cdatv000");
    opm->simNao.push_back(false);
    EXPECT_FALSE(Roda(1, "TROCAR OPERADOR"));
    EXPECT_TRUE(tela.eventos.empty());
    EXPECT_EQ(ecf->IdCod(), "001");
    EXPECT_EQ(Texto("select SisUsu from cdsis000"), "001");
    EXPECT_EQ(Texto("select AtvOpe||'|'||AtvDHA||'|'||coalesce(AtvTrn,'') from cdatv000"), turno);
}

// If the update of cdatv000 fails, the shift cannot be suspended. The failure is reported with the
// closing message, and the shift stays open, so FECHAR CAIXA is still first in the menu.
TEST_F(MenuTeste, TrocarOperadorQueOBancoRecusaMantemOOperador) {
    MenuNaoFiscal();
    AbreCaixa("001", "MARIA", Currency::FromUnits(150));
    Recusa("cdatv000", "update");
    opm->simNao.push_back(true);

    EXPECT_TRUE(Roda(1, "TROCAR OPERADOR"));

    EXPECT_EQ(Avisos(), (Lista{"ERRO GRAVANDO FECHAMENTO DE CAIXA !!!"}));
    // The shift could not be suspended: it stays open, and the terminal keeps its operator.
    EXPECT_EQ(Texto("select SisDHA||'|'||SisUsu from cdsis000"), std::string(kStamp) + "|001");
    EXPECT_EQ(ecf->IdCod(), "001");
    EXPECT_EQ(menu->FazSubMenu(1, 0)[0], "FECHAR CAIXA");
}

struct CasoRetorno {
    const char* nome;
    TIdOper usuario;  // the login's answer; empty code: wrong password or abandoned
};
// Each CasoRetorno is a login answer that matches no suspended shift on this terminal.
class RetornarRecusado : public MenuTeste, public ::testing::WithParamInterface<CasoRetorno> {};

// Both cases end the same way: nothing is opened, and the terminal stays without an operator in
// mode 0.
TEST_P(RetornarRecusado, SemTurnoSuspensoNaoAbreNada) {
    MenuNaoFiscal();
    AbreCaixa("001", "MARIA", Currency::FromUnits(150));
    opm->simNao.push_back(true);
    ASSERT_TRUE(Roda(1, "TROCAR OPERADOR"));
    tela.eventos.clear();
    Caixas().clear();

    opm->usuarios.push_back(GetParam().usuario);
    EXPECT_TRUE(Roda(1, "RETORNAR OPERADOR"));

    EXPECT_EQ(Avisos(), (Lista{"Movimento do Operador não encontrado neste PDV"}));
    EXPECT_EQ(tela.eventos, (Lista{"msg ", "fim"}));
    EXPECT_EQ(tela.modo, 0);
    EXPECT_EQ(ecf->IdCod(), "");
    // The two empty fields around the separator show that the system record stays cleared.
    EXPECT_EQ(Texto("select SisDHA||'|'||SisUsu from cdsis000"), "|");
    // The suspended row is kept, so a later resume with the right operator can still find it.
    EXPECT_EQ(Conta("select count(*) from cdatv000"), 1);
}
// SenhaErrada is the empty TIdOper a failed or abandoned login gives. OperadorSemTurno is a valid
// login for an operator with no suspended shift here.
INSTANTIATE_TEST_SUITE_P(Casos, RetornarRecusado,
                         ::testing::Values(CasoRetorno{"SenhaErrada", TIdOper{}},
                                           CasoRetorno{"OperadorSemTurno", TIdOper{"003", "ANA", 2}}),
                         [](const auto& i) { return std::string(i.param.nome); });

// If the update of cdsis000 fails during the resume, the opening message warns the operator, the
// terminal stays without an operator in mode 0, and ABRIR CAIXA is first again.
TEST_F(MenuTeste, RetornarOperadorQueOBancoRecusaNaoAbreOTurno) {
    MenuNaoFiscal();
    AbreCaixa("001", "MARIA", Currency::FromUnits(150));
    opm->simNao.push_back(true);
    ASSERT_TRUE(Roda(1, "TROCAR OPERADOR"));
    tela.eventos.clear();
    // The refusal is set only after the switch, so the suspension itself succeeds.
    Recusa("cdsis000", "update");

    opm->usuarios.push_back(TIdOper{"001", "MARIA", 2});
    EXPECT_TRUE(Roda(1, "RETORNAR OPERADOR"));

    EXPECT_EQ(Avisos(), (Lista{"ERRO GRAVANDO ABERTURA DE CAIXA !!!"}));
    EXPECT_EQ(tela.modo, 0);
    EXPECT_EQ(ecf->IdCod(), "");  // the shift was not resumed
    EXPECT_EQ(Texto("select SisDHA||'|'||SisUsu from cdsis000"), "|");
    EXPECT_EQ(menu->FazSubMenu(1, 0)[0], "ABRIR CAIXA");
}

// ---- nothing runs in mode 99 ----------------------------------------------------------------

class Modo99 : public MenuTeste, public ::testing::WithParamInterface<const char*> {};
// In screen mode 99, each listed entry returns true without asking, writing, printing or calling
// the screen.
TEST_P(Modo99, NadaPerguntaNemGrava) {
    // The database key is enabled so that REINDEX BCO DADOS is on the menu and is checked too.
    MenuFiscal("[MENU]\nBANCO DE DADOS=S\n");
    // Opens the register directly through the fiscal core, which stores only the opening row and
    // leaves SisTrn at 0.
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, Currency::FromUnits(150), true), 0);
    // Printer state and printout are snapshotted here, so any change made by the entry would show.
    const int online = ecf->OnLine();
    const bool verao = ecf->HorVerao();
    const std::string impresso = ImpressoFiscal();
    // One answer of each kind is queued, so any question asked would use it up and shrink its
    // queue below 1.
    opm->usuarios.push_back(TIdOper{"001", "MARIA", 2});
    opm->sangrias.push_back({Currency::FromUnits(10), "X", kGerente});
    opm->precos.push_back(Currency::FromUnits(10));
    opm->simNao.push_back(true);
    opm->datas.push_back({true, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 5), false, false});
    // Set only after the opening, so only the entry under test runs in this mode.
    tela.modo = 99;

    // Runs by name through Executa rather than through a menu position.
    EXPECT_TRUE(menu->Executa(GetParam()));

    EXPECT_TRUE(tela.eventos.empty());
    EXPECT_EQ(opm->usuarios.size(), 1u);
    EXPECT_EQ(opm->sangrias.size(), 1u);
    EXPECT_EQ(opm->precos.size(), 1u);
    EXPECT_EQ(opm->simNao.size(), 1u);
    EXPECT_EQ(opm->datas.size(), 1u);
    EXPECT_TRUE(Avisos().empty());
    EXPECT_EQ(Conta("select count(*) from cdpag000"), 1);  // the opening only
    EXPECT_EQ(Texto("select SisUsu||'|'||SisTrn from cdsis000"), "001|0");
    EXPECT_EQ(ecf->OnLine(), online);
    EXPECT_EQ(ecf->HorVerao(), verao);
    EXPECT_EQ(ImpressoFiscal(), impresso);
}
// Runs every cash entry and every technical entry, the technical ones included even though they
// sit in another menu.
INSTANTIATE_TEST_SUITE_P(Entradas, Modo99,
                         ::testing::Values("SUPRIMENTO", "DEVOLUCAO", "TROCAR OPERADOR", "RETORNAR OPERADOR",
                                           "LEITURA MEMORIA FISCAL", "MUDAR HORARIO DE VERÃO",
                                           "PROGRAMAR FORMAS PAGTO", "REINDEX BCO DADOS"),
                         [](const auto& i) {
                             std::string n;
                             // GoogleTest parameter names may hold only letters, digits and
                             // underscores. Keeping the alphanumeric bytes through unsigned char
                             // drops the spaces and the non-ASCII bytes of "Ã", so "MUDAR HORARIO
                             // DE VERÃO" becomes "MUDARHORARIODEVERO".
                             for (char c : std::string(i.param))
                                 if (std::isalnum(static_cast<unsigned char>(c))) n += c;
                             return n;
                         });

}  // namespace
}  // namespace menus_teste
