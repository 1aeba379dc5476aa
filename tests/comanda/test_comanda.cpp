// TImpCom, the comanda screen's work, without a display: the back-office stand-in on a
// free loopback port serving the test's own comandas, a real installation, the main
// screen's sale flow (TMainVenda) over the real fiscal core on the non-fiscal receipt.
// Every line is rung up through the main screen's code entry, as a cashier would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ServidorBO.h"
#include "backoffice/uAuth.h"
#include "common/DateTime.h"
#include "common/Paths.h"
#include "common/ports/ISistema.h"
#include "fiscal/produto/uProduto.h"
#include "fiscal/uEcf.h"
#include "frontend/comanda/core/uImpComCore.h"
#include "frontend/main/core/uMainVenda.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/Instalacao.h"

namespace {

void Grava(const std::string& caminho, const std::string& texto) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << texto;
}

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The main screen's side: nothing to draw here.
class TelaMainMuda : public IMainTela {
  public:
    std::string usu = "MARIA";
    void MostraModo(int) override {}
    void LabPDV(const std::string&) override {}
    void LabUsu(const std::string& t) override { usu = t; }
    std::string LabUsu() const override { return usu; }
    void Vendedor(bool, const std::string&) override {}
    void LogoFiscal(const std::string&) override {}
    void LabDsc(const std::string&) override {}
    void LabQtd(const std::string&) override {}
    void LabVnd(const std::string&) override {}
    void LabSub(const std::string&) override {}
    void LabTot(const std::string&) override {}
    void LabQtdIte(const std::string&) override {}
    void LabMult(const std::string&) override {}
    void LabTrcAnt(const std::string&) override {}
    void Hora(const std::string&, const std::string&) override {}
    void CodTexto(const std::string&) override {}
    void FocaCodigo() override {}
    void FocaLimbo() override {}
    void FocaJanela() override {}
    void Caixas(const RegrasMain::TIndicadores&) override {}
    void Img2Prc(bool) override {}
    void ImgErrNet(bool) override {}
    bool ImgErrNetVisivel() const override { return false; }
    void ImgDspFsc(bool) override {}
    void ImgFltCrg(bool) override {}
    void ImgErrPap(bool) override {}
    void TimerAtivo(bool) override {}
    void Ajuda(const std::map<std::string, std::string>&) override {}
    void ConsultaPreco() override {}
    TPagamentoTela Pagamento() override { return TPagamentoTela(false); }
    void Recebimentos() override {}
    void Menu(int) override {}
    void Comandas() override {}
    void Fecha() override {}
};

// The comanda window's side, recorded.
class TelaComanda : public IImpComTela {
  public:
    int altura = 0;
    std::string numero = "?";
    std::string foco;
    std::vector<TLinhaOrc> linhas;
    bool fechou = false;
    void Altura(int px) override { altura = px; }
    void TextoNumero(const std::string& t) override { numero = t; }
    void FocaNumero() override { foco = "numero"; }
    void FocaGrade() override { foco = "grade"; }
    void MostraLinhas(const std::vector<TLinhaOrc>& l) override { linhas = l; }
    void Fecha() override { fechou = true; }
};

nlohmann::json Linha(int seq, double qtd, const char* dsc, int64_t cba, double vnd) {
    return {{"OrcSeq", seq},  {"OrcQtd", qtd}, {"PreDsc", dsc},       {"OrcEmb", "UN"},
            {"OrcEmbQtd", 1}, {"OrcVnd", vnd}, {"OrcTot", qtd * vnd}, {"PreCba", cba}};
}

constexpr int64_t kArroz = 789100000001LL;
constexpr int64_t kFeijao = 789100000003LL;
constexpr int64_t kBiscoito = 789100000005LL;
constexpr int64_t kDesconhecido = 7890000000017LL;

// The test's comandas, over the items of the test's catalogue.
nlohmann::json Comandas() {
    using nlohmann::json;
    return {
        {"1",
         {{"pedido", 7001},
          {"data", "20260305101500"},
          {"linhas",
           {Linha(1, 2, "ARROZ TIPO 1 5KG", kArroz, 24.90), Linha(2, 1, "FEIJAO 1KG", kFeijao, 8.50)}}}},
        {"2",
         {{"pedido", 7002},
          {"data", "20260305102000"},
          {"linhas", {Linha(1, 1, "FEIJAO 1KG", kFeijao, 8.50)}}}},
        {"3",
         {{"pedido", 7003},
          {"data", "20260305102500"},
          {"linhas", {Linha(1, 1, "ARROZ TIPO 1 5KG", kArroz, 0), Linha(2, 2, "FEIJAO 1KG", kFeijao, 0)}}}},
        {"4",
         {{"pedido", 7004},
          {"data", "20260305103000"},
          {"linhas",
           {Linha(1, -2, "FEIJAO 1KG", kFeijao, 8.50), Linha(2, 1, "ARROZ TIPO 1 5KG", kArroz, 24.90)}}}},
        {"5",
         {{"pedido", 7005},
          {"data", "20260305103500"},
          {"linhas",
           {Linha(1, 1, "ARROZ TIPO 1 5KG", kArroz, 24.90),
            Linha(2, 1, "ITEM DE OUTRA LOJA", kDesconhecido, 9.90),
            Linha(3, 1, "FEIJAO 1KG", kFeijao, 8.50)}}}},
        {"6",
         {{"pedido", 7006},
          {"data", "20260305104000"},
          {"linhas", {Linha(1, 1, "BISCOITO D'OURO 200G", kBiscoito, 3.20)}}}},
        {"7",
         {{"pedido", 7007},
          {"data", "20260305104500"},
          {"filial", 2},
          {"linhas", {Linha(1, 1, "ARROZ TIPO 1 5KG", kArroz, 24.90)}}}},
        {"8",
         {{"pedido", 7008},
          {"data", "20260305105000"},
          {"linhas",
           {Linha(1, 0, "ARROZ TIPO 1 5KG", kArroz, 24.90), Linha(2, 1, "FEIJAO 1KG", kFeijao, 8.50)}}}},
    };
}

class Comanda : public ::testing::Test {
  protected:
    void SetUp() override {
        inst = std::make_unique<InstalacaoTeste>(true);
        Grava(Caminhos::ConfigIni(),
              "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\n[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\n"
              "[SISTEMA]\nFILIAL=1\nPDV=3\nIMPORTAR COMANDA=S\n");
        Grava(Caminhos::CabecDat(), "MERCADO ZORBAL\nCNPJ 12.345.678/0001-95\n");
        TSQLiteConexao ite(Caminhos::TavriIte());
        ite.Executa(
            "insert into cdicm000 (IcmCod,IcmDsc,IcmAlq,IcmBas,IcmImp) values (1,'TRIB 18',18,100,'18')");
        const char* item =
            "insert into cdite000 "
            "(IteCod,IteInt,IteDsc,IteDsd,IteUnd,IteTip,IteGrp,IteVnd,IteVnp,IteImp,IteNCM,"
            "IteEmb,IteBai) values (?,?,?,'','UN','N','B',?,?,1,'22030000',1,1)";
        ite.Executa(item, {kArroz, 1, "ARROZ TIPO 1 5KG", 24.90, 24.90});
        ite.Executa(item, {kFeijao, 3, "FEIJAO 1KG", 8.50, 8.50});
        ite.Executa(item, {kBiscoito, 5, "BISCOITO D'OURO 200G", 3.20, 3.20});
        TSQLiteConexao dat(Caminhos::TavriDat());
        dat.Executa("insert into cdusu000 (UsuCod,UsuNom,UsuNiv) values ('007','MARIA',5)");
        dat.Executa("update cdsis000 set SisUsu='007', SisDHA='20260305080000', SisMod=0");

        Grava(dados.Caminho() + "/comandas.json", Comandas().dump());
        DefineFonteCfgServidor([this] {
            TCfgServidor c = LeCfgServidor(Caminhos::ConfigIni());
            c.Primario = "127.0.0.1";
            c.Porta = porta;
            return c;
        });

        ecf = std::make_unique<TEcf>(DependenciasDoProcesso());
        prod = std::make_shared<TProduto>();
        CriaDM();
        mainVenda =
            std::make_unique<TMainVenda>(telaMain, *ecf, prod, TConfigMain::Le(Caminhos::ConfigIni()),
                                         nullptr, sistema, ecf->Pastas(), []() -> TDM& { return DM(); });
        ASSERT_TRUE(mainVenda->FormShow());
        mainVenda->FazMOD(RegrasMain::Modo::Venda);
        venda = std::make_unique<TVendaComandaMain>(*mainVenda);
        op().mensagens.clear();
    }
    void TearDown() override {
        imp.reset();
        srv.Para();
        DefineFonteCfgServidor(nullptr);
        venda.reset();
        mainVenda.reset();
        ecf.reset();
        LiberaDM();
        inst.reset();
    }

    void Inicia(const std::vector<std::string>& extra = {}) {
        srv.Inicia(extra, dados.Caminho());
        porta = srv.Porta();
    }
    // The screen shown with a token.
    void Abre(const std::vector<std::string>& extra = {}) {
        Inicia(extra);
        imp = std::make_unique<TImpCom>(tela, *venda);
        imp->pFil = 1;
        imp->pEcf = 3;
        imp->pDspFiscal = "";
        ASSERT_TRUE(imp->FormShow());
        ASSERT_FALSE(imp->Token().empty());
        op().mensagens.clear();
    }
    void Digita(const std::string& numero) { imp->edtOrcKeyPress(Tecla::Enter, numero); }
    void Importa(const std::string& numero) {
        Digita(numero);
        ASSERT_EQ(imp->Estado(), TImpCom::TEstado::Comanda) << numero;
        imp->dbgOrcDetKeyPress('S');
    }

    OperadorScript& op() { return *inst->operador; }
    int64_t Conta(const std::string& sql) { return DM().dbPDV->Consulta(sql)->Field(0).AsInteger(); }
    int Lookups() {
        const auto e = srv.Estado();
        return e["por_evento"].contains("ComandaPDV") ? 1 : 0;
    }
    struct Vinculo {
        int num, com, pdv;
        std::string dha;
        int trn;
    };
    std::vector<Vinculo> Vinculos() {
        std::vector<Vinculo> v;
        auto q =
            DM().dbPDV->Consulta("select ComNum,ComCom,ComPdv,CupDHA,CupTrn from tmcom000 order by rowid");
        for (q->First(); !q->Eof(); q->Next())
            v.push_back({int(q->Field(0).AsInteger()), int(q->Field(1).AsInteger()),
                         int(q->Field(2).AsInteger()), q->Field(3).AsString(), int(q->Field(4).AsInteger())});
        return v;
    }
    std::string LogErro() { return Le(Caminhos::Log() + "logErro.log"); }

    std::unique_ptr<InstalacaoTeste> inst;
    PastaTemp dados;
    ServidorBO srv;
    int porta = 0;
    TelaMainMuda telaMain;
    TelaComanda tela;
    std::unique_ptr<TEcf> ecf;
    std::shared_ptr<TProduto> prod;
    ISistema sistema;  // the transfer program is never started here
    std::unique_ptr<TMainVenda> mainVenda;
    std::unique_ptr<TVendaComandaMain> venda;
    std::unique_ptr<TImpCom> imp;
};

// ---- the number box --------------------------------------------------------------------

TEST(ImpComNumero, OQueONumeroDigitadoE) {
    struct Caso {
        const char* texto;
        std::optional<int> numero;
    };
    const Caso casos[] = {{"", std::nullopt},
                          {"0", std::nullopt},
                          {"000", std::nullopt},
                          {"abc", std::nullopt},
                          {"12a", std::nullopt},
                          {"-3", std::nullopt},
                          {"1.5", std::nullopt},
                          {"9999999999", std::nullopt},
                          {"7", 7},
                          {" 12 ", 12},
                          {"000042", 42},
                          {"999999", 999999}};
    for (const auto& c : casos) EXPECT_EQ(ImpCom::LeNumero(c.texto), c.numero) << "'" << c.texto << "'";
}

// Nothing, 0 or letters and Enter: the box is emptied and keeps the focus; the back office
// is not asked.
TEST_F(Comanda, NumeroInvalidoFicaNaDigitacaoSemConsultar) {
    Abre();
    for (const char* t : {"", "0", "000", "abc", "1x"}) {
        tela.numero = "?";
        tela.foco.clear();
        Digita(t);
        EXPECT_EQ(imp->Estado(), TImpCom::TEstado::Numero) << t;
        EXPECT_EQ(tela.numero, "") << t;
        EXPECT_EQ(tela.foco, "numero") << t;
        EXPECT_EQ(tela.altura, ImpCom::kAlturaNumero) << t;
    }
    EXPECT_EQ(Lookups(), 0);
    EXPECT_TRUE(op().mensagens.empty());
}

// ---- lookup and import ---------------------------------------------------------------------

TEST_F(Comanda, ComandaMostradaEImportadaPelaEntradaDeCodigo) {
    Abre();
    EXPECT_EQ(tela.altura, ImpCom::kAlturaNumero);
    Digita("1");
    ASSERT_EQ(imp->Estado(), TImpCom::TEstado::Comanda);
    EXPECT_EQ(tela.altura, ImpCom::kAlturaComanda);
    EXPECT_EQ(tela.foco, "grade");
    ASSERT_EQ(tela.linhas.size(), 2u);
    EXPECT_EQ(tela.linhas[0].PreDsc, "ARROZ TIPO 1 5KG");
    EXPECT_EQ(tela.linhas[0].PreCba, "789100000001");
    EXPECT_EQ(imp->Com().num, 7001);
    EXPECT_EQ(imp->Com().com, 1);
    EXPECT_EQ(FormatDateTime("yyyymmddhhnnss", imp->Com().dat), "20260305101500");
    EXPECT_EQ(imp->Com().tot, Currency::FromCents(5830));
    // What the back office was asked: the screen's token, the branch, the number.
    const auto pedido = srv.Estado()["por_evento"]["ComandaPDV"]["params"];
    std::map<std::string, nlohmann::json> p;
    for (const auto& x : pedido) p[x["name"]] = x.value("value", nlohmann::json());
    EXPECT_EQ(p["Token"], imp->Token());
    EXPECT_EQ(p["Filial"], 1);
    EXPECT_EQ(p["Comanda"], 1);

    // Keys other than S and N do nothing.
    imp->dbgOrcDetKeyPress('X');
    imp->dbgOrcDetKeyPress(Tecla::Enter);
    EXPECT_EQ(imp->Estado(), TImpCom::TEstado::Comanda);
    EXPECT_EQ(Conta("select count(*) from cdcup00d"), 0);

    imp->dbgOrcDetKeyPress('s');
    EXPECT_TRUE(op().mensagens.empty()) << op().mensagens.front();
    EXPECT_EQ(imp->Estado(), TImpCom::TEstado::Numero);
    EXPECT_EQ(tela.altura, ImpCom::kAlturaNumero);
    EXPECT_EQ(tela.foco, "numero");
    EXPECT_TRUE(tela.linhas.empty());
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(5830));
    EXPECT_EQ(Conta("select count(*) from cdcup00d"), 2);
    EXPECT_EQ(Conta("select count(*) from cdcup00d where CupCod=789100000001 and CupQtd=2"), 1);
    const auto v = Vinculos();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].num, 7001);
    EXPECT_EQ(v[0].com, 1);
    EXPECT_EQ(v[0].pdv, 3);
    EXPECT_EQ(v[0].dha, "20260305080000");
    EXPECT_EQ(v[0].trn, ecf->Trn());
    EXPECT_NE(v[0].trn, 0);
    // The main screen is back at quantity 1 for the cashier's next code.
    EXPECT_EQ(prod->qtd(), 1);
}

TEST_F(Comanda, NVoltaAoNumeroSemImportar) {
    Abre();
    Digita("1");
    imp->dbgOrcDetKeyPress('N');
    EXPECT_EQ(imp->Estado(), TImpCom::TEstado::Numero);
    EXPECT_EQ(tela.altura, ImpCom::kAlturaNumero);
    EXPECT_EQ(tela.numero, "");
    EXPECT_TRUE(tela.linhas.empty());
    EXPECT_EQ(Conta("select count(*) from cdcup00d"), 0);
    EXPECT_TRUE(Vinculos().empty());
}

// Two comandas in one sale: two link rows of the same sale.
TEST_F(Comanda, DuasComandasDuasLigacoesDaMesmaVenda) {
    Abre();
    Importa("1");
    Importa("2");
    EXPECT_TRUE(op().mensagens.empty());
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(5830 + 850));
    const auto v = Vinculos();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].com, 1);
    EXPECT_EQ(v[1].com, 2);
    EXPECT_EQ(v[1].num, 7002);
    EXPECT_EQ(v[0].dha, v[1].dha);
    EXPECT_EQ(v[0].trn, v[1].trn);
    EXPECT_EQ(Conta("select count(distinct CupTrn) from cdcup00d"), 1);
}

// A comanda whose lines total 0 (priced 0), and a number the back office does not know: nothing
// to import; S does nothing.
TEST_F(Comanda, TotalZeroSemConsumacao) {
    Abre();
    for (const char* n : {"3", "99", "7"}) {  // 7 belongs to branch 2
        op().mensagens.clear();
        Digita(n);
        ASSERT_EQ(op().mensagens.size(), 1u) << n;
        EXPECT_EQ(op().mensagens[0], "COMANDA|SEM CONSUMAÇÃO") << n;
        EXPECT_EQ(imp->Estado(), TImpCom::TEstado::Numero) << n;
        EXPECT_EQ(tela.altura, ImpCom::kAlturaNumero) << n;
        EXPECT_EQ(tela.foco, "numero") << n;
        imp->dbgOrcDetKeyPress('S');
    }
    EXPECT_EQ(Conta("select count(*) from cdcup00d"), 0);
    EXPECT_TRUE(Vinculos().empty());
    EXPECT_EQ(ecf->Trn(), 0);
}

// A line given back on the tab (quantity -2) is sold as 2.
TEST_F(Comanda, QuantidadeNegativaVendidaPositiva) {
    Abre();
    Digita("4");
    EXPECT_EQ(imp->Com().tot, Currency::FromCents(-1700 + 2490));
    imp->dbgOrcDetKeyPress('S');
    EXPECT_TRUE(op().mensagens.empty());
    EXPECT_EQ(Conta("select count(*) from cdcup00d where CupCod=789100000003 and CupQtd=2 and CupTot=17"), 1);
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(1700 + 2490));
    EXPECT_EQ(Vinculos().size(), 1u);
}

// A line of quantity 0 is not sold (not as 1 either); the rest of the comanda is.
TEST_F(Comanda, QuantidadeZeroNaoVende) {
    Abre();
    Importa("8");
    EXPECT_TRUE(op().mensagens.empty());
    EXPECT_EQ(Conta("select count(*) from cdcup00d"), 1);
    EXPECT_EQ(Conta("select count(*) from cdcup00d where CupCod=789100000003"), 1);
    EXPECT_EQ(ecf->TotCup(), Currency::FromCents(850));
    EXPECT_EQ(Vinculos().size(), 1u);
}

// An item the catalogue does not know stops the import at its line: the line before stays
// in the sale, the one after is not rung up, no link row; the cashier told, the log says which.
TEST_F(Comanda, ItemDesconhecidoParaNaLinha) {
    Abre();
    Importa("5");
    ASSERT_FALSE(op().mensagens.empty());
    EXPECT_EQ(op().mensagens.front(), "Produto não Cadastrado|");
    EXPECT_EQ(op().mensagens.back(), "PROBLEMAS AO IMPORTAR|A COMANDA 5 !!!");
    EXPECT_EQ(Conta("select count(*) from cdcup00d"), 1);
    EXPECT_EQ(Conta("select count(*) from cdcup00d where CupCod=789100000001"), 1);
    EXPECT_TRUE(Vinculos().empty());
    EXPECT_EQ(imp->Estado(), TImpCom::TEstado::Numero);
    EXPECT_EQ(tela.foco, "numero");
    const std::string log = LogErro();
    EXPECT_NE(log.find("Abrindo arquivo de Comanda : "), std::string::npos) << log;
    EXPECT_NE(log.find("7890000000017"), std::string::npos) << log;
    // The screen goes on: another comanda goes into the same sale.
    Importa("2");
    EXPECT_EQ(Vinculos().size(), 1u);
    EXPECT_EQ(Conta("select count(distinct CupTrn) from cdcup00d"), 1);
}

// A description with an apostrophe travels, shows and is stored as it is.
TEST_F(Comanda, ApostrofoNaDescricao) {
    Abre();
    Digita("6");
    ASSERT_EQ(tela.linhas.size(), 1u);
    EXPECT_EQ(tela.linhas[0].PreDsc, "BISCOITO D'OURO 200G");
    imp->dbgOrcDetKeyPress('S');
    EXPECT_TRUE(op().mensagens.empty());
    auto q = DM().dbPDV->Consulta("select CupDsc from cdcup00d");
    ASSERT_FALSE(q->IsEmpty());
    EXPECT_EQ(q->Field(0).AsString(), "BISCOITO D'OURO 200G");
    EXPECT_EQ(Vinculos().size(), 1u);
}

// The link row the store refuses: the lines stay, no link, the cashier told.
TEST_F(Comanda, LigacaoRecusadaPeloBanco) {
    Abre();
    DM().dbPDV->Executa(
        "create trigger tst_recusa before insert on tmcom000 begin select raise(abort,'disco cheio'); end");
    Importa("2");
    EXPECT_EQ(Conta("select count(*) from cdcup00d"), 1);
    EXPECT_TRUE(Vinculos().empty());
    ASSERT_FALSE(op().mensagens.empty());
    EXPECT_EQ(op().mensagens.back(), "PROBLEMAS AO IMPORTAR|A COMANDA 2 !!!");
    EXPECT_NE(LogErro().find("disco cheio"), std::string::npos);
}

// The same comanda twice in one sale: refused before the back office is asked, its lines
// not rung up again, one link row; the core refuses a second link too. A new sale takes it.
TEST_F(Comanda, MesmaComandaDuasVezesNaVendaRecusada) {
    Abre();
    Importa("1");
    ASSERT_EQ(Vinculos().size(), 1u);
    const Currency total = ecf->TotCup();
    const auto perguntas = srv.Estado()["requisicoes"];
    op().mensagens.clear();
    Digita(" 1");
    EXPECT_EQ(imp->Estado(), TImpCom::TEstado::Numero);
    ASSERT_EQ(op().mensagens.size(), 1u);
    EXPECT_EQ(op().mensagens.back(), "COMANDA 1|JÁ IMPORTADA NESTA VENDA");
    EXPECT_EQ(tela.foco, "numero");
    EXPECT_EQ(srv.Estado()["requisicoes"], perguntas);  // the back office not asked again
    EXPECT_EQ(ecf->TotCup(), total);
    EXPECT_EQ(Conta("select count(*) from cdcup00d"), 2);
    EXPECT_EQ(ecf->LigaComanda(7001, 1), TResLigaComanda::JaLigada);
    EXPECT_EQ(Vinculos().size(), 1u);
    // Another comanda still goes into the sale.
    Importa("2");
    EXPECT_EQ(Vinculos().size(), 2u);
}

// A comanda another terminal took: the back office says which (EmUso), sends no lines, and
// the cashier is told; a comanda nobody took still comes.
TEST_F(Comanda, ComandaTomadaPorOutroPdvRecusada) {
    Abre();
    TelaComanda outraTela;
    TImpCom outro(outraTela, *venda);
    outro.pFil = 1;
    outro.pEcf = 7;
    ASSERT_TRUE(outro.FormShow());
    outro.edtOrcKeyPress(Tecla::Enter, "1");  // terminal 7 looks comanda 1 up first
    ASSERT_EQ(outro.Estado(), TImpCom::TEstado::Comanda);
    outro.Fecha();
    op().mensagens.clear();

    Digita("1");
    EXPECT_EQ(imp->Estado(), TImpCom::TEstado::Numero);
    ASSERT_EQ(op().mensagens.size(), 1u);
    EXPECT_EQ(op().mensagens.back(), "COMANDA 1 EM USO|NO PDV 7");
    EXPECT_TRUE(imp->Linhas().empty());
    EXPECT_EQ(tela.foco, "numero");
    EXPECT_EQ(Conta("select count(*) from cdcup00d"), 0);
    EXPECT_TRUE(Vinculos().empty());

    // The terminal that took it may look it up again; another comanda is free.
    Importa("2");
    EXPECT_EQ(Vinculos().size(), 1u);
}

TEST_F(Comanda, LigacaoSemVendaAbertaNaoGrava) {
    EXPECT_EQ(ecf->LigaComanda(7001, 1), TResLigaComanda::SemVenda);
    EXPECT_TRUE(Vinculos().empty());
}

// ---- the back office ----------------------------------------------------------------------

// A line the terminal cannot read: logged, the cashier told, nothing imported.
TEST_F(Comanda, LinhaIlegivelProblemasAoProcessar) {
    Abre({"--fault", "sem-campo=OrcTot@ComandaPDV"});
    Digita("1");
    ASSERT_EQ(op().mensagens.size(), 1u);
    EXPECT_EQ(op().mensagens[0], "PROBLEMAS AO PROCESSAR|SUA SOLICITAÇÃO !!!");
    EXPECT_EQ(imp->Estado(), TImpCom::TEstado::Numero);
    EXPECT_NE(LogErro().find("Abrindo arquivo de Comanda : "), std::string::npos);
    EXPECT_EQ(Conta("select count(*) from cdcup00d"), 0);
}

// No communication during the lookup: the message, and the screen closes, releasing its token.
TEST_F(Comanda, SemComunicacaoFechaATela) {
    const std::vector<std::vector<std::string>> falhas = {{"--fault", "http=500@ComandaPDV"},
                                                          {"--fault", "resultado=Falha no banco@ComandaPDV"},
                                                          {"--fault", "malformado@ComandaPDV"},
                                                          {"--fault", "truncado@ComandaPDV"}};
    for (const auto& f : falhas) {
        tela = TelaComanda();
        Abre(f);
        Digita("1");
        ASSERT_EQ(op().mensagens.size(), 1u) << f[1];
        EXPECT_EQ(op().mensagens[0], "TEMPORARIAMENTE SEM|COMUNICAÇÃO !!!") << f[1];
        EXPECT_TRUE(tela.fechou) << f[1];
        EXPECT_EQ(imp->Estado(), TImpCom::TEstado::Fechada) << f[1];
        EXPECT_TRUE(srv.Estado()["tokens"].empty()) << f[1];
        imp.reset();
        srv.Para();
    }
    EXPECT_EQ(Conta("select count(*) from cdcup00d"), 0);
}

TEST_F(Comanda, RetaguardaParadaFechaATela) {
    Abre();
    srv.Para();
    Digita("1");
    ASSERT_EQ(op().mensagens.size(), 1u);
    EXPECT_EQ(op().mensagens[0], "TEMPORARIAMENTE SEM|COMUNICAÇÃO !!!");
    EXPECT_TRUE(tela.fechou);
}

// No token when the screen shows: the login's error, and the screen is abandoned.
TEST_F(Comanda, SemTokenAbandonaATela) {
    Inicia({"--fault", "credenciais"});
    imp = std::make_unique<TImpCom>(tela, *venda);
    imp->pFil = 1;
    imp->pEcf = 3;
    EXPECT_FALSE(imp->FormShow());
    ASSERT_EQ(op().mensagens.size(), 1u);
    EXPECT_EQ(op().mensagens[0].rfind("Erro de Conexão : ", 0), 0u) << op().mensagens[0];
    EXPECT_TRUE(tela.fechou);
    EXPECT_EQ(Lookups(), 0);
}

// Escape releases the token, in the number box and in the grid.
TEST_F(Comanda, EscapeLiberaOToken) {
    for (bool naGrade : {false, true}) {
        tela = TelaComanda();
        Abre();
        const auto e = srv.Estado();
        ASSERT_EQ(e["tokens"].size(), 1u);
        EXPECT_EQ(e["por_evento"]["LoginIOT"]["params"][1]["value"], "<FIL>001<PDV>003");
        if (naGrade) {
            Digita("1");
            imp->dbgOrcDetKeyPress(Tecla::Escape);
        } else {
            imp->edtOrcKeyPress(Tecla::Escape, "12");
        }
        EXPECT_TRUE(tela.fechou);
        EXPECT_TRUE(srv.Estado()["tokens"].empty());
        EXPECT_EQ(srv.Estado()["logouts"], 1);
        imp.reset();
        srv.Para();
    }
}

}  // namespace
