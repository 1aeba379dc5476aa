// The receivables payment's rules on a real installation: balance, amount, tenders,
// rows, header updates and the receipt.
#include <gtest/gtest.h>

#include "accounts/pagrec/core/uPagRecCore.h"
#include "common/FormatFloat.h"
#include "store/uDM.h"
#include "tests/pagamento/DialogosScript.h"
#include "tests/pagamento/EcfPagTeste.h"

namespace {

Currency R(double v) { return Currency::FromDouble(v); }

// The back office answering a fixed balance (or unreachable with -1).
class RetaguardaTeste : public IDMRetaguarda {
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

class PagRec : public ::testing::Test {
  protected:
    void SetUp() override {
        inst = std::make_unique<InstalacaoTeste>(true);
        CriaDM();
        ret = std::make_shared<RetaguardaTeste>();
        DefineRetaguardaDM(ret);
        DM().Faz(
            "insert into cdcli000 (CliCod,CliNom,CliEnd,CliBai,CliCpf,CliLim,CliSal) values "
            "(42,'MARIA DA SILVA','RUA A 1','CENTRO','11144477735',500,-40)");
        TCliEscolhido c;
        c.CodCli = 42;
        c.NomCli = "MARIA DA SILVA";
        c.EndCli = "RUA A 1";
        c.CpfCli = "11144477735";
        c.LimCli = R(500);
        dlg.clientes.push_back(c);
        ecf.FTip = "V";
    }
    void TearDown() override {
        DefineRetaguardaDM(nullptr);
        LiberaDM();
        inst.reset();
    }
    OperadorScript& op() { return *inst->operador; }
    std::vector<LinhaPagLida> linhas() { return LinhasPag(ecf.FDHA, ecf.FTrn); }
    double Sld() {
        DM().FazConsult("select PagSld from cdcup00c where PagDHA=? and PagTrn=?", {ecf.FDHA, ecf.FTrn});
        return DM().qrConsult.FieldByName("PagSld").AsFloat();
    }
    // Opens with balance B and confirms the amount T.
    TPagRecCore& Abre(double B, double T, bool credito = false) {
        ret->saldo = B;
        p = std::make_unique<TPagRecCore>(ecf, dlg);
        EXPECT_TRUE(p->Abre());
        if (credito) op().simNao.push_back(true);
        EXPECT_TRUE(p->ConfirmaValor(R(T)));
        return *p;
    }

    std::unique_ptr<InstalacaoTeste> inst;
    std::shared_ptr<RetaguardaTeste> ret;
    EcfPagTeste ecf;
    DialogosScript dlg;
    std::unique_ptr<TPagRecCore> p;
};

TEST_F(PagRec, MostraClienteESaldoDaRetaguarda) {
    ret->saldo = -100;
    TPagRecCore r(ecf, dlg);
    ASSERT_TRUE(r.Abre());
    EXPECT_EQ(ecf.FTip, "R");
    EXPECT_EQ(r.Estado().labRecCliCod, "Cliente : 42  CPF : 11144477735");
    EXPECT_EQ(r.Estado().labRecCliNom, "Nome : MARIA DA SILVA");
    EXPECT_EQ(r.Estado().labRecCliend, " End :RUA A 1");
    EXPECT_EQ(r.Estado().memRecPag, std::vector<std::string>{"Saldo de Contas a Receber :   R$  100,00"});
    EXPECT_EQ(r.Estado().edtRecTotCup, R(100));
    EXPECT_TRUE(r.Estado().aviso.empty());
}

TEST_F(PagRec, SemRetaguardaUsaSaldoLocalEAvisa) {
    ret->resposta = -1;
    TPagRecCore r(ecf, dlg);
    ASSERT_TRUE(r.Abre());
    EXPECT_EQ(r.Estado().edtRecTotCup, R(40));
    ASSERT_EQ(op().avisos.size(), 1u);
    EXPECT_EQ(op().avisos[0], "Sem Comunicação com Retaguarda|Usando o saldo local do cadastro");
    EXPECT_FALSE(r.Estado().aviso.empty());
}

TEST_F(PagRec, SemClienteFecha) {
    dlg.clientes.clear();
    TPagRecCore r(ecf, dlg);
    EXPECT_FALSE(r.Abre());
}

TEST_F(PagRec, CreditoRecusadoVoltaAoSaldo) {
    ret->saldo = -100;
    TPagRecCore r(ecf, dlg);
    ASSERT_TRUE(r.Abre());
    EXPECT_FALSE(r.ConfirmaValor(R(150)));
    EXPECT_EQ(r.Estado().edtRecTotCup, R(100));
    ASSERT_EQ(op().mensagens.size(), 1u);
    EXPECT_EQ(op().mensagens[0],
              "Valor de Pagamento MAIOR que o Saldo|O valor excente, (R$ 50,00), será lançado a|"
              "crédito na conta do cliente, confirma operação ?");
    EXPECT_FALSE(r.Estado().teclasLigadas);
}

struct CasoRecibo {
    const char* nome;
    double B, T;
    std::string linhaSaldo;
    double sld;
};
class ReciboSaldo : public PagRec, public ::testing::WithParamInterface<CasoRecibo> {};
TEST_P(ReciboSaldo, LinhaDoSaldoEPagSld) {
    auto& c = GetParam();
    TPagRecCore& r = Abre(c.B, c.T, c.T > -c.B);
    r.Tecla(Tecla::F4);
    r.Enter(Currency());
    EXPECT_EQ(r.Estado().resultado, TPagRecEstado::OK);
    ASSERT_EQ(ecf.recibos.size(), 1u);
    const auto& l = ecf.recibos[0];
    EXPECT_EQ(l[0], "            *****  RECIBO *****");
    EXPECT_EQ(l[2], "RECEBEMOS,O VALOR DE R$ " + FormatFloat("###,###0.00", R(c.T)));
    EXPECT_EQ(l[6], "Cliente : MARIA DA SILVA");
    EXPECT_EQ(l[9], c.linhaSaldo);
    EXPECT_DOUBLE_EQ(Sld(), c.sld);
}
INSTANTIATE_TEST_SUITE_P(Saldos, ReciboSaldo,
                         ::testing::Values(CasoRecibo{"Exato", -100, 100, "Sem Saldo Devedor", 0},
                                           CasoRecibo{"Residual", -100, 30, "Saldo Residual : R$ 70,00", 70},
                                           CasoRecibo{"Credito", -100, 150, "Saldo a Credito: R$ 50,00", 50}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(PagRec, DinheiroComTroco) {
    TPagRecCore& r = Abre(-100, 100);
    r.Tecla(Tecla::F4);
    r.Enter(R(120));
    auto l = linhas();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].esp, "DIN");
    EXPECT_DOUBLE_EQ(l[0].val, 120);
    EXPECT_DOUBLE_EQ(l[0].usd, 100);
    EXPECT_EQ(l[1].esp, "TRC");
    EXPECT_DOUBLE_EQ(l[1].val, 20);
    EXPECT_EQ(r.Estado().labRecRst, "TROCO");
    DM().FazConsult("select PagSub,PagTot,PagCli,PagNom from cdcup00c where PagTrn=?", {ecf.FTrn});
    EXPECT_DOUBLE_EQ(DM().qrConsult.FieldByName("PagSub").AsFloat(), 100);
    EXPECT_EQ(DM().qrConsult.FieldByName("PagCli").AsInteger(), 42);
    EXPECT_EQ(ecf.chamadas.front(), "ImpCab 5");
}

struct CasoLimite {
    const char* nome;
    double valor;
    bool aceito;
};
class LimiteRec : public PagRec, public ::testing::WithParamInterface<CasoLimite> {};
TEST_P(LimiteRec, DezMil) {
    TPagRecCore& r = Abre(-20000, 20000);
    r.Tecla(Tecla::F4);
    r.Enter(R(GetParam().valor));
    EXPECT_EQ(linhas().size(), GetParam().aceito ? 1u : 0u);
}
INSTANTIATE_TEST_SUITE_P(Valores, LimiteRec,
                         ::testing::Values(CasoLimite{"DezMil", 10000, true},
                                           CasoLimite{"Acima", 10000.01, false}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(PagRec, DescontoDepoisDoPrimeiroPagamentoNadaFaz) {
    TPagRecCore& r = Abre(-100, 100);
    r.Tecla(Tecla::F4);
    r.Enter(R(30));
    op().descontos.push_back(R(5));
    r.Tecla(Tecla::F2);
    EXPECT_EQ(op().descontos.size(), 1u);
    EXPECT_EQ(linhas().size(), 1u);
}

TEST_F(PagRec, ChequeEDinheiroSequenciasUmEDois) {
    dlg.cheques.push_back(TChq{"11144477735", "341", "000123", EncodeDate(2026, 4, 1)});
    TPagRecCore& r = Abre(-100, 100);
    r.Tecla(Tecla::F5);
    r.Enter(R(60));
    r.Tecla(Tecla::F4);
    r.Enter(Currency());
    auto l = linhas();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].esp, "CHQ");
    EXPECT_EQ(l[0].seq, 1);
    EXPECT_EQ(l[0].bco, 341);
    EXPECT_EQ(l[1].esp, "DIN");
    EXPECT_EQ(l[1].seq, 2);
    EXPECT_DOUBLE_EQ(l[1].val, 40);
}

TEST_F(PagRec, DescontoPrimeiroLevaASequenciaUm) {
    TPagRecCore& r = Abre(-100, 100);
    op().descontos.push_back(R(10));
    r.Tecla(Tecla::F2);
    r.Tecla(Tecla::F4);
    r.Enter(Currency());
    auto l = linhas();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].esp, "DSC");
    EXPECT_EQ(l[0].seq, 1);
    EXPECT_DOUBLE_EQ(l[0].usd, 10);
    EXPECT_EQ(l[1].seq, 2);
    EXPECT_DOUBLE_EQ(l[1].val, 90);
}

TEST_F(PagRec, EscapeNaEntradaDescartaOsPagamentos) {
    TPagRecCore& r = Abre(-100, 100);
    r.Tecla(Tecla::F4);
    r.Enter(R(30));
    r.Tecla(Tecla::F4);
    r.Tecla(Tecla::Escape);
    EXPECT_EQ(r.Estado().resultado, TPagRecEstado::Cancel);
    EXPECT_TRUE(linhas().empty());
    EXPECT_EQ(op().mensagens.back(), "Os valores já recebidos|serão desconsiderados !!!");
}

}  // namespace
