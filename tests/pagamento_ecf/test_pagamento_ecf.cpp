// TPagVndCore over the terminal's TEcf: a sale rung up, paid by the payment rules, its
// rows stored by the fiscal core, closed and concluded. The receipt goes to a file (the
// non-fiscal printer) or to the virtual fiscal printer.
#include <gtest/gtest.h>

#include "common/DateTime.h"
#include "frontend/pagamento/core/uPagVndCore.h"
#include "frontend/pagamento/ecf/uEcfPag.h"
#include "tests/pagamento/DialogosScript.h"
#include "tests/venda/VendaTeste.h"

namespace {

using venda_teste::kDHA;
using venda_teste::VendaTeste;

// Builds a Currency from a double so expected amounts such as 42.30 can be written as plain
// literals.
Currency R(double v) { return Currency::FromDouble(v); }

// One stored row of cdpag000, every column the payment rows fill.
struct Linha {
    int seq;
    std::string esp;
    // val is the amount tendered, usd the part of it used against the sale, tot the sale total.
    // For example, 50.00 tendered on a 42.30 sale stores val 50.00, usd 42.30 and tot 42.30.
    double val, usd, tot;
    std::string tip;
    int cup, pdv;
    std::string ope;
    int cli;
    std::string cpf, nom;
    int bco;
    std::string doc, dtv;
};

// Each test calls Abre first. After that, trn, porta and p are valid, and p works on the sale that
// Abre rang up.
class PagamentoEcf : public VendaTeste {
  protected:
    // A sale of one line of `total`, rung up and ready for the payment screen.
    void Abre(const std::string& config, double total) {
        // ASSERT_EQ inside this void helper returns only from Abre, not from the test. A failed
        // sale therefore leaves p null, and the test body would go on and call it.
        Prepara(config);
        ASSERT_EQ(Vende(Item("7891000100103", "ARROZ 5KG", 1, R(total))), 0);
        // The transaction is captured right after the sale is rung up, before any tender. Linhas
        // and the header queries filter on it.
        trn = ecf->Trn();
        porta = std::make_unique<TEcfPag>(*ecf);
        p = std::make_unique<TPagVndCore>(*porta, dlg, DM());
        // The callback is set before Ativa, so any clearing of the main screen while the screen
        // runs is recorded. Tests read limpou to tell a concluded sale from one left pending.
        p->LimpaTelaPrincipal = [this] { limpou = true; };
        p->Ativa();
    }
    // Rows come back in insertion order (rowid), not by PagSeq. This is why the discount row, with
    // seq 0, is l[0] in DescontoDepoisDinheiro.
    std::vector<Linha> Linhas() {
        std::vector<Linha> r;
        auto rs =
            Sql("select PagSeq,PagEsp,PagVal,PagUsd,PagTot,PagTip,PagCup,PagPdv,PagOpe,PagCli,PagCpf,PagNom,"
                "PagBco,PagDoc,PagDtv from cdpag000 where PagDHA=? and PagTrn=? order by rowid",
                {kDHA, trn});
        for (rs->First(); !rs->Eof(); rs->Next())
            r.push_back({int(rs->FieldByName("PagSeq").AsInteger()), rs->FieldByName("PagEsp").AsString(),
                         rs->FieldByName("PagVal").AsFloat(), rs->FieldByName("PagUsd").AsFloat(),
                         rs->FieldByName("PagTot").AsFloat(), rs->FieldByName("PagTip").AsString(),
                         int(rs->FieldByName("PagCup").AsInteger()),
                         int(rs->FieldByName("PagPdv").AsInteger()), rs->FieldByName("PagOpe").AsString(),
                         int(rs->FieldByName("PagCli").AsInteger()), rs->FieldByName("PagCpf").AsString(),
                         rs->FieldByName("PagNom").AsString(), int(rs->FieldByName("PagBco").AsInteger()),
                         rs->FieldByName("PagDoc").AsString(), rs->FieldByName("PagDtv").AsString()});
        return r;
    }
    // Joins each message's two parts with "|" so one string comparison checks both the title and
    // the detail, e.g. "PAGAMENTO NÃO GRAVADO|Verifique o banco de dados".
    std::vector<std::string> Mensagens() {
        std::vector<std::string> r;
        for (auto& [a, b] : op->mensagens) r.push_back(a + "|" + b);
        return r;
    }

    int trn = 0;
    DialogosScript dlg;
    std::unique_ptr<TEcfPag> porta;
    // Members are destroyed in reverse order. p therefore goes before porta and dlg, which the
    // core was built on.
    std::unique_ptr<TPagVndCore> p;
    bool limpou = false;
};

// ---- one tender, with or without change, on either receipt ---------------------------

struct CasoUm {
    const char* nome;
    const std::string* config;
    double total, valor;  // valor 0: the amount due
    // val and usd are the expected first-row values, and troco the expected change. For example,
    // 50.00 on 42.30 gives troco 7.70, and 0 means no change row.
    double val, usd, troco;
};

class UmPagamento : public PagamentoEcf, public ::testing::WithParamInterface<CasoUm> {};

TEST_P(UmPagamento, GravaPagoEUsadoETroco) {
    const CasoUm& c = GetParam();
    Abre(*c.config, c.total);
    const int cupom = ecf->Cupom();
    // F4 selects cash, as the DIN row below shows. Entering zero pays exactly what remains.
    p->Tecla(Tecla::F4);
    p->Enter(R(c.valor));
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::OK);
    EXPECT_EQ(p->Estado().labLabRst, "TROCO");
    EXPECT_TRUE(limpou);
    EXPECT_EQ(ecf->Estado(), "Livre");
    auto l = Linhas();
    // The row count depends on change: one DIN row when the tender is exact, plus a TRC row at
    // sequence 2 when there is change.
    ASSERT_EQ(l.size(), c.troco > 0 ? 2u : 1u);
    EXPECT_EQ(l[0].seq, 1);
    EXPECT_EQ(l[0].esp, "DIN");
    EXPECT_DOUBLE_EQ(l[0].val, c.val);
    EXPECT_DOUBLE_EQ(l[0].usd, c.usd);
    EXPECT_DOUBLE_EQ(l[0].tot, c.total);
    EXPECT_EQ(l[0].tip, "V");
    EXPECT_EQ(l[0].cup, cupom);
    EXPECT_EQ(l[0].pdv, ecf->ecf());
    EXPECT_EQ(l[0].ope, "001");
    if (c.troco > 0) {
        EXPECT_EQ(l[1].seq, 2);
        EXPECT_EQ(l[1].esp, "TRC");
        EXPECT_DOUBLE_EQ(l[1].val, c.troco);
        EXPECT_DOUBLE_EQ(l[1].usd, 0);
        EXPECT_DOUBLE_EQ(l[1].tot, c.total);
        EXPECT_EQ(l[1].cup, cupom);
        EXPECT_EQ(p->Estado().memPag.back(), " LANÇANDO TROCO   :  " + MascPag(R(c.troco)));
    }
    // The remaining label ends up showing the change. It uses the same mask as the change entry in
    // memPag.
    EXPECT_EQ(p->Estado().labPagRst, MascPag(R(c.troco)));
}
// The parameter's nome becomes the test name. The four cases cross exact versus over-payment with
// the non-fiscal and the fiscal receipt.
INSTANTIATE_TEST_SUITE_P(
    Casos, UmPagamento,
    ::testing::Values(CasoUm{"ZeroPagaOQueFalta", &venda_teste::kNFiscPos, 42.30, 0, 42.30, 42.30, 0},
                      CasoUm{"CinquentaEm4230", &venda_teste::kNFiscPos, 42.30, 50.00, 50.00, 42.30, 7.70},
                      CasoUm{"ZeroPagaOQueFaltaFiscal", &venda_teste::kEcf, 42.30, 0, 42.30, 42.30, 0},
                      CasoUm{"CinquentaEm4230Fiscal", &venda_teste::kEcf, 42.30, 50.00, 50.00, 42.30, 7.70}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---- the highest tender ----------------------------------------------------------------

struct CasoLimite {
    const char* nome;
    double valor;
    bool aceito;
};

class LimitePagamento : public PagamentoEcf, public ::testing::WithParamInterface<CasoLimite> {};

TEST_P(LimitePagamento, AcimaDeDezMilRecusado) {
    // The sale total of 20000.00 is above both tenders, so neither case produces change. Only the
    // limit decides the outcome.
    Abre(venda_teste::kNFiscPos, 20000.00);
    p->Tecla(Tecla::F4);
    p->Enter(R(GetParam().valor));
    auto l = Linhas();
    if (GetParam().aceito) {
        ASSERT_EQ(l.size(), 1u);
        EXPECT_DOUBLE_EQ(l[0].val, GetParam().valor);
        EXPECT_EQ(ecf->TotPag(), R(GetParam().valor));
        EXPECT_TRUE(Mensagens().empty());
    } else {
        EXPECT_TRUE(l.empty());
        EXPECT_TRUE(ecf->TotPag().IsZero());
        EXPECT_EQ(Mensagens(), std::vector<std::string>{
                                   "Valor de pagamento muito alto,|ignorado por motivo se segurança"});
        // Unlike a tender the printer refuses, the tender kind stays selected here. The operator
        // can type a smaller value without pressing F4 again.
        EXPECT_EQ(p->Estado().labPagEsp, "DIN");  // the entry stays for another value
    }
}
INSTANTIATE_TEST_SUITE_P(Valores, LimitePagamento,
                         ::testing::Values(CasoLimite{"DezMil", 10000.00, true},
                                           CasoLimite{"DezMilEUmCentavo", 10000.01, false}),
                         [](const auto& i) { return std::string(i.param.nome); });

// ---- two tenders: sequences, and what each kind keeps -----------------------------------

TEST_F(PagamentoEcf, DoisPagamentosSequenciasUmEDois) {
    Abre(venda_teste::kNFiscPos, 42.30);
    // The cheque's answers are queued before F5, so the cheque dialog finds them. The bank " 341"
    // is stored as the integer 341, and the due date as eight digits, year first.
    dlg.cheques.push_back(TChq{"11144477735", " 341", "000123", EncodeDate(2026, 4, 1)});
    p->Tecla(Tecla::F4);
    p->Enter(R(20));
    EXPECT_EQ(p->Estado().labPagPag, "20,00");
    // 42.30 minus the 20.00 cash leaves 22.30, which the cheque then pays through the zero entry.
    EXPECT_EQ(p->Estado().labPagRst, "22,30");
    p->Tecla(Tecla::F5);
    p->Enter(Currency());
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::OK);
    auto l = Linhas();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].seq, 1);
    EXPECT_EQ(l[0].esp, "DIN");
    // A cash row keeps no bank and no due date.
    EXPECT_EQ(l[0].bco, 0);
    EXPECT_EQ(l[0].dtv, "");
    EXPECT_EQ(l[1].seq, 2);
    EXPECT_EQ(l[1].esp, "CHQ");
    EXPECT_DOUBLE_EQ(l[1].val, 22.30);
    EXPECT_DOUBLE_EQ(l[1].usd, 22.30);
    EXPECT_EQ(l[1].bco, 341);
    EXPECT_EQ(l[1].doc, "000123");
    EXPECT_EQ(l[1].dtv, "20260401");
    EXPECT_EQ(p->Estado().memPag,
              (std::vector<std::string>{" PAGTO  DIN  :  20,00", " PAGTO  CHQ  :  22,30"}));
}

// With no card types in cdcrt000, the card row has bank 0 and an empty document. UsouCrt is still
// set.
TEST_F(PagamentoEcf, CartaoSemTiposGravaBancoZero) {
    Abre(venda_teste::kNFiscPos, 42.30);
    p->Tecla(Tecla::F6);
    p->Enter(Currency());
    auto l = Linhas();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].esp, "CRT");
    EXPECT_EQ(l[0].bco, 0);
    EXPECT_EQ(l[0].doc, "");
    EXPECT_TRUE(p->UsouCrt);
}

TEST_F(PagamentoEcf, CartaoComTiposLevaBandeiraEParcelas) {
    Abre(venda_teste::kNFiscPos, 42.30);
    ASSERT_TRUE(
        DM().Faz("insert into cdcrt000 (CrtCod,CrtDsc,CrtAdmCod,CrtAdmDsc,CrtD_C,CrtMax,CrtTef) values "
                 "(5,'VISA',1,'REDE','C',3,'')"));
    TCrt c;
    c.Cod = 5;
    c.Prc = 3;
    c.Aut = "ABC1234567";
    dlg.cartoes.push_back(c);
    p->Tecla(Tecla::F6);
    p->Enter(Currency());
    auto l = Linhas();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].bco, 5);
    // The expected document is the installment count as two digits (03) followed by the first six
    // characters of the authorization (ABC123).
    EXPECT_EQ(l[0].doc, "03ABC123");
    EXPECT_EQ(l[0].dtv, "");
}

TEST_F(PagamentoEcf, ContaCorrenteLevaOConsumidor) {
    Abre(venda_teste::kNFiscPos, 42.30);
    TCliEscolhido c;
    c.CodCli = 42;
    c.NomCli = "MARIA";
    c.CpfCli = "11144477735";
    dlg.clientes.push_back(c);
    // The confirmation "S" is queued with the customer. F9 alone writes the COR row, without any
    // Enter.
    dlg.confirmacoes.push_back("S");
    p->Tecla(Tecla::F9);
    EXPECT_TRUE(p->UsouCor);
    auto l = Linhas();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].esp, "COR");
    EXPECT_EQ(l[0].cli, 42);
    EXPECT_EQ(l[0].nom, "MARIA");
    EXPECT_EQ(l[0].cpf, "11144477735");
}

// ---- discount, then cash ----------------------------------------------------------------

TEST_F(PagamentoEcf, DescontoDepoisDinheiro) {
    Abre(venda_teste::kNFiscPos, 42.30);
    // The level is raised before F2, as in every discount test in this file.
    ecf->SetIdNiv(3);
    op->descontos.push_back(R(2.30));
    p->Tecla(Tecla::F2);
    EXPECT_EQ(p->Estado().labPagTot, "42,30");
    EXPECT_EQ(p->Estado().labPagPag, "2,30");
    // 42.30 total, with the 2.30 discount counted as paid, leaves 40.00.
    EXPECT_EQ(p->Estado().labPagRst, "40,00");
    EXPECT_EQ(p->Estado().memPag, std::vector<std::string>{" DESCONTO    :  2,30"});
    p->Tecla(Tecla::Escape);  // something is paid: Escape no longer leaves
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::Nenhum);
    p->Tecla(Tecla::F4);
    p->Enter(Currency());
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::OK);
    auto l = Linhas();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].esp, "DSC");
    // The discount row takes sequence 0, so the tenders still start at 1.
    EXPECT_EQ(l[0].seq, 0);
    EXPECT_DOUBLE_EQ(l[0].val, 2.30);
    EXPECT_DOUBLE_EQ(l[0].tot, 42.30);
    EXPECT_EQ(l[1].esp, "DIN");
    EXPECT_EQ(l[1].seq, 1);
    EXPECT_DOUBLE_EQ(l[1].val, 40.00);
    EXPECT_DOUBLE_EQ(l[1].usd, 40.00);
    EXPECT_DOUBLE_EQ(l[1].tot, 42.30);
    // The header keeps the discount apart: PagDes 2.30 and PagTot 40.00, which is 42.30 minus the
    // discount. Each row's tot still carries 42.30.
    auto cab = Sql("select PagDes,PagTot from cdcup00c where PagDHA=? and PagTrn=?", {kDHA, trn});
    EXPECT_DOUBLE_EQ(cab->FieldByName("PagDes").AsFloat(), 2.30);
    EXPECT_DOUBLE_EQ(cab->FieldByName("PagTot").AsFloat(), 40.00);
}

// A zero discount writes no row and adds no line to the screen.
TEST_F(PagamentoEcf, DescontoZeroNadaGrava) {
    Abre(venda_teste::kNFiscPos, 42.30);
    ecf->SetIdNiv(3);
    op->descontos.push_back(Currency());
    p->Tecla(Tecla::F2);
    EXPECT_TRUE(Linhas().empty());
    EXPECT_TRUE(p->Estado().memPag.empty());
}

// ---- a tender the fiscal printer does not know ------------------------------------------

TEST_F(PagamentoEcf, RecusadoPelaImpressoraNaoGrava) {
    Abre(venda_teste::kEcf, 42.30);
    // Points the ticket tender (F8) at a name the printer is not programmed with. This makes the
    // device refuse the tender.
    DM().Faz("update cdsis000 set SisPagTkt='VALE INEXISTENTE'");
    p->Tecla(Tecla::F8);
    p->Enter(R(10));
    EXPECT_TRUE(Linhas().empty());
    EXPECT_TRUE(ecf->TotPag().IsZero());
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"TKT : Pagamento Inválido - Não Programado na ECF|"});
    // After the refusal the tender kind is cleared. The following cash tender still gets sequence
    // 1, so the refused tender used up no sequence.
    EXPECT_EQ(p->Estado().labPagEsp, "");
    // the operator chooses another tender; it takes sequence 1
    p->Tecla(Tecla::F4);
    p->Enter(Currency());
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::OK);
    auto l = Linhas();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].seq, 1);
    EXPECT_EQ(l[0].esp, "DIN");
}

// ---- rows that cannot be stored ----------------------------------------------------------

struct CasoFalha {
    const char* nome;
    const std::string* config;
};

class FalhaAoGravar : public PagamentoEcf, public ::testing::WithParamInterface<CasoFalha> {
  protected:
    // The trigger aborts every insert into cdpag000. It is created after Abre, so only writes made
    // by the payment screen meet it. Libera must drop it before the retry.
    void Bloqueia() {
        ASSERT_TRUE(
            DM().Faz("create trigger tst_sem_pag before insert on cdpag000 begin "
                     "select raise(abort,'disco cheio'); end"));
    }
    void Libera() { ASSERT_TRUE(DM().Faz("drop trigger tst_sem_pag")); }
};

TEST_P(FalhaAoGravar, PagamentoNaoGravadoNaoEPago) {
    Abre(*GetParam().config, 42.30);
    Bloqueia();
    p->Tecla(Tecla::F4);
    p->Enter(R(50));
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"PAGAMENTO NÃO GRAVADO|Verifique o banco de dados"});
    EXPECT_TRUE(Linhas().empty());
    EXPECT_TRUE(ecf->TotPag().IsZero());  // never handed to the device
    // The sale is still owed and the printer is not free. The failed write left the sale open
    // rather than half paid.
    EXPECT_EQ(ecf->JaPago(2), TResJaPago::Falta);
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::Nenhum);
    EXPECT_TRUE(p->Estado().memPag.empty());
    EXPECT_EQ(p->Estado().labPagEsp, "");
    EXPECT_NE(ecf->Estado(), "Livre");
    // stored again, the same tender pays the sale
    Libera();
    p->Tecla(Tecla::F4);
    // The same 50.00 now pays: 42.30 used and a 7.70 change row, with sequence 1 not consumed by
    // the failed try.
    p->Enter(R(50));
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::OK);
    auto l = Linhas();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].seq, 1);
    EXPECT_DOUBLE_EQ(l[0].usd, 42.30);
    EXPECT_DOUBLE_EQ(l[1].val, 7.70);
}

TEST_P(FalhaAoGravar, DescontoNaoGravadoNaoDesconta) {
    Abre(*GetParam().config, 42.30);
    ecf->SetIdNiv(3);
    op->descontos.push_back(R(2.30));
    Bloqueia();
    p->Tecla(Tecla::F2);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"PAGAMENTO NÃO GRAVADO|Verifique o banco de dados"});
    // Neither the device's discount nor its paid total moved, so the discount is taken as all or
    // nothing.
    EXPECT_TRUE(ecf->Desconto().IsZero());
    EXPECT_TRUE(ecf->TotPag().IsZero());
    EXPECT_TRUE(p->Estado().memPag.empty());
    Libera();
}

INSTANTIATE_TEST_SUITE_P(Receptores, FalhaAoGravar,
                         ::testing::Values(CasoFalha{"NaoFiscal", &venda_teste::kNFiscPos},
                                           CasoFalha{"Fiscal", &venda_teste::kEcf}),
                         [](const auto& i) { return std::string(i.param.nome); });

// ---- the closing or the concluding refused -------------------------------------------------
// A paid sale whose closing (the header's totals) or concluding (the box's open sale freed)
// the store refuses is not shown as done: the screen stays open on it, the operator is told,
// the main screen is not cleared, and Enter tries again once the store takes it.

struct CasoEncerra {
    const char* nome;
    const std::string* config;
    const char* gatilho;       // what makes the store refuse
    const char* mensagemCore;  // what the fiscal core told
};

class EncerramentoRecusado : public PagamentoEcf, public ::testing::WithParamInterface<CasoEncerra> {
  protected:
    // Counts the open-sale rows for this transaction. The result is 1 while the sale is unfinished
    // and 0 once it is concluded.
    int CaixaAberto() {
        auto rs = Sql("select count(*) as n from cdcup000 where CupTrn=?", {trn});
        return int(rs->FieldByName("n").AsInteger());
    }
    // Reads the header's PagTot, which the closing step writes.
    double TotalGravado() {
        return Sql("select PagTot from cdcup00c where PagDHA=? and PagTrn=?", {kDHA, trn})
            ->FieldByName("PagTot")
            .AsFloat();
    }
};

TEST_P(EncerramentoRecusado, TelaFicaAbertaEVendaNaoConcluida) {
    const CasoEncerra& c = GetParam();
    Abre(*c.config, 42.30);
    ASSERT_EQ(CaixaAberto(), 1);
    // The trigger text comes from the case. "before update of PagTot on cdcup00c" refuses the
    // closing, and "before delete on cdcup000" refuses the concluding.
    ASSERT_TRUE(DM().Faz(std::string("create trigger tst_recusa ") + c.gatilho +
                         " begin select raise(abort,'disco cheio'); end"));
    p->Tecla(Tecla::F4);
    p->Enter(R(50));

    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::Nenhum);
    EXPECT_TRUE(p->Estado().fechamentoPendente);
    EXPECT_FALSE(limpou);
    // Two messages are expected in order: first the core's report of the refused write, then the
    // screen's prompt to retry with Enter.
    EXPECT_EQ(Mensagens(),
              (std::vector<std::string>{std::string(c.mensagemCore) + "|Verifique o banco de dados",
                                        "VENDA NÃO CONCLUÍDA|Tecle ENTER para tentar de novo"}));
    EXPECT_EQ(CaixaAberto(), 1);         // the box still holds the sale
    // The device still holds the sale total of 42.30, so a retry closes the same sale instead of
    // starting over.
    EXPECT_EQ(ecf->TotCup(), R(42.30));  // its state is kept for the next try
    EXPECT_EQ(p->Estado().memPag.back(), " VENDA NÃO CONCLUÍDA - ENTER TENTA DE NOVO");
    // Nothing but Enter is taken: no way out, no other tender.
    p->Tecla(Tecla::Escape);
    // While the closing is pending, Escape and F4 do nothing. The result stays Nenhum and no
    // tender kind is selected.
    p->Tecla(Tecla::F4);
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::Nenhum);
    EXPECT_EQ(p->Estado().labPagEsp, "");
    // Refused again: still open, told again.
    op->mensagens.clear();
    p->Tecla(Tecla::Enter);
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::Nenhum);
    EXPECT_EQ(Mensagens().back(), "VENDA NÃO CONCLUÍDA|Tecle ENTER para tentar de novo");

    ASSERT_TRUE(DM().Faz("drop trigger tst_recusa"));
    op->mensagens.clear();
    // With the trigger gone, Enter finishes. The result is OK, the main screen is cleared, no
    // message is shown, the open-sale row is removed and the header total is 42.30.
    p->Tecla(Tecla::Enter);
    EXPECT_EQ(p->Estado().resultado, TPagVndEstado::OK);
    EXPECT_FALSE(p->Estado().fechamentoPendente);
    EXPECT_TRUE(limpou);
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_EQ(CaixaAberto(), 0);
    EXPECT_DOUBLE_EQ(TotalGravado(), 42.30);
    // The device records this sale as its last transaction and goes back to Livre.
    EXPECT_EQ(ecf->UltTrn(), trn);
    EXPECT_EQ(ecf->Estado(), "Livre");
    // The change row was written once, whatever the retries.
    auto l = Linhas();
    // Retries re-run only the closing and concluding. The rows remain DIN plus a single 7.70 TRC.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1].esp, "TRC");
    EXPECT_DOUBLE_EQ(l[1].val, 7.70);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EncerramentoRecusado,
    ::testing::Values(CasoEncerra{"FechamentoNaoFiscal", &venda_teste::kNFiscPos,
                                  "before update of PagTot on cdcup00c", "FECHAMENTO DA VENDA NÃO GRAVADO"},
                      CasoEncerra{"FechamentoFiscal", &venda_teste::kEcf,
                                  "before update of PagTot on cdcup00c", "FECHAMENTO DA VENDA NÃO GRAVADO"},
                      CasoEncerra{"ConclusaoNaoFiscal", &venda_teste::kNFiscPos, "before delete on cdcup000",
                                  "CONCLUSÃO DA VENDA NÃO GRAVADO"},
                      CasoEncerra{"ConclusaoFiscal", &venda_teste::kEcf, "before delete on cdcup000",
                                  "CONCLUSÃO DA VENDA NÃO GRAVADO"}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
