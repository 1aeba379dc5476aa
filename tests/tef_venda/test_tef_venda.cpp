// Card payments (TEF) end to end over the terminal's fiscal core and the payment rules,
// against the payment-manager simulator: approved and confirmed once the sale is closed,
// denied, two cards of a cancelled sale undone, and the transactions a power cut leaves
// pending settled at the next start as their sale's state says.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "frontend/menus/core/uMenuCmd.h"
#include "frontend/pagamento/core/uPagVndCore.h"
#include "frontend/pagamento/ecf/uEcfPag.h"
#include "tests/pagamento/DialogosScript.h"
#include "tests/tef/SimuladorTef.h"
#include "tests/venda/VendaTeste.h"

namespace {

using venda_teste::kDHA;
using venda_teste::VendaTeste;

Currency R(double v) { return Currency::FromDouble(v); }

class TelaMenu : public IMenuTela {
  public:
    int Modo() override { return 0; }
    void DefineModo(int) override {}
    void MostraOperador() override {}
    void Timer(bool) override {}
    void Mensagem(const std::string&) override {}
    void LimpaTrocoAnterior() override {}
    void FimDoComando() override {}
};

class TefVenda : public VendaTeste {
  protected:
    void TearDown() override {
        p.reset();
        porta.reset();
        sim.reset();
        VendaTeste::TearDown();
    }
    std::string ConfigTef() {
        return "[TEF]\nTIPO=TEFDIAL\nPASTA REQ=" + sim->Req() + "\nPASTA RESP=" + sim->Resp() +
               "\nTEMPO STATUS=3\nTEMPO RESPOSTA=4\n";
    }
    // A sale of one line of `total`, rung up and ready for the payment screen.
    void Abre(const std::string& config, double total, bool iniciaSimulador = true) {
        sim = std::make_unique<SimuladorTef>(Caminhos::Raiz() + "/gp");
        if (iniciaSimulador) sim->Inicia();
        Prepara(config, ConfigTef());
        ASSERT_TRUE(ecf->TemTef());
        ASSERT_EQ(Vende(Item("7891000100103", "ARROZ 5KG", 1, R(total))), 0);
        trn = ecf->Trn();
        Tela();
    }
    void Tela() {
        porta = std::make_unique<TEcfPag>(*ecf);
        p = std::make_unique<TPagVndCore>(*porta, dlg, DM());
        p->Ativa();
    }
    // The TEF tender by keys: F7, the amount (0 = what is due), Enter.
    void PagaTef(double valor) {
        p->Tecla(Tecla::F7);
        ASSERT_EQ(p->Estado().labPagEsp, "TEF");
        p->Enter(R(valor));
    }
    struct LinhaTef {
        int seq;
        std::string nsu, sit;
        double tot;
    };
    std::vector<LinhaTef> Tefs() {
        std::vector<LinhaTef> r;
        auto rs = Sql(
            "select TefSeq,TefNSU,TefSit,TefTot from cdtef000 where TefDHA=? and TefTrn=? order by TefSeq",
            {kDHA, trn});
        for (rs->First(); !rs->Eof(); rs->Next())
            r.push_back({int(rs->FieldByName("TefSeq").AsInteger()), rs->FieldByName("TefNSU").AsString(),
                         rs->FieldByName("TefSit").AsString(), rs->FieldByName("TefTot").AsFloat()});
        return r;
    }
    int Pagamentos(const std::string& esp) {
        auto rs = Sql("select count(*) as n from cdpag000 where PagDHA=? and PagTrn=? and PagEsp=?",
                      {kDHA, trn, esp});
        return int(rs->FieldByName("n").AsInteger());
    }
    std::vector<std::string> Mensagens() {
        std::vector<std::string> r;
        for (auto& [a, b] : op->mensagens) r.push_back(a + "|" + b);
        return r;
    }
    bool TemMensagem(const std::string& inicio) {
        for (auto& m : Mensagens())
            if (m.rfind(inicio, 0) == 0) return true;
        return false;
    }

    int trn = 0;
    std::unique_ptr<SimuladorTef> sim;
    DialogosScript dlg;
    std::unique_ptr<TEcfPag> porta;
    std::unique_ptr<TPagVndCore> p;
};

// ---- approved: voucher printed, sale concluded, card confirmed ------------------------

TEST_F(TefVenda, AprovadoImprimeComprovanteEConfirmaNoFechamento) {
    Abre(venda_teste::kNFiscPos, 42.30);
    PagaTef(0);
    ASSERT_EQ(p->Estado().resultado, TPagVndEstado::OK) << ::testing::PrintToString(Mensagens());
    EXPECT_EQ(ecf->Estado(), "Livre");
    EXPECT_EQ(Pagamentos("TEF"), 1);
    auto t = Tefs();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].seq, 1);
    EXPECT_EQ(t[0].sit, "T");
    EXPECT_DOUBLE_EQ(t[0].tot, 42.30);
    EXPECT_EQ(sim->Estado(t[0].nsu), "confirmada");
    // Both copies of the voucher on the receipt printer, the operator told to tear the first.
    const std::string recibo = Recibo();
    size_t n = 0;
    for (size_t i = recibo.find("COMPROVANTE DE VENDA"); i != std::string::npos;
         i = recibo.find("COMPROVANTE DE VENDA", i + 1))
        ++n;
    EXPECT_EQ(n, 2u) << recibo;
    EXPECT_NE(recibo.find("NSU: " + t[0].nsu), std::string::npos);
    ASSERT_EQ(op->avisos.size(), 1u);
    EXPECT_EQ(op->avisos[0], "Por favor, destaque 1a via|");
    EXPECT_TRUE(ecf->Tef()->Pendentes().empty());
}

TEST_F(TefVenda, ImpressoraFiscalComprovanteVinculado) {
    Abre(venda_teste::kEcf, 42.30);
    PagaTef(0);
    ASSERT_EQ(p->Estado().resultado, TPagVndEstado::OK) << ::testing::PrintToString(Mensagens());
    auto t = Tefs();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].sit, "T");
    EXPECT_EQ(sim->Estado(t[0].nsu), "confirmada");
    const std::string bobina = Bobina();
    EXPECT_NE(bobina.find("CARTAO TEF"), std::string::npos);
    EXPECT_NE(bobina.find("COMPROVANTE CRÉDITO OU DÉBITO"), std::string::npos) << bobina;
    // Both copies in the one linked voucher of the card's payment.
    const size_t ccd = bobina.find("COMPROVANTE CRÉDITO OU DÉBITO");
    const size_t via1 = bobina.find("COMPROVANTE DE VENDA", ccd);
    ASSERT_NE(via1, std::string::npos);
    EXPECT_NE(bobina.find("COMPROVANTE DE VENDA", via1 + 1), std::string::npos);
    EXPECT_EQ(bobina.find("RELATÓRIO GERENCIAL"), std::string::npos);
    ASSERT_EQ(op->avisos.size(), 1u);
}

TEST_F(TefVenda, NegadoTelaFicaComOValorDevido) {
    Abre(venda_teste::kNFiscPos, 42.30);
    sim->Controle({{"modo", "nega"}, {"mensagem", "SALDO INSUFICIENTE"}});
    PagaTef(0);
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::Nenhum);
    EXPECT_EQ(p->Estado().labPagEsp, "");
    EXPECT_EQ(ecf->TotPag(), Currency());
    EXPECT_EQ(Pagamentos("TEF"), 0);
    EXPECT_TRUE(Tefs().empty());
    EXPECT_TRUE(TemMensagem("SALDO INSUFICIENTE|"));
    // The amount still due is paid in cash and the sale closes.
    p->Tecla(Tecla::F4);
    p->Enter(Currency());
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::OK);
}

TEST_F(TefVenda, GerenciadorParadoNaoPaga) {
    Abre(venda_teste::kNFiscPos, 42.30, false);
    PagaTef(0);
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::Nenhum);
    EXPECT_TRUE(TemMensagem("TEF não responde|"));
    EXPECT_EQ(Pagamentos("TEF"), 0);
}

// ---- two cards, then the sale cancelled: both undone -----------------------------------

TEST_F(TefVenda, DoisCartoesEVendaCanceladaDesfazAmbos) {
    Abre(venda_teste::kNFiscPos, 42.30);
    PagaTef(20);
    PagaTef(10);
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::Nenhum);
    auto t = Tefs();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].seq, 1);
    EXPECT_EQ(t[1].seq, 2);
    EXPECT_EQ(sim->Quantos("pendente"), 2);
    ASSERT_EQ(ecf->CncCup(1, 0), 0);
    EXPECT_EQ(sim->Estado(t[0].nsu), "desfeita");
    EXPECT_EQ(sim->Estado(t[1].nsu), "desfeita");
    for (auto& l : Tefs()) EXPECT_EQ(l.sit, "C");
    EXPECT_TRUE(ecf->Tef()->Pendentes().empty());
}

// ---- a concluded sale paid by cards, then cancelled: every card cancelled ----------------

TEST_F(TefVenda, VendaConcluidaCanceladaCancelaCadaCartaoNoGerenciador) {
    Abre(venda_teste::kNFiscPos, 26.22);
    PagaTef(10);
    PagaTef(10);
    PagaTef(0);
    ASSERT_EQ(p->Estado().resultado, TPagVndEstado::OK) << ::testing::PrintToString(Mensagens());
    auto t = Tefs();
    ASSERT_EQ(t.size(), 3u);
    for (auto& l : t) ASSERT_EQ(sim->Estado(l.nsu), "confirmada");
    // Cancelled from the menu: the sale chosen, then cancelled.
    ecf->SetTrn(trn);
    ASSERT_EQ(ecf->CncCup(1, 0), 0) << ::testing::PrintToString(Mensagens());
    for (auto& l : t) EXPECT_EQ(sim->Estado(l.nsu), "cancelada") << l.nsu;
    for (auto& l : Tefs()) EXPECT_EQ(l.sit, "C") << l.nsu;
    EXPECT_TRUE(ecf->Tef()->Pendentes().empty());
    EXPECT_TRUE(TemMensagem("CARTÃO CANCELADO NO TEF|R$ 6,22 NSU " + t[2].nsu))
        << ::testing::PrintToString(Mensagens());
    EXPECT_NE(Recibo().find("NSU ORIGINAL: " + t[0].nsu), std::string::npos);
    // Cancelled once: the sale is no longer there to cancel, nothing goes to the manager.
    EXPECT_EQ(sim->Quantos("cancelada"), 3);
}

// The manager refuses the cancellations, or does not answer: each card is left pending
// reversal and the operator is told exactly which to reverse by hand.
TEST_F(TefVenda, GerenciadorQueNaoCancelaDeixaCadaCartaoParaEstornarAMao) {
    for (const std::string falha : {"nega", "parado"}) {
        SCOPED_TRACE(falha);
        TearDown();
        SetUp();
        Abre(venda_teste::kNFiscPos, 26.22);
        PagaTef(20);
        PagaTef(0);
        ASSERT_EQ(p->Estado().resultado, TPagVndEstado::OK);
        auto t = Tefs();
        ASSERT_EQ(t.size(), 2u);
        if (falha == "nega")
            sim->Controle({{"cnc", "nega"}});
        else
            sim->Para();
        op->mensagens.clear();
        ecf->SetTrn(trn);
        ASSERT_EQ(ecf->CncCup(1, 0), 0);
        auto l = Tefs();
        ASSERT_EQ(l.size(), 2u);
        for (auto& x : l) EXPECT_EQ(x.sit, TEcf::kTefEstornoPendente) << x.nsu;
        EXPECT_TRUE(TemMensagem("ESTORNAR À MÃO R$ 20,00|NSU " + t[0].nsu + " REDE SIMULADA"))
            << ::testing::PrintToString(Mensagens());
        EXPECT_TRUE(TemMensagem("ESTORNAR À MÃO R$ 6,22|NSU " + t[1].nsu + " REDE SIMULADA"));
        const std::string log = fiscal_teste::LeArquivo(Caminhos::Log() + "logErro.log");
        EXPECT_NE(log.find("NSU " + t[1].nsu), std::string::npos) << log;
        if (falha == "nega") {
            EXPECT_EQ(sim->Estado(t[0].nsu), "confirmada");
            EXPECT_EQ(sim->Estado(t[1].nsu), "confirmada");
        }
        EXPECT_TRUE(ecf->Tef()->Pendentes().empty());
    }
}

// Killed between the manager's approval of a cancellation and the terminal's decision to
// confirm it, the sale itself not cancelled: at the next start the cancellation is undone and
// the concluded sale keeps its card, confirmed, with nothing to reverse.
TEST_F(TefVenda, CancelamentoNaoConfirmadoDesfeitoNoReinicio) {
    Abre(venda_teste::kNFiscPos, 15);
    PagaTef(0);
    ASSERT_EQ(p->Estado().resultado, TPagVndEstado::OK);
    auto t = Tefs();
    ASSERT_EQ(t.size(), 1u);
    TTefTransacao cartao;
    cartao.rede = "REDE SIMULADA";
    cartao.nsu = t[0].nsu;
    cartao.valor = R(15);
    cartao.referencia = TEcf::ReferenciaTef(kDHA, trn) + "|" + t[0].nsu;
    auto cnc = ecf->Tef()->Cancela(cartao);
    ASSERT_TRUE(cnc.pendente());
    p.reset();
    porta.reset();
    ecf.reset();
    op->mensagens.clear();
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(sim->Estado(t[0].nsu), "confirmada");
    EXPECT_EQ(sim->Estado(cnc.nsu), "desfeita");
    EXPECT_EQ(Tefs()[0].sit, "T");
    EXPECT_FALSE(TemMensagem("ESTORNAR À MÃO")) << ::testing::PrintToString(Mensagens());
    EXPECT_TRUE(ecf->Tef()->Pendentes().empty());
}

// Cards left pending reversal (the manager refused the cancellation, or was down) are not
// forgotten: every start asks the manager again and tells the operator which are still
// charged; once the manager cancels them their rows say so.
TEST_F(TefVenda, CartaoParaEstornarTentadoDeNovoACadaPartida) {
    Abre(venda_teste::kNFiscPos, 26.22);
    PagaTef(20);
    PagaTef(0);
    ASSERT_EQ(p->Estado().resultado, TPagVndEstado::OK);
    auto t = Tefs();
    ASSERT_EQ(t.size(), 2u);
    sim->Controle({{"cnc", "nega"}});
    ecf->SetTrn(trn);
    ASSERT_EQ(ecf->CncCup(1, 0), 0);
    for (auto& x : Tefs()) ASSERT_EQ(x.sit, TEcf::kTefEstornoPendente);
    p.reset();
    porta.reset();
    // Restarted with the manager still refusing: listed again, still pending reversal.
    ecf.reset();
    op->mensagens.clear();
    ASSERT_EQ(Cria(), 0);
    EXPECT_TRUE(TemMensagem("ESTORNAR À MÃO R$ 20,00|NSU " + t[0].nsu))
        << ::testing::PrintToString(Mensagens());
    EXPECT_TRUE(TemMensagem("ESTORNAR À MÃO R$ 6,22|NSU " + t[1].nsu));
    ASSERT_EQ(ecf->CartoesSemDesfecho().size(), 2u);
    // Restarted with the manager down: asked once, the operator sent to the pending menu.
    sim->Para();
    ecf.reset();
    op->mensagens.clear();
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(Mensagens(),
              std::vector<std::string>{"TEF NÃO RESPONDE|CARTÕES A ESTORNAR: VEJA DOCUMENTOS PENDENTES"});
    for (auto& x : Tefs()) EXPECT_EQ(x.sit, TEcf::kTefEstornoPendente);
    sim->Inicia();
    // From the pending menu, the manager cancelling now: listed, asked again on request.
    sim->Controle({{"modo", "aprova"}});
    op->mensagens.clear();
    TelaMenu tela;
    TMenuCmd menu(*ecf, tela, DM(), Sistema(), ecf->Pastas());
    op->linhasEscolhidas = {1};
    op->simNao = {true};
    static_cast<void>(menu.FazSubMenu(1, 0));
    EXPECT_TRUE(menu.Executa("DOCUMENTOS PENDENTES"));
    ASSERT_FALSE(op->listas.empty());
    EXPECT_EQ(op->listas[0].first, "CARTÕES TEF SEM DESFECHO");
    ASSERT_EQ(op->listas[0].second.size(), 2u);
    EXPECT_NE(op->listas[0].second[1].find("NSU " + t[1].nsu + "  R$ 6,22  ESTORNAR"), std::string::npos)
        << op->listas[0].second[1];
    for (auto& x : Tefs()) EXPECT_EQ(x.sit, "C") << x.nsu;
    EXPECT_EQ(sim->Estado(t[0].nsu), "cancelada");
    EXPECT_EQ(sim->Estado(t[1].nsu), "cancelada");
    EXPECT_TRUE(TemMensagem("CARTÃO CANCELADO NO TEF|R$ 6,22 NSU " + t[1].nsu))
        << ::testing::PrintToString(Mensagens());
    EXPECT_TRUE(ecf->CartoesSemDesfecho().empty());
    EXPECT_TRUE(ecf->Tef()->Pendentes().empty());
    // Nothing more to do at the next start.
    ecf.reset();
    op->mensagens.clear();
    ASSERT_EQ(Cria(), 0);
    EXPECT_TRUE(op->mensagens.empty()) << ::testing::PrintToString(Mensagens());
    EXPECT_EQ(sim->Quantos("cancelada"), 2);
}

// A card the operator reversed by hand is told so from the pending menu: its row says
// cancelled, the log says who said so, and the starts stop asking the manager for it.
TEST_F(TefVenda, CartaoEstornadoAMaoSaiDaLista) {
    Abre(venda_teste::kNFiscPos, 15);
    PagaTef(0);
    ASSERT_EQ(p->Estado().resultado, TPagVndEstado::OK);
    const auto t = Tefs();
    ASSERT_EQ(t.size(), 1u);
    sim->Controle({{"cnc", "nega"}});
    ecf->SetTrn(trn);
    ASSERT_EQ(ecf->CncCup(1, 0), 0);
    ASSERT_EQ(Tefs()[0].sit, TEcf::kTefEstornoPendente);
    p.reset();
    porta.reset();
    TelaMenu tela;
    TMenuCmd menu(*ecf, tela, DM(), Sistema(), ecf->Pastas());
    op->linhasEscolhidas = {0};
    op->simNao = {false, true};  // not asked of the manager again; reversed by hand
    static_cast<void>(menu.FazSubMenu(1, 0));
    EXPECT_TRUE(menu.Executa("DOCUMENTOS PENDENTES"));
    EXPECT_EQ(Tefs()[0].sit, "C");
    EXPECT_TRUE(ecf->CartoesSemDesfecho().empty());
    const std::string log = fiscal_teste::LeArquivo(Caminhos::Log() + "logErro.log");
    EXPECT_NE(log.find("cartão NSU " + t[0].nsu + " de R$ 15,00 estornado à mão"), std::string::npos) << log;
    ecf.reset();
    op->mensagens.clear();
    ASSERT_EQ(Cria(), 0);
    EXPECT_TRUE(op->mensagens.empty()) << ::testing::PrintToString(Mensagens());
    EXPECT_EQ(sim->Estado(t[0].nsu), "confirmada");
}

// A card confirmed at the manager whose row the crash left pending ("P", out of the journal):
// the start takes its outcome from its sale; the sale concluded with its tender keeps it.
// A pending row of a sale still open, out of the journal, was undone: its tender goes.
TEST_F(TefVenda, LinhaPendenteForaDoDiarioAssentadaPelaVenda) {
    Abre(venda_teste::kNFiscPos, 15);
    PagaTef(0);
    ASSERT_EQ(p->Estado().resultado, TPagVndEstado::OK);
    auto t = Tefs();
    ASSERT_EQ(t.size(), 1u);
    DM().Faz("update cdtef000 set TefSit='P'");
    p.reset();
    porta.reset();
    ecf.reset();
    op->mensagens.clear();
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(Tefs()[0].sit, "T");
    EXPECT_EQ(sim->Estado(t[0].nsu), "confirmada");
    EXPECT_EQ(Pagamentos("TEF"), 1);
    EXPECT_TRUE(ecf->CartoesSemDesfecho().empty());
}

// ---- a card above what is due is refused ----------------------------------------------

TEST_F(TefVenda, CartaoAcimaDoDevidoRecusadoSemCobrar) {
    Abre(venda_teste::kNFiscPos, 3.93);
    PagaTef(10);
    EXPECT_TRUE(TemMensagem("CARTÃO ACIMA DO VALOR DEVIDO|RESTA R$ 3,93"))
        << ::testing::PrintToString(Mensagens());
    EXPECT_TRUE(sim->Transacoes().empty());
    EXPECT_EQ(ecf->TotPag(), Currency());
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::Nenhum);
    // The entry stays open: the amount due goes through.
    EXPECT_EQ(p->Estado().labPagEsp, "TEF");
    p->Enter(R(3.93));
    ASSERT_EQ(p->Estado().resultado, TPagVndEstado::OK);
    EXPECT_EQ(Pagamentos("TRC"), 0);
    // After a first tender only the rest may go on a card; a POS card the same.
    TearDown();
    SetUp();
    Abre(venda_teste::kNFiscPos, 12.67);
    p->Tecla(Tecla::F4);
    p->Enter(R(5));
    p->Tecla(Tecla::F6);
    p->Enter(R(7.68));
    EXPECT_TRUE(TemMensagem("CARTÃO ACIMA DO VALOR DEVIDO|RESTA R$ 7,67"));
    EXPECT_EQ(Pagamentos("CRT"), 0);
    p->Enter(R(7.67));
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::OK);
    EXPECT_EQ(Pagamentos("CRT"), 1);
}

// ---- one cdtef000 row per payment -------------------------------------------------------

TEST_F(TefVenda, CartaoDesfeitoNoReinicioEPagoDeNovoTemSequenciaPropria) {
    Abre(venda_teste::kNFiscPos, 42.30);
    PagaTef(20);
    ASSERT_EQ(Tefs().size(), 1u);
    p.reset();
    porta.reset();
    ecf.reset();
    ASSERT_EQ(Cria(), 0);
    ASSERT_EQ(Tefs()[0].sit, "C");
    // The sale taken up again and paid by card anew.
    ecf->SetDHA(kDHA);
    ecf->SetTip("V");
    ecf->SetIdCod("001");
    ecf->SetIdOpe("MARIA");
    ecf->SetCaixa(1);
    ASSERT_TRUE(ecf->RetomaVenda());
    Tela();
    PagaTef(0);
    ASSERT_EQ(p->Estado().resultado, TPagVndEstado::OK) << ::testing::PrintToString(Mensagens());
    auto t = Tefs();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NE(t[0].seq, t[1].seq);
    EXPECT_EQ(t[1].sit, "T");
    // The tender row and its card row share their sequence.
    auto rs = Sql("select PagSeq from cdpag000 where PagDHA=? and PagTrn=? and PagEsp='TEF'", {kDHA, trn});
    ASSERT_FALSE(rs->IsEmpty());
    EXPECT_EQ(rs->FieldByName("PagSeq").AsInteger(), t[1].seq);
    auto dup =
        Sql("select count(*) as n from (select TefSeq from cdtef000 group by TefDHA,TefTrn,TefSeq having "
            "count(*)>1)");
    EXPECT_EQ(dup->FieldByName("n").AsInteger(), 0);
}

// ---- a power cut after the approval ----------------------------------------------------

TEST_F(TefVenda, QuedaAntesDoFechamentoDesfazNoReinicio) {
    Abre(venda_teste::kNFiscPos, 42.30);
    PagaTef(20);
    auto t = Tefs();
    ASSERT_EQ(t.size(), 1u);
    ASSERT_EQ(Pagamentos("TEF"), 1);
    // The terminal goes down with the sale open and the card pending.
    p.reset();
    porta.reset();
    ecf.reset();
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(sim->Estado(t[0].nsu), "desfeita");
    EXPECT_TRUE(TemMensagem("TRANSAÇÃO TEF CANCELADA|Valor R$ 20,00 NSU " + t[0].nsu))
        << ::testing::PrintToString(Mensagens());
    // The card no longer pays the sale: taken up again, all of it is still due.
    EXPECT_EQ(Pagamentos("TEF"), 0);
    EXPECT_EQ(Tefs()[0].sit, "C");
    EXPECT_TRUE(ecf->Tef()->Pendentes().empty());
    // A second start charges nothing again.
    ecf.reset();
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(sim->Quantos("desfeita"), 1);
    EXPECT_EQ(sim->Quantos("confirmada"), 0);
}

TEST_F(TefVenda, QuedaDepoisDoFechamentoConfirmaNoReinicio) {
    Abre(venda_teste::kNFiscPos, 42.30);
    PagaTef(20);
    auto t = Tefs();
    ASSERT_EQ(t.size(), 1u);
    // The manager stops answering when the sale closes: the confirmation cannot go.
    sim->Para();
    p->Tecla(Tecla::F4);
    p->Enter(Currency());
    ASSERT_EQ(p->Estado().resultado, TPagVndEstado::OK);
    EXPECT_TRUE(TemMensagem("TEF: CONFIRMAÇÃO PENDENTE|"));
    EXPECT_EQ(sim->Estado(t[0].nsu), "pendente");
    // Down; the manager comes back; at the next start the concluded sale's card is confirmed.
    p.reset();
    porta.reset();
    ecf.reset();
    op->mensagens.clear();
    sim->Inicia();
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(sim->Estado(t[0].nsu), "confirmada");
    EXPECT_TRUE(TemMensagem("TRANSAÇÃO TEF CONFIRMADA|Valor R$ 20,00 NSU " + t[0].nsu));
    EXPECT_EQ(Tefs()[0].sit, "T");
    EXPECT_EQ(Pagamentos("TEF"), 1);
    ecf.reset();
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(sim->Quantos("confirmada"), 1);
}

TEST_F(TefVenda, QuedaComVendaConcluidaSemEtapaGravadaConfirma) {
    // Approved, the sale concluded in the records, the step "closed" never written (the
    // power went between the two): the records decide, and the sale was concluded.
    Abre(venda_teste::kNFiscPos, 42.30);
    PagaTef(0);
    ASSERT_EQ(p->Estado().resultado, TPagVndEstado::OK);
    // Made again by hand: a pending card of this concluded sale in the journal.
    auto t = Tefs();
    sim->Controle({{"modo", "aprova"}});
    auto outro = ecf->Tef()->Cartao(TEcf::ReferenciaTef(kDHA, trn), "000001", R(1));
    ASSERT_EQ(outro.situacao, TTefSituacao::Aprovada);
    p.reset();
    porta.reset();
    ecf.reset();
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(sim->Estado(outro.nsu), "confirmada");
    EXPECT_EQ(sim->Estado(t[0].nsu), "confirmada");
}

// ---- the terminal's process killed (SIGKILL) with a card pending -------------------------

// The sale runs in a child process that is killed at the given point; this process then
// starts the terminal again over the same installation.
class TefMorte : public TefVenda {
  protected:
    enum class Ponto { DepoisDaAprovacao, DuranteAConfirmacao };
    // The NSU of the card the dead terminal left behind.
    std::string MorreEm(Ponto ponto) {
        sim = std::make_unique<SimuladorTef>(Caminhos::Raiz() + "/gp");
        sim->Inicia();
        const std::string estado = Caminhos::Dat() + "tef";
        const pid_t filho = fork();
        if (filho == 0) {
            // The child: its own connections, the sale up to the card, then its death.
            LiberaDM();
            CriaDM();
            Prepara(venda_teste::kNFiscPos, ConfigTef());
            if (Vende(Item("7891000100103", "ARROZ 5KG", 1, R(42.30))) != 0) _exit(2);
            Tela();
            p->Tecla(Tecla::F7);
            p->Enter(R(20));
            if (ecf->TotPag() != R(20)) _exit(3);
            if (ponto == Ponto::DepoisDaAprovacao) raise(SIGKILL);
            // The manager slow to acknowledge the confirmation: killed while waiting. Slow by
            // less than the terminal's status wait, so the confirmation the dead terminal may
            // have sent is through before the restarted one's is looked at.
            sim->Controle({{"atraso_ms", 1500}});
            p->Tecla(Tecla::F4);
            p->Enter(Currency());
            _exit(4);  // not reached: killed by the parent first
        }
        if (ponto == Ponto::DuranteAConfirmacao) {
            // Killed once the journal says the sale was closed.
            for (int i = 0; i < 1000; ++i) {
                bool fechada = false;
                std::error_code ec;
                for (auto& e : std::filesystem::directory_iterator(estado, ec))
                    if (e.path().extension() == ".001" &&
                        fiscal_teste::LeArquivo(e.path().string()).find("991-000 = F") != std::string::npos)
                        fechada = true;
                if (fechada) break;
                usleep(10000);
            }
            kill(filho, SIGKILL);
        }
        int st = 0;
        waitpid(filho, &st, 0);
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL) << "filho terminou com " << st;
        sim->Controle({{"modo", "aprova"}});
        if (ponto == Ponto::DuranteAConfirmacao) {
            // The manager may still be sitting on the dead terminal's confirmation; the
            // restarted one would wait behind it. The manager restarted drops that request
            // unanswered, which is the case under test: the confirmation never acknowledged.
            sim->Para();
            sim->Inicia();
        }
        auto todas = sim->Transacoes();
        EXPECT_EQ(todas.size(), 1u);
        return todas.empty() ? "" : todas.begin().key();
    }
};

TEST_F(TefMorte, MortoDepoisDaAprovacaoDesfazNoReinicio) {
    const std::string nsu = MorreEm(Ponto::DepoisDaAprovacao);
    ASSERT_FALSE(nsu.empty());
    EXPECT_EQ(sim->Estado(nsu), "pendente");
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(sim->Estado(nsu), "desfeita");
    EXPECT_TRUE(TemMensagem("TRANSAÇÃO TEF CANCELADA|Valor R$ 20,00 NSU " + nsu))
        << ::testing::PrintToString(Mensagens());
    trn = ecf->Trn() ? ecf->Trn() : 1;
    auto rs = Sql("select count(*) as n from cdpag000 where PagEsp='TEF'");
    EXPECT_EQ(rs->FieldByName("n").AsInteger(), 0);
    ecf.reset();
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(sim->Quantos("desfeita"), 1);
    EXPECT_EQ(sim->Quantos("confirmada"), 0);
}

TEST_F(TefMorte, MortoDuranteAConfirmacaoConfirmaNoReinicio) {
    const std::string nsu = MorreEm(Ponto::DuranteAConfirmacao);
    ASSERT_FALSE(nsu.empty());
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(sim->Estado(nsu), "confirmada");
    EXPECT_TRUE(TemMensagem("TRANSAÇÃO TEF CONFIRMADA|Valor R$ 20,00 NSU " + nsu))
        << ::testing::PrintToString(Mensagens());
    auto rs = Sql("select count(*) as n from cdpag000 where PagEsp='TEF'");
    EXPECT_EQ(rs->FieldByName("n").AsInteger(), 1);
    ecf.reset();
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(sim->Quantos("confirmada"), 1);
}

// The concluded sale cancelled in a child process killed in the middle of its cards'
// cancellation: with the cancellation sent and never answered (the manager mute), and with the
// cancellation approved, its confirmation decided and the manager slow to acknowledge it (the
// worst instant: the manager may or may not have cancelled the card). The restart settles each
// card with the manager: the sale is cancelled, so no card stays charged.
class TefMorteNoCancelamento : public TefVenda, public ::testing::WithParamInterface<bool> {};

TEST_P(TefMorteNoCancelamento, ReinicioCancelaOCartao) {
    const bool confirmando = GetParam();
    Abre(venda_teste::kNFiscPos, 15);
    PagaTef(0);
    ASSERT_EQ(p->Estado().resultado, TPagVndEstado::OK);
    auto t = Tefs();
    ASSERT_EQ(t.size(), 1u);
    ASSERT_EQ(sim->Estado(t[0].nsu), "confirmada");
    p.reset();
    porta.reset();
    ecf.reset();
    if (confirmando)
        sim->Controle({{"atraso_ms", 1500}});
    else
        sim->Controle({{"modo", "mudo"}});
    const std::string estado = Caminhos::Dat() + "tef";
    const int venda = trn;
    const pid_t filho = fork();
    if (filho == 0) {
        LiberaDM();
        CriaDM();
        if (Cria() != 0) _exit(2);
        ecf->SetDHA(kDHA);
        ecf->SetTrn(venda);
        static_cast<void>(ecf->CncCup(1, 0));
        _exit(4);  // not reached: killed by the parent first
    }
    bool pronto = false;
    for (int i = 0; i < 1000 && !pronto; ++i) {
        usleep(10000);
        if (confirmando) {
            // Once the journal holds the cancellation with the decision to confirm it.
            std::error_code ec;
            for (auto& e : std::filesystem::directory_iterator(estado, ec)) {
                const std::string txt = fiscal_teste::LeArquivo(e.path().string());
                if (e.path().extension() == ".001" && txt.find("000-000 = CNC") != std::string::npos &&
                    txt.find("991-000 = F") != std::string::npos)
                    pronto = true;
            }
        } else {
            // Once the sale is cancelled and the manager has taken the request.
            pronto = Sql("select PagDev from cdcup00c where PagDHA=? and PagTrn=?", {kDHA, venda})
                             ->FieldByName("PagDev")
                             .AsString() == "S" &&
                     !std::filesystem::exists(sim->Req() + "/IntPos.001");
        }
    }
    kill(filho, SIGKILL);
    int st = 0;
    waitpid(filho, &st, 0);
    ASSERT_TRUE(pronto) << "o filho não chegou ao ponto";
    ASSERT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL) << "filho terminou com " << st;
    // The manager restarted: whatever request of the dead terminal it sat on is dropped.
    sim->Para();
    sim->Controle({{"modo", "aprova"}});
    sim->Inicia();
    op->mensagens.clear();
    ASSERT_EQ(Cria(), 0);
    EXPECT_EQ(sim->Estado(t[0].nsu), "cancelada") << ::testing::PrintToString(Mensagens());
    EXPECT_EQ(Tefs()[0].sit, "C");
    EXPECT_TRUE(TemMensagem("CARTÃO CANCELADO NO TEF|R$ 15,00 NSU " + t[0].nsu))
        << ::testing::PrintToString(Mensagens());
    EXPECT_TRUE(ecf->Tef()->Pendentes().empty());
    EXPECT_TRUE(ecf->CartoesSemDesfecho().empty());
    // Settled once: the next start has nothing to do.
    ecf.reset();
    op->mensagens.clear();
    ASSERT_EQ(Cria(), 0);
    EXPECT_TRUE(op->mensagens.empty()) << ::testing::PrintToString(Mensagens());
    EXPECT_EQ(sim->Quantos("cancelada"), 1);
}

INSTANTIATE_TEST_SUITE_P(Pontos, TefMorteNoCancelamento, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? "Confirmando" : "SemResposta"; });

// The concluded sale's cancellation killed at random instants, one sale after another: after
// each restart the card is cancelled at the manager and flagged so exactly when the sale is
// cancelled, and still charged and confirmed when the kill came before the sale's records
// were; nothing is left pending in the journal or without an outcome.
TEST_F(TefVenda, CancelamentoMortoEmQualquerInstante) {
    Abre(venda_teste::kNFiscPos, 15);
    std::mt19937 sorteio(20261214);
    int canceladas = 0;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            ecf->SetTip("V");
            ASSERT_EQ(Vende(Item("7891000100103", "ARROZ 5KG", 1, R(15))), 0);
            trn = ecf->Trn();
            Tela();
        }
        PagaTef(0);
        ASSERT_EQ(p->Estado().resultado, TPagVndEstado::OK) << ::testing::PrintToString(Mensagens());
        const auto t = Tefs();
        ASSERT_EQ(t.size(), 1u);
        p.reset();
        porta.reset();
        ecf.reset();
        sim->Controle({{"atraso_ms", 60}});
        const long us = std::uniform_int_distribution<long>(0, 600000)(sorteio);
        const int venda = trn;
        const pid_t filho = fork();
        if (filho == 0) {
            LiberaDM();
            CriaDM();
            if (Cria() != 0) _exit(2);
            ecf->SetDHA(kDHA);
            ecf->SetTrn(venda);
            static_cast<void>(ecf->CncCup(1, 0));
            _exit(0);
        }
        usleep(useconds_t(us));
        kill(filho, SIGKILL);
        int st = 0;
        waitpid(filho, &st, 0);
        sim->Para();
        sim->Controle({{"modo", "aprova"}});
        sim->Inicia();
        op->mensagens.clear();
        ASSERT_EQ(Cria(), 0);
        ecf->SetDHA(kDHA);
        const bool cancelada = Sql("select PagDev from cdcup00c where PagDHA=? and PagTrn=?", {kDHA, venda})
                                   ->FieldByName("PagDev")
                                   .AsString() == "S";
        canceladas += cancelada;
        EXPECT_EQ(sim->Estado(t[0].nsu), cancelada ? "cancelada" : "confirmada") << us << " us";
        EXPECT_EQ(Tefs()[0].sit, cancelada ? "C" : "T") << us << " us";
        EXPECT_TRUE(ecf->Tef()->Pendentes().empty());
        EXPECT_TRUE(ecf->CartoesSemDesfecho().empty());
    }
    // The instants drawn reach past the sale's own cancellation.
    EXPECT_GT(canceladas, 0);
}

// ---- the route's handlers -------------------------------------------------------------

TEST_F(TefVenda, MensagensDoTef) {
    Abre(venda_teste::kNFiscPos, 10);
    // Yes/No answered "NÃO" is No; "S" is Yes. Lines cut at 43 characters.
    op->simNao = {false, true};
    EXPECT_FALSE(ecf->OnTEFExibeMsg(TEcf::TTefMsg::SimNao, std::string(43, 'A') + "BBB"));
    EXPECT_TRUE(ecf->OnTEFExibeMsg(TEcf::TTefMsg::SimNao, "Confirma ?"));
    EXPECT_EQ(op->OperadorScript::mensagens.front(), "Mensagem ADM TEF|" + std::string(43, 'A') + "|BBB");
    // OK messages: characters 1-20 and 21-40, accents counted as one character.
    ecf->OnTEFExibeMsg(TEcf::TTefMsg::OK, "TRANSAÇÃO APROVADA - RETIRE O CARTÃO");
    EXPECT_EQ(Mensagens().back(), "TRANSAÇÃO APROVADA -| RETIRE O CARTÃO");
    // A word is never split between the two lines.
    ecf->OnTEFExibeMsg(TEcf::TTefMsg::OK, "OPERACAO ADMINISTRATIVA CONCLUIDA");
    EXPECT_EQ(Mensagens().back(), "OPERACAO|ADMINISTRATIVA CONCLUIDA");
    ecf->OnTEFExibeMsg(TEcf::TTefMsg::OK, "CONSULTE A ADMINISTRADORA DO CARTAO");
    EXPECT_EQ(Mensagens().back(), "CONSULTE A|ADMINISTRADORA DO CARTAO");
}

TEST_F(TefVenda, InformacaoDaImpressoraFiscal) {
    Abre(venda_teste::kEcf, 10);
    EXPECT_EQ(ecf->onTEFInfoECF(TEcf::TTefInfo::EstadoImpressora), "V");
    EXPECT_EQ(ecf->onTEFInfoECF(TEcf::TTefInfo::TotalAPagar), "0");
    EXPECT_EQ(ecf->onTEFInfoECF(TEcf::TTefInfo::SubTotal), "10,00");
    ASSERT_EQ(ecf->CncCup(1, 0), 0);
    ASSERT_EQ(ecf->onTEFComandaECF(TEcf::TTefComandoEcf::AbreGerencial), 1);
    EXPECT_EQ(ecf->onTEFInfoECF(TEcf::TTefInfo::EstadoImpressora), "R");
    EXPECT_EQ(ecf->onTEFComandaECF(TEcf::TTefComandoEcf::FechaRelatorio), 1);
    EXPECT_EQ(ecf->onTEFInfoECF(TEcf::TTefInfo::EstadoImpressora), "L");
    // A command the printer refuses answers 0: no linked voucher without its coupon.
    EXPECT_EQ(ecf->onTEFComandaECFAbreVinculado("000999", "01", R(10)), 0);
}

TEST_F(TefVenda, MenuAdministrativo) {
    Abre(venda_teste::kNFiscPos, 10);
    EXPECT_EQ(ecf->TEFADM(), 0);
    EXPECT_NE(Recibo().find("ADMINISTRATIVO - REIMPRESSAO"), std::string::npos);
    EXPECT_EQ(sim->Quantos("pendente"), 0);
    sim->Para();
    EXPECT_EQ(ecf->TEFADM(), -1);
}

}  // namespace
