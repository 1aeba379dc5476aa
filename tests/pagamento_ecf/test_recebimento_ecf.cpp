// The receivables payment over the terminal's TEcf: the balance and its sign, the amount
// offered and refused, the rows and the header written by the fiscal core's receivables
// writer, the receipt, and what happens when the store refuses a write.
#include <gtest/gtest.h>

#include "accounts/pagrec/core/uPagRecCore.h"
#include "frontend/pagamento/ecf/uEcfPag.h"
#include "tests/pagamento/DialogosScript.h"
#include "tests/venda/VendaTeste.h"

namespace {

using venda_teste::kDHA;
using venda_teste::VendaTeste;

Currency R(double v) { return Currency::FromDouble(v); }

// The back office answering a fixed balance, or unreachable.
class RetaguardaFixa : public IDMRetaguarda {
  public:
    int resposta = 0;
    double saldo = 0;
    int PegaSaldoCliente(TDM&, int, double& s) override {
        s = saldo;
        return resposta;
    }
    int InitTerm(TDM&, int, int, std::string&) override { return -1; }
    int PegaHoraServ(TDM&, int, int) override { return -1; }
};

const std::string kConfig = venda_teste::kNFiscPos + "[RECIBOS]\nFONTE=NFISC\nRECEBIMENTO=1\n";

class Recebimento : public VendaTeste {
  protected:
    void SetUp() override {
        VendaTeste::SetUp();
        ret = std::make_shared<RetaguardaFixa>();
        DefineRetaguardaDM(ret);
        Prepara(kConfig);
        DM().Faz(
            "insert into cdcli000 (CliCod,CliNom,CliEnd,CliBai,CliCpf,CliLim,CliSal) values "
            "(1,'JOANA PEREIRA','RUA B 2','CENTRO','11144477735',800,0)");
        porta = std::make_unique<TEcfPag>(*ecf);
    }
    void TearDown() override {
        p.reset();
        porta.reset();
        DefineRetaguardaDM(nullptr);
        VendaTeste::TearDown();
    }
    // The screen opened on customer 1 with the back office answering balance B.
    TPagRecCore& Abre(double B) {
        ret->saldo = B;
        TCliEscolhido c;
        c.CodCli = 1;
        c.NomCli = "JOANA PEREIRA";
        c.EndCli = "RUA B 2";
        c.CpfCli = "11144477735";
        c.LimCli = R(800);
        dlg.clientes.push_back(c);
        p = std::make_unique<TPagRecCore>(*porta, dlg);
        EXPECT_TRUE(p->Abre());
        return *p;
    }
    TResultSetPtr Cabecalho() {
        return Sql(
            "select PagSld,PagSub,PagTot,PagTrf,PagCli,PagTip from cdcup00c where PagDHA=? and PagTip='R' "
            "order by PagTrn desc",
            {kDHA});
    }
    double CliSal() {
        return Sql("select CliSal from cdcli000 where CliCod=1")->FieldByName("CliSal").AsFloat();
    }
    std::vector<std::string> Mensagens() {
        std::vector<std::string> r;
        for (auto& [a, b] : op->mensagens) r.push_back(a + "|" + b);
        return r;
    }

    std::shared_ptr<RetaguardaFixa> ret;
    std::unique_ptr<TEcfPag> porta;
    std::unique_ptr<TPagRecCore> p;
    DialogosScript dlg;
};

// A customer who owes 183,70 pays 50,00 with 60,00 in cash: the debt goes down.
TEST_F(Recebimento, PagamentoAbateADividaENaoSoma) {
    TPagRecCore& r = Abre(-183.70);
    EXPECT_EQ(r.Estado().edtRecTotCup, R(183.70));
    EXPECT_EQ(r.Estado().memRecPag.front(), "Saldo de Contas a Receber :   R$  183,70");
    ASSERT_TRUE(r.ConfirmaValor(R(50)));
    r.Tecla(Tecla::F4);
    r.Enter(R(60));
    ASSERT_EQ(r.Estado().resultado, TPagRecEstado::OK);
    const int trn = ecf->Trn();
    auto l =
        Sql("select PagSeq,PagEsp,PagVal,PagUsd,PagTip,PagCli from cdpag000 where PagDHA=? and PagTrn=? "
            "order by PagSeq",
            {kDHA, trn});
    ASSERT_EQ(l->RecordCount(), 2);
    EXPECT_EQ(l->FieldByName("PagEsp").AsString(), "DIN");
    EXPECT_DOUBLE_EQ(l->FieldByName("PagVal").AsFloat(), 60);
    EXPECT_DOUBLE_EQ(l->FieldByName("PagUsd").AsFloat(), 50);
    EXPECT_EQ(l->FieldByName("PagTip").AsString(), "R");
    EXPECT_EQ(l->FieldByName("PagCli").AsInteger(), 1);
    l->Next();
    EXPECT_EQ(l->FieldByName("PagEsp").AsString(), "TRC");
    EXPECT_EQ(l->FieldByName("PagSeq").AsInteger(), 2);
    EXPECT_DOUBLE_EQ(l->FieldByName("PagVal").AsFloat(), 10);
    auto c = Cabecalho();
    EXPECT_DOUBLE_EQ(c->FieldByName("PagSld").AsFloat(), 133.70);
    EXPECT_DOUBLE_EQ(c->FieldByName("PagSub").AsFloat(), 50);
    EXPECT_DOUBLE_EQ(c->FieldByName("PagTot").AsFloat(), 50);
    EXPECT_EQ(c->FieldByName("PagTrf").AsString(), "N");
    EXPECT_EQ(c->FieldByName("PagCli").AsInteger(), 1);
    const std::string recibo = Recibo();
    EXPECT_NE(recibo.find("RECEBEMOS,O VALOR DE R$ 50,00"), std::string::npos) << recibo;
    EXPECT_NE(recibo.find("Saldo Total    : R$ 183,70"), std::string::npos) << recibo;
    EXPECT_NE(recibo.find("Saldo Residual : R$ 133,70"), std::string::npos) << recibo;
    // The customer's local balance follows, with the account's sign.
    EXPECT_DOUBLE_EQ(CliSal(), -133.70);
}

// With the back office out of reach the local balance is used: the one the last payment left.
TEST_F(Recebimento, SemRetaguardaOfereceOSaldoLocalDeixadoPeloUltimoPagamento) {
    TPagRecCore& r = Abre(-183.70);
    ASSERT_TRUE(r.ConfirmaValor(R(50)));
    r.Tecla(Tecla::F4);
    r.Enter(Currency());
    ASSERT_EQ(r.Estado().resultado, TPagRecEstado::OK);
    ret->resposta = -1;
    TPagRecCore& r2 = Abre(0);
    EXPECT_EQ(r2.Estado().edtRecTotCup, R(133.70));
    EXPECT_FALSE(r2.Estado().aviso.empty());
}

// The back office does not know yet what this terminal has not sent: a partial payment and
// an account sale made here are in the balance the next time the customer is served.
TEST_F(Recebimento, SaldoIncluiOsMovimentosDesteTerminalAindaNaoEnviados) {
    TPagRecCore& r = Abre(-183.70);
    ASSERT_TRUE(r.ConfirmaValor(R(50)));
    r.Tecla(Tecla::F4);
    r.Enter(R(60));
    ASSERT_EQ(r.Estado().resultado, TPagRecEstado::OK);
    // The back office still answers the balance before the payment.
    TPagRecCore& r2 = Abre(-183.70);
    EXPECT_EQ(r2.Estado().edtRecTotCup, R(133.70));
    EXPECT_EQ(r2.Estado().memRecPag.front(), "Saldo de Contas a Receber :   R$  133,70");
    // An account sale of 20,00 at this till.
    p.reset();
    ecf->LimparCupomVenda();
    ecf->SetTip("V");
    ASSERT_EQ(Vende(Item("7891000100103", "ARROZ 5KG", 1, R(20))), 0);
    porta->SetConsumidor(1, "JOANA PEREIRA", "RUA B 2", "11144477735", R(800));
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("COR", R(20)), 0);
    ASSERT_EQ(Encerra(), 0);
    TPagRecCore& r3 = Abre(-183.70);
    EXPECT_EQ(r3.Estado().edtRecTotCup, R(153.70));
    // Once the transfer program has taken them, the back office's answer is the balance.
    DM().Faz("update cdpag000 set PagTrf='S'");
    DM().Faz("update cdcup00c set PagTrf='S'");
    TPagRecCore& r4 = Abre(-153.70);
    EXPECT_EQ(r4.Estado().edtRecTotCup, R(153.70));
}

// With the back office out of reach the local balance counts the account sales made here as
// it counts the payments: a sale of 20,00 on the account is owed at once, and its
// cancellation gives it back.
TEST_F(Recebimento, SemRetaguardaOSaldoLocalContaAVendaNaConta) {
    ret->resposta = -1;
    DM().Faz("update cdcli000 set CliSal=-30 where CliCod=1");
    ecf->SetTip("V");
    ASSERT_EQ(Vende(Item("7891000100103", "ARROZ 5KG", 1, R(20))), 0);
    porta->SetConsumidor(1, "JOANA PEREIRA", "RUA B 2", "11144477735", R(800));
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(Paga("COR", R(20)), 0);
    const int trn = ecf->Trn();
    ASSERT_EQ(Encerra(), 0);
    EXPECT_DOUBLE_EQ(CliSal(), -50);
    TPagRecCore& r = Abre(0);
    EXPECT_EQ(r.Estado().edtRecTotCup, R(50));
    EXPECT_FALSE(r.Estado().aviso.empty());
    p.reset();
    // Closing the same sale again (a retry) does not count it twice.
    ecf->SetTrn(trn);
    ASSERT_EQ(ecf->FechaCupom(2), TResFechamento::Fechado);
    EXPECT_DOUBLE_EQ(CliSal(), -50);
    ASSERT_EQ(ecf->CncCup(1, 0), 0);
    EXPECT_DOUBLE_EQ(CliSal(), -30);
    ASSERT_EQ(ecf->CncCup(1, 0), 0);
    EXPECT_DOUBLE_EQ(CliSal(), -30);
}

// Nothing or less is never taken as a payment, whatever the balance.
struct CasoValor {
    const char* nome;
    double saldo, valor;
};
class ValorRecusado : public Recebimento, public ::testing::WithParamInterface<CasoValor> {};
TEST_P(ValorRecusado, NaoAbreORecebimento) {
    TPagRecCore& r = Abre(GetParam().saldo);
    const int trnAntes = ecf->Trn();
    EXPECT_FALSE(r.ConfirmaValor(R(GetParam().valor)));
    EXPECT_FALSE(r.Estado().teclasLigadas);
    EXPECT_EQ(ecf->Trn(), trnAntes) << "no receivable opened";
    EXPECT_EQ(Mensagens().back(), "Valor de Pagamento Inválido|Informe um valor maior que zero");
    EXPECT_EQ(Sql("select count(*) as n from cdpag000")->FieldByName("n").AsInteger(), 0);
    EXPECT_GE(r.Estado().edtRecTotCup, Currency());
}
INSTANTIATE_TEST_SUITE_P(Casos, ValorRecusado,
                         ::testing::Values(CasoValor{"Zero", -122.35, 0},
                                           CasoValor{"Negativo", -122.35, -122.35},
                                           CasoValor{"ZeroSemDivida", 0, 0}),
                         [](const auto& i) { return std::string(i.param.nome); });

// A customer in credit owes nothing: nothing is offered, and a payment adds to the credit.
TEST_F(Recebimento, ClienteComCreditoNadaDeveEOPagamentoVaiACredito) {
    TPagRecCore& r = Abre(50);
    EXPECT_EQ(r.Estado().edtRecTotCup, Currency());
    EXPECT_EQ(r.Estado().memRecPag.front(), "Saldo de Contas a Receber :   R$  0,00");
    op->simNao.push_back(true);
    ASSERT_TRUE(r.ConfirmaValor(R(30)));
    r.Tecla(Tecla::F4);
    r.Enter(Currency());
    ASSERT_EQ(r.Estado().resultado, TPagRecEstado::OK);
    EXPECT_NE(Recibo().find("Saldo a Credito: R$ 80,00"), std::string::npos) << Recibo();
    EXPECT_DOUBLE_EQ(Cabecalho()->FieldByName("PagSld").AsFloat(), 80);
    EXPECT_DOUBLE_EQ(CliSal(), 80);
}

// A tender the store refuses is not taken: nothing counted, the operator told.
TEST_F(Recebimento, TenderNaoGravadoNaoContaComoPago) {
    TPagRecCore& r = Abre(-100);
    ASSERT_TRUE(r.ConfirmaValor(R(100)));
    DM().Faz("create trigger recusa before insert on cdpag000 begin select raise(abort, 'disco cheio'); end");
    r.Tecla(Tecla::F4);
    r.Enter(R(40));
    EXPECT_EQ(ecf->TotPag(), Currency());
    EXPECT_TRUE(r.Estado().labRecEsp.empty());
    EXPECT_EQ(r.Estado().resultado, TPagRecEstado::Nenhum);
    EXPECT_EQ(Mensagens().back(), "RECEBIMENTO NÃO GRAVADO|Verifique o banco de dados");
    DM().Faz("drop trigger recusa");
    r.Tecla(Tecla::F4);
    r.Enter(R(100));
    EXPECT_EQ(r.Estado().resultado, TPagRecEstado::OK);
}

// A conclusion the store refuses keeps nothing of it and prints no receipt.
TEST_F(Recebimento, ConclusaoNaoGravadaNaoImprimeRecibo) {
    TPagRecCore& r = Abre(-100);
    ASSERT_TRUE(r.ConfirmaValor(R(100)));
    DM().Faz(
        "create trigger recusa before update of PagSld on cdcup00c begin select raise(abort, 'disco cheio'); "
        "end");
    r.Tecla(Tecla::F4);
    r.Enter(R(120));
    EXPECT_NE(r.Estado().resultado, TPagRecEstado::OK);
    EXPECT_EQ(Recibo().find("RECIBO"), std::string::npos);
    EXPECT_EQ(Sql("select count(*) as n from cdpag000 where PagEsp='TRC'")->FieldByName("n").AsInteger(), 0);
    EXPECT_DOUBLE_EQ(CliSal(), 0);
    EXPECT_EQ(Mensagens().back(), "RECEBIMENTO NÃO GRAVADO|Verifique o banco de dados");
}

}  // namespace
