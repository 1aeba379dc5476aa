// The sale payment's rules on a real installation over a stand-in of the fiscal core:
// the fiscal-core calls it makes and their order, the dialogs, the card route and the
// customer account. The rows of each tender, the change, the discount and the limits
// are tested over the real TEcf (tests/pagamento_ecf).
#include <gtest/gtest.h>

#include "common/ports/IOperador.h"
#include "store/uDM.h"
#include "tests/pagamento/DialogosScript.h"
#include "tests/pagamento/EcfPagTeste.h"

namespace {

Currency R(double v) { return Currency::FromDouble(v); }

class PagVnd : public ::testing::Test {
  protected:
    void SetUp() override {
        inst = std::make_unique<InstalacaoTeste>(true);
        CriaDM();
        ecf.FTCup = R(42.30);
    }
    void TearDown() override {
        LiberaDM();
        inst.reset();
    }
    OperadorScript& op() { return *inst->operador; }
    std::vector<LinhaPagLida> linhas() { return LinhasPag(ecf.FDHA, ecf.FTrn); }
    void Cartoes() {
        DM().Faz(
            "insert into cdcrt000 (CrtCod,CrtDsc,CrtAdmCod,CrtAdmDsc,CrtD_C,CrtMax,CrtTef) values "
            "(5,'VISA',1,'REDE','C',3,'')");
    }

    std::unique_ptr<InstalacaoTeste> inst;
    EcfPagTeste ecf;
    DialogosScript dlg;
};

TEST_F(PagVnd, ZeroPagaExatamenteOQueFalta) {
    TPagVndCore p(ecf, dlg, DM());
    p.Ativa();
    p.Tecla(Tecla::F4);
    p.Enter(Currency());
    auto l = linhas();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].esp, "DIN");
    EXPECT_DOUBLE_EQ(l[0].val, 42.30);
    EXPECT_DOUBLE_EQ(l[0].usd, 42.30);
    EXPECT_EQ(p.Estado().resultado, TPagVndEstado::OK);
    EXPECT_EQ(p.Estado().labLabRst, "TROCO");
    EXPECT_EQ(ecf.chamadas, (std::vector<std::string>{"IniciaPag 2", "pagar DIN 42,30", "AbreGav",
                                                      "FechaCupom 2", "ConcluirVenda"}));
}

TEST_F(PagVnd, DescontoComSupervisorEDepoisEscapeNaoSai) {
    ecf.FIdNiv = 1;
    op().usuarios.push_back(TIdOper{"009", "SUPER", 3});
    op().descontos.push_back(R(2.30));
    TPagVndCore p(ecf, dlg, DM());
    p.Ativa();
    p.Tecla(Tecla::F2);
    EXPECT_EQ(p.Estado().labPagTot, "42,30");
    EXPECT_EQ(p.Estado().labPagPag, "2,30");
    EXPECT_EQ(p.Estado().labPagRst, "40,00");
    EXPECT_EQ(p.Estado().memPag, std::vector<std::string>{" DESCONTO    :  2,30"});
    auto l = linhas();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].esp, "DSC");
    EXPECT_EQ(l[0].seq, 0);
    p.Tecla(Tecla::Escape);
    EXPECT_EQ(p.Estado().resultado, TPagVndEstado::Nenhum);
    // the tender after the discount opens the payment phase and takes sequence 1
    p.Tecla(Tecla::F4);
    p.Enter(Currency());
    EXPECT_EQ(ecf.chamadas.front(), "IniciaPag 2");
    EXPECT_EQ(linhas()[1].seq, 1);
}

TEST_F(PagVnd, DescontoSemSupervisorNaoPergunta) {
    op().usuarios.push_back(TIdOper{"004", "CAIXA", 2});
    op().descontos.push_back(R(2.30));
    TPagVndCore p(ecf, dlg, DM());
    p.Tecla(Tecla::F2);
    EXPECT_EQ(op().descontos.size(), 1u);
    EXPECT_TRUE(linhas().empty());
}

TEST_F(PagVnd, EscapeSemNadaPagoCancela) {
    TPagVndCore p(ecf, dlg, DM());
    p.Tecla(Tecla::F4);
    p.Tecla(Tecla::Escape);
    EXPECT_EQ(p.Estado().resultado, TPagVndEstado::Cancel);
}

TEST_F(PagVnd, CartaoAbandonadoNadaGrava) {
    Cartoes();
    TPagVndCore p(ecf, dlg, DM());
    p.Tecla(Tecla::F6);
    p.Enter(Currency());
    EXPECT_TRUE(linhas().empty());
    EXPECT_EQ(p.Estado().labPagEsp, "");
    EXPECT_FALSE(p.UsouCrt);
}

TEST_F(PagVnd, CartaoDoSegundoPagamentoLevaSequenciaDois) {
    ecf.FTemTef = true;
    ecf.respTEF.Result = 0;
    TPagVndCore p(ecf, dlg, DM());
    p.Tecla(Tecla::F4);
    p.Enter(R(20));
    p.Tecla(Tecla::F7);
    p.Enter(Currency());
    auto l = linhas();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].seq, 1);
    EXPECT_EQ(l[1].seq, 2);
    EXPECT_EQ(l[1].esp, "TEF");
    DM().FazConsult("select TefSeq,TefSit from cdtef000");
    EXPECT_EQ(DM().qrConsult.FieldByName("TefSeq").AsInteger(), 2);
    EXPECT_EQ(DM().qrConsult.FieldByName("TefSit").AsString(), "P");
}

TEST_F(PagVnd, SaqueDoCartaoVoltaComoTroco) {
    ecf.FTCup = R(100);
    ecf.FTemTef = true;
    ecf.respTEF.Result = 0;
    ecf.respTEF.res.Saque = R(20);
    ecf.respTEF.res.ValorTotal = R(120);
    TPagVndCore p(ecf, dlg, DM());
    p.Tecla(Tecla::F7);
    p.Enter(R(100));
    auto l = linhas();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_DOUBLE_EQ(l[0].val, 120.00);
    EXPECT_EQ(l[1].esp, "TRC");
    EXPECT_DOUBLE_EQ(l[1].val, 20.00);
    DM().FazConsult("select TefSaq from cdtef000");
    EXPECT_DOUBLE_EQ(DM().qrConsult.FieldByName("TefSaq").AsFloat(), 20.00);
}

// Customer account: limit, back-office balance (the stand-in port answers -1 until
// backoffice/ installs the real one), supervisor above the limit.
struct CasoConta {
    const char* nome;
    double limite;
    double valor;
    bool autorizar;
};
class ContaCorrente : public PagVnd, public ::testing::WithParamInterface<CasoConta> {};

TEST_P(ContaCorrente, SupervisorSoAcimaDoLimite) {
    ecf.FTCup = R(GetParam().valor);
    TCliEscolhido c;
    c.CodCli = 42;
    c.NomCli = "MARIA";
    c.CpfCli = "11144477735";
    c.LimCli = R(GetParam().limite);
    dlg.clientes.push_back(c);
    dlg.confirmacoes.push_back("S");
    op().simNao.push_back(true);  // go on without the back office
    TPagVndCore p(ecf, dlg, DM());
    p.Tecla(Tecla::F9);
    ASSERT_EQ(dlg.confirmadas.size(), 1u);
    EXPECT_EQ(dlg.confirmadas[0].autorizar, GetParam().autorizar);
    EXPECT_TRUE(p.UsouCor);
    auto l = linhas();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].esp, "COR");
    DM().FazConsult("select PagCli,PagNom from cdpag000");
    EXPECT_EQ(DM().qrConsult.FieldByName("PagCli").AsInteger(), 42);
}
INSTANTIATE_TEST_SUITE_P(Limites, ContaCorrente,
                         ::testing::Values(CasoConta{"LimiteZeroNuncaPede", 0, 900.00, false},
                                           CasoConta{"NoLimite", 500, 500.00, false},
                                           CasoConta{"UmCentavoAcima", 500, 500.01, true}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(PagVnd, ContaSemRetaguardaRecusadaMantemCliente) {
    TCliEscolhido c;
    c.CodCli = 42;
    c.LimCli = R(500);
    dlg.clientes.push_back(c);
    TPagVndCore p(ecf, dlg, DM());
    p.Tecla(Tecla::F9);
    ASSERT_EQ(op().mensagens.size(), 1u);
    EXPECT_EQ(op().mensagens[0], "Sem Comunicação com Retaguarda||Continuar a operação ?");
    EXPECT_EQ(ecf.FCons.cli, 42);
    EXPECT_TRUE(linhas().empty());
}

TEST_F(PagVnd, ContaNaoConfirmadaSoltaCliente) {
    TCliEscolhido c;
    c.CodCli = 42;
    dlg.clientes.push_back(c);
    TPagVndCore p(ecf, dlg, DM());
    p.Tecla(Tecla::F9);
    EXPECT_EQ(ecf.FCons.cli, 0);
    EXPECT_FALSE(p.UsouCor);
    EXPECT_TRUE(linhas().empty());
}

TEST_F(PagVnd, AjudaListaOQueHa) {
    ecf.FTemChq = false;
    TPagVndCore p(ecf, dlg, DM());
    p.Tecla(Tecla::F1);
    ASSERT_EQ(dlg.ajudas.size(), 1u);
    EXPECT_EQ(dlg.ajudas[0], (std::vector<std::string>{"F2-Desconto", "F4-Dinheiro", "F6-Cartão", "F8-Ticket",
                                                       "F9-Conta Corrente"}));
}

// ---- the closing or the concluding refused: the calls made, and made again --------------------

struct CasoRecusa {
    const char* nome;
    std::vector<TResFechamento> fechamentos;
    std::vector<TResConclusao> conclusoes;
    std::vector<std::string> chamadasAteOK;  // after the tender, until the sale is done
};

class EncerraRecusado : public PagVnd, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(EncerraRecusado, FicaAbertaAteEnterConcluir) {
    const CasoRecusa& c = GetParam();
    ecf.fechamentos = c.fechamentos;
    ecf.conclusoes = c.conclusoes;
    bool limpou = false;
    TPagVndCore p(ecf, dlg, DM());
    p.LimpaTelaPrincipal = [&] { limpou = true; };
    p.Ativa();
    p.Tecla(Tecla::F4);
    p.Enter(Currency());
    const size_t tentativas = c.fechamentos.size() + c.conclusoes.size();
    for (size_t i = 0; i < tentativas; ++i) {
        EXPECT_EQ(p.Estado().resultado, TPagVndEstado::Nenhum) << i;
        EXPECT_TRUE(p.Estado().fechamentoPendente) << i;
        EXPECT_FALSE(limpou) << i;
        p.Tecla(Tecla::Escape);  // no way out of a paid sale
        p.Tecla(Tecla::Enter);
    }
    EXPECT_EQ(p.Estado().resultado, TPagVndEstado::OK);
    EXPECT_TRUE(limpou);
    std::vector<std::string> depois(ecf.chamadas.begin() + 3, ecf.chamadas.end());
    EXPECT_EQ(depois, c.chamadasAteOK);
    EXPECT_EQ(op().mensagens.size(), tentativas);
}
INSTANTIATE_TEST_SUITE_P(
    Casos, EncerraRecusado,
    ::testing::Values(CasoRecusa{"FechamentoUmaVez",
                                 {TResFechamento::NaoFechado},
                                 {},
                                 {"FechaCupom 2", "FechaCupom 2", "ConcluirVenda"}},
                      CasoRecusa{"ConclusaoDuasVezes",
                                 {},
                                 {TResConclusao::NaoGravada, TResConclusao::NaoGravada},
                                 {"FechaCupom 2", "ConcluirVenda", "ConcluirVenda", "ConcluirVenda"}},
                      CasoRecusa{"AsDuas",
                                 {TResFechamento::NaoFechado},
                                 {TResConclusao::NaoGravada},
                                 {"FechaCupom 2", "FechaCupom 2", "ConcluirVenda", "ConcluirVenda"}}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
