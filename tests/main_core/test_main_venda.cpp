// TMainVenda, the main screen's sale flow, without a display: a real installation, the
// real fiscal core on the non-fiscal receipt (a file), items in the item database, the
// screen's side recorded. What the flow does with each answer of the core.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "common/LogRotativo.h"
#include "common/Paths.h"
#include "common/ports/ISistema.h"
#include "fiscal/produto/uProduto.h"
#include "fiscal/uEcf.h"
#include "frontend/main/core/uMainVenda.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/Instalacao.h"

namespace {

using RegrasMain::TModificadores;

void Grava(const std::string& caminho, const std::string& texto) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << texto;
}

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The screen's side: the last text of every label, the modes shown, the windows asked.
class TelaGravada : public IMainTela {
  public:
    std::map<std::string, std::string> rotulos;
    std::vector<int> modos;
    int pagamentos = 0;
    TPagamentoTela respostaPagamento{true};
    bool fechou = false;

    void MostraModo(int modo) override { modos.push_back(modo); }
    void LabPDV(const std::string& t) override { rotulos["PDV"] = t; }
    void LabUsu(const std::string& t) override { rotulos["Usu"] = t; }
    std::string LabUsu() const override {
        auto i = rotulos.find("Usu");
        return i == rotulos.end() ? std::string() : i->second;
    }
    void Vendedor(bool, const std::string&) override {}
    void LogoFiscal(const std::string&) override {}
    void LabDsc(const std::string& t) override { rotulos["Dsc"] = t; }
    void LabQtd(const std::string& t) override { rotulos["Qtd"] = t; }
    void LabVnd(const std::string& t) override { rotulos["Vnd"] = t; }
    void LabSub(const std::string& t) override { rotulos["Sub"] = t; }
    void LabTot(const std::string& t) override { rotulos["Tot"] = t; }
    void LabQtdIte(const std::string& t) override { rotulos["QtdIte"] = t; }
    void LabMult(const std::string&) override {}
    void LabTrcAnt(const std::string& t) override { rotulos["TrcAnt"] = t; }
    void Hora(const std::string&, const std::string&) override {}
    void CodTexto(const std::string&) override {}
    void FocaCodigo() override {}
    void FocaLimbo() override {}
    void FocaJanela() override {}
    void Caixas(const RegrasMain::TIndicadores&) override {}
    void Img2Prc(bool) override {}
    bool erroRede = false;
    void ImgErrNet(bool v) override { erroRede = v; }
    bool ImgErrNetVisivel() const override { return erroRede; }
    void ImgDspFsc(bool) override {}
    void ImgFltCrg(bool) override {}
    void ImgErrPap(bool) override {}
    void TimerAtivo(bool) override {}
    void Ajuda(const std::map<std::string, std::string>&) override {}
    void ConsultaPreco() override {}
    // Runs when the payment screen opens (what it would find), before it answers.
    std::function<void()> aoPagamento;
    TPagamentoTela Pagamento() override {
        ++pagamentos;
        if (aoPagamento) aoPagamento();
        return respostaPagamento;
    }
    void Recebimentos() override {}
    void Menu(int) override {}
    void Comandas() override {}
    void Fecha() override { fechou = true; }
};

// The operating system's side of the transfer program: the runs started, and how each ended
// (nothing while the test says it still runs).
class SistemaTransf : public ISistema {
  public:
    std::vector<std::string> iniciados;
    std::map<long long, std::optional<int>> fim;
    long long IniciaProcesso(const std::string& caminho, const std::vector<std::string>&) override {
        iniciados.push_back(caminho);
        const long long id = (long long)iniciados.size();
        fim[id] = std::nullopt;
        return id;
    }
    std::optional<int> FimDoProcesso(long long id) override {
        auto it = fim.find(id);
        if (it == fim.end()) return -1;
        return it->second;
    }
};

class MainVenda : public ::testing::Test {
  protected:
    void SetUp() override {
        inst = std::make_unique<InstalacaoTeste>(true);
        Grava(Caminhos::ConfigIni(),
              "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\n[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\n"
              "[SISTEMA]\nFILIAL=1\nPDV=3\n[MENU]\nBANCO DE DADOS=S\n");
        Grava(Caminhos::CabecDat(), "MERCADO ZORBAL\nCNPJ 12.345.678/0001-95\n-- assinatura --\n");
        TSQLiteConexao ite(Caminhos::TavriIte());
        ite.Executa(
            "insert into cdicm000 (IcmCod,IcmDsc,IcmAlq,IcmBas,IcmImp) values (1,'TRIB 18',18,100,'18')");
        const char* item =
            "insert into cdite000 "
            "(IteCod,IteInt,IteDsc,IteDsd,IteUnd,IteTip,IteGrp,IteVnd,IteVnp,IteImp,IteNCM,"
            "IteEmb,IteBai) values (?,?,?,'','UN','N','B',?,?,1,'22030000',1,1)";
        ite.Executa(item, {789100000001LL, 1, "ARROZ TIPO 1 5KG", 24.90, 24.90});
        ite.Executa(item, {789100000003LL, 3, "FEIJAO 1KG", 8.50, 8.50});
        TSQLiteConexao dat(Caminhos::TavriDat());
        dat.Executa("insert into cdusu000 (UsuCod,UsuNom,UsuNiv) values ('007','MARIA',5)");
        dat.Executa("update cdsis000 set SisUsu='007', SisDHA='20260305080000', SisMod=0");
        ecf = std::make_unique<TEcf>(DependenciasDoProcesso());
        prod = std::make_shared<TProduto>();
        CriaDM();
        venda = std::make_unique<TMainVenda>(tela, *ecf, prod, TConfigMain::Le(Caminhos::ConfigIni()),
                                             nullptr, sistema, ecf->Pastas(), []() -> TDM& { return DM(); });
        ASSERT_TRUE(venda->FormShow());
        venda->FazMOD(RegrasMain::Modo::Venda);
        op().mensagens.clear();
    }
    void TearDown() override {
        venda.reset();
        ecf.reset();
        LiberaDM();
        inst.reset();
    }
    // The program ended and started again on the same installation (the screen's side kept).
    bool Reinicia() {
        venda.reset();
        ecf.reset();
        LiberaDM();
        tela.modos.clear();
        tela.pagamentos = 0;
        ecf = std::make_unique<TEcf>(DependenciasDoProcesso());
        prod = std::make_shared<TProduto>();
        CriaDM();
        venda = std::make_unique<TMainVenda>(tela, *ecf, prod, TConfigMain::Le(Caminhos::ConfigIni()),
                                             nullptr, sistema, ecf->Pastas(), []() -> TDM& { return DM(); });
        return venda->FormShow();
    }
    OperadorScript& op() { return *inst->operador; }
    int64_t Conta(const std::string& sql) { return DM().dbPDV->Consulta(sql)->Field(0).AsInteger(); }
    void Recusa(const std::string& quando) {
        DM().dbPDV->Executa("create trigger tst_recusa " + quando +
                            " begin select raise(abort,'disco cheio'); end");
    }

    std::unique_ptr<InstalacaoTeste> inst;
    TelaGravada tela;
    SistemaTransf sistema;
    std::unique_ptr<TEcf> ecf;
    std::shared_ptr<TProduto> prod;
    std::unique_ptr<TMainVenda> venda;
};

TEST_F(MainVenda, CodigoAbreAVendaERegistraOItem) {
    EXPECT_EQ(venda->Filial, 1);
    EXPECT_EQ(tela.rotulos["PDV"], "PDV 03");
    venda->edtCodExit("789100000001");
    EXPECT_EQ(tela.rotulos["Dsc"], "ARROZ TIPO 1 5KG");
    EXPECT_EQ(tela.rotulos["Tot"], "24,90");
    EXPECT_EQ(tela.rotulos["QtdIte"], "1");
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(2490));
    EXPECT_EQ(Conta("select count(*) from cdcup00d"), 1);
    EXPECT_TRUE(op().mensagens.empty());
}

// A quantity or a line the fiscal device, the documents or the screen cannot hold is
// refused with a message, before the ceiling is asked about; nothing is rung up.
TEST_F(MainVenda, QuantidadeETotalLimitados) {
    struct Caso {
        const char* mult;          // typed before "*"
        const char* mensagem;      // the refusal, or "" when the line is sold
        bool multiplicadorAceito;  // the quantity was taken as the next line's
    };
    const Caso casos[] = {
        {"99999999", "QUANTIDADE ACIMA DO LIMITE|MÁXIMO 9.999,999", false},
        {"10000", "QUANTIDADE ACIMA DO LIMITE|MÁXIMO 9.999,999", false},
        {"9999", "TOTAL DO ÍTEM ACIMA DO LIMITE|MÁXIMO R$ 99.999,99", true},
        {"4017", "TOTAL DO ÍTEM ACIMA DO LIMITE|MÁXIMO R$ 99.999,99", true},  // 100.023,30
        {"4015", "", true},                                                   // 99.973,50
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mult);
        op().mensagens.clear();
        op().simNao = {true};  // the ceiling, when asked, is answered "S"
        const Currency antes = ecf->TotCup();
        venda->edtCodKeyPress(c.mult, '*');
        EXPECT_EQ(prod->qtd() != 1, c.multiplicadorAceito);
        venda->edtCodExit("789100000001");
        if (*c.mensagem) {
            ASSERT_FALSE(op().mensagens.empty());
            EXPECT_EQ(op().mensagens.front(), c.mensagem);
            EXPECT_EQ(op().mensagens.size(), 1u) << op().mensagens.back();
            if (c.multiplicadorAceito) EXPECT_EQ(ecf->TotCup(), antes);
        } else {
            ASSERT_EQ(op().mensagens.size(), 1u);
            EXPECT_EQ(op().mensagens[0].rfind("Total da Operação", 0), 0u) << op().mensagens[0];
            EXPECT_EQ(tela.rotulos["Sub"], "99.973,50");
        }
    }
    // A quantity refused leaves the next line at 1.
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(9997350 + 2490 + 2490));
    // The sale's total is bounded too: lines that would take it past 999.999,99 are refused.
    for (int i = 0; i < 9; ++i) {
        op().simNao = {true};
        venda->edtCodKeyPress("4015", '*');
        venda->edtCodExit("789100000001");
    }
    ASSERT_EQ(ecf->TotCup(), Currency::FromCents(99973500 + 2490 + 2490));
    op().mensagens.clear();
    op().simNao = {true};
    venda->edtCodKeyPress("11", '*');
    venda->edtCodExit("789100000001");
    EXPECT_EQ(op().mensagens,
              std::vector<std::string>{"TOTAL DA VENDA ACIMA DO LIMITE|MÁXIMO R$ 999.999,99"});
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(99973500 + 2490 + 2490));
    EXPECT_EQ(Conta("select count(*) from cdcup00d"), 12);
}

// An opening the store refuses (ImpCab answers -1) is not taken for done: no line is
// rung up without its sale.
TEST_F(MainVenda, AberturaRecusadaNaoRegistraItem) {
    Recusa("before insert on cdcup00c");
    venda->edtCodExit("789100000001");
    EXPECT_EQ(op().mensagens, std::vector<std::string>{"VENDA NÃO ABERTA|Falha ao gravar a venda"});
    EXPECT_EQ(ecf->TotCup(), Currency());
    EXPECT_EQ(ecf->Trn(), 0);
    EXPECT_EQ(Conta("select count(*) from cdcup00d"), 0);
    EXPECT_EQ(tela.rotulos["Tot"], "");  // no total shown: nothing was rung up
    EXPECT_EQ(ecf->Estado(), "Livre");
}

// A line the store refuses is taken off by the core and told once; it is not stored
// again behind the operator's back, and the totals shown are the sale's.
TEST_F(MainVenda, ItemNaoGravadoNaoETentadoDeNovo) {
    venda->edtCodExit("789100000001");
    Recusa("before insert on cdcup00d");
    venda->edtCodExit("789100000003");
    EXPECT_EQ(op().mensagens,
              std::vector<std::string>{"ITEM NÃO GRAVADO|O item foi cancelado. Registre-o de novo."});
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(2490));
    EXPECT_EQ(ecf->Itens(), 1);
    EXPECT_EQ(tela.rotulos["Tot"], "24,90");
    EXPECT_EQ(tela.rotulos["QtdIte"], "1");
    EXPECT_EQ(Conta("select count(*) from cdcup00d"), 1);
}

// The reprint (F9) of a sale whose replay fails answers the failure: the operator is
// told, the log keeps which sale, and the terminal leaves the reprint mode.
TEST_F(MainVenda, ReimpressaoQueFalhaVoltaAoModoERegistra) {
    venda->edtCodExit("789100000001");
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(ecf->RegistraPagamento({"DIN", Currency::FromCents(2490)}, 2), TResRegistraPag::Aceito);
    ASSERT_EQ(ecf->FechaCupom(2), TResFechamento::Fechado);
    ASSERT_EQ(ecf->ConcluirVenda(), TResConclusao::Concluida);
    const int trn = ecf->UltTrn();
    ASSERT_GT(trn, 0);
    // A sale never printed (no receipt number of either kind) is the one F9 replays.
    DM().dbPDV->Executa("update cdcup00c set PagDav=0,PagCup=0 where PagTrn=?", {trn});
    const int antes = ecf->OnLine();
    // The lines can no longer be read: the replay cannot be made.
    DM().dbPDV->Executa("alter table cdcup00d rename to cdcup00d_x");
    op().mensagens.clear();
    EXPECT_TRUE(venda->FormKeyDown(Tecla::F9, TModificadores{}));
    ASSERT_EQ(op().mensagens.size(), 1u);
    EXPECT_EQ(op().mensagens[0].rfind("REIMPRESSÃO NÃO CONCLUÍDA|", 0), 0u) << op().mensagens[0];
    EXPECT_EQ(ecf->OnLine(), antes);
    EXPECT_NE(Le(Caminhos::Log() + "logErro.log")
                  .find("reimpressão da venda " + std::to_string(trn) + " não concluída"),
              std::string::npos);
    DM().dbPDV->Executa("alter table cdcup00d_x rename to cdcup00d");
    // Once the lines are there, the reprint goes through.
    op().mensagens.clear();
    EXPECT_TRUE(venda->FormKeyDown(Tecla::F9, TModificadores{}));
    EXPECT_TRUE(op().mensagens.empty());
    EXPECT_EQ(ecf->OnLine(), antes);
}

// The reprint mode is given back on every way out, an exception included.
TEST_F(MainVenda, ModoReimpressaoVoltaMesmoComExcecao) {
    ecf->SetOnLine(ModoOnLine::Normal);
    try {
        TModoReimpressao g(*ecf);
        EXPECT_EQ(ecf->OnLine(), ModoOnLine::Reimpressao);
        throw std::runtime_error("falha no meio");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ecf->OnLine(), ModoOnLine::Normal);
    { TModoReimpressao g(*ecf, ModoOnLine::SoRegistros); }
    EXPECT_EQ(ecf->OnLine(), ModoOnLine::SoRegistros);
}

// The network icon says how the last transfer ended: the back office reached (also with
// records it refused) puts it out; unreachable, a local failure, a crash or a kill put it
// up; a run that found another copy at work leaves it as it was.
TEST_F(MainVenda, IconeDeRedeSegueOFimDaTransferencia) {
    Grava(Caminhos::Bin() + "TavTrfPDV", "");
    struct Caso {
        int status;
        bool antes;
        bool depois;
    };
    const Caso casos[] = {{0, true, false},   {4, true, false}, {1, false, true}, {2, false, true},
                          {137, false, true}, {3, true, true},  {3, false, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE("status " + std::to_string(c.status));
        tela.erroRede = c.antes;
        venda->Comunicar();
        const long long id = (long long)sistema.iniciados.size();
        ASSERT_EQ(sistema.fim.count(id), 1u);
        // Still running: the icon stays, and no second copy is started.
        venda->AcompanhaTransferencia();
        venda->Comunicar();
        EXPECT_EQ(tela.erroRede, c.antes);
        EXPECT_EQ((long long)sistema.iniciados.size(), id);
        sistema.fim[id] = c.status;
        venda->AcompanhaTransferencia();
        EXPECT_EQ(tela.erroRede, c.depois);
    }
    EXPECT_EQ(sistema.iniciados.front(), Caminhos::Bin() + "TavTrfPDV");
}

TEST_F(MainVenda, SemProgramaDeTransferenciaOIconeAcende) {
    venda->Comunicar();
    EXPECT_TRUE(tela.erroRede);
    EXPECT_TRUE(sistema.iniciados.empty());
}

// Killed while the finished sale's document was being issued (the screen still in the
// payment mode): the restart never opens a payment screen for it ("TOTAL 0,00"), and a tender
// aimed at it is refused; its header and payments stay as they were.
TEST_F(MainVenda, RetomadaNuncaReabreVendaConcluidaParaPagamento) {
    venda->edtCodExit("789100000001");
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(ecf->RegistraPagamento({"DIN", Currency::FromCents(3000)}, 2), TResRegistraPag::Aceito);
    ASSERT_EQ(ecf->JaPago(2), TResJaPago::Pago);
    ASSERT_EQ(ecf->GravaPagamento({"TRC", ecf->UltTrc()}), TResGravaPag::Gravado);
    ASSERT_EQ(ecf->FechaCupom(2), TResFechamento::Fechado);
    ASSERT_EQ(ecf->ConcluirVenda(), TResConclusao::Concluida);
    const int trn = ecf->UltTrn();
    DM().GravaSisMod(RegrasMain::Modo::Pagamento);

    ASSERT_TRUE(Reinicia());
    EXPECT_EQ(tela.pagamentos, 0);
    EXPECT_EQ(venda->Modo(), RegrasMain::Modo::Venda);
    EXPECT_EQ(ecf->TotCup(), Currency());
    // Whatever a screen believes, the finished sale takes no payment.
    ecf->SetTrn(trn);
    EXPECT_EQ(ecf->GravaPagamento({"DIN", Currency::FromCents(100)}), TResGravaPag::NaoGravado);
    EXPECT_EQ(Conta("select count(*) from cdpag000 where PagTrn=" + std::to_string(trn)), 2);
    EXPECT_EQ(
        DM().dbPDV->Consulta("select PagTot from cdcup00c where PagTrn=?", {trn})->Field(0).AsCurrency(),
        Currency::FromCents(2490));
}

// Killed on the payment screen after a partial tender: the restart reopens it with the tender
// already taken counted as paid, so Enter asks only for the rest and Escape cannot leave.
TEST_F(MainVenda, PagamentoRetomadoContaOQueJaFoiPago) {
    venda->edtCodExit("789100000001");
    venda->edtCodExit("789100000003");
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(ecf->RegistraPagamento({"DIN", Currency::FromCents(500)}, 2), TResRegistraPag::Aceito);
    DM().GravaSisMod(RegrasMain::Modo::Pagamento);

    Currency total, pago;
    tela.aoPagamento = [&] {
        total = ecf->TotCup();
        pago = ecf->TotPag();
    };
    tela.respostaPagamento = TPagamentoTela{false};
    ASSERT_TRUE(Reinicia());
    EXPECT_EQ(tela.pagamentos, 1);
    EXPECT_EQ(total, Currency::FromCents(3340));
    EXPECT_EQ(pago, Currency::FromCents(500));
}

}  // namespace
