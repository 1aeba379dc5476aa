// The transfer program (bin/TavTrfPDV) against the back-office stand-in: a till rings up
// sales, a cancellation, a withdrawal, a supply, a receipt on account and a cash closing
// through the real fiscal core; the program, started as the terminal starts it, sends them;
// the back office's own database must then hold each record once, and every flag at the
// till say "sent". Also: a record the back office refuses, a back office that cannot be
// reached, a second copy, and a program (and a back office) killed at random instants.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "ServidorBO.h"
#include "backoffice/transferencia/uSaidaTransf.h"
#include "backoffice/transferencia/uTransfLocal.h"
#include "backoffice/uDMRetaguarda.h"
#include "common/Paths.h"
#include "common/ports/ISistema.h"
#include "fiscal/produto/uProduto.h"
#include "fiscal/uEcf.h"
#include "frontend/main/core/uVendaEcf.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/Instalacao.h"
#include "tests/support/LojaTeste.h"

namespace {

using Transf::TSaida;

using loja_teste::GravaTexto;
using loja_teste::LeTexto;

constexpr const char* kUsuario = "loja12";
constexpr const char* kSenha = "s3nha-da-loja-12";

const std::string kPrograma = std::string(ZORBAL_BINARY_DIR) + "/tools/tav-trf-pdv/TavTrfPDV";

// One record as the back office keys it: set, terminal, session, transaction, sequence, order.
using Chave = std::tuple<std::string, int64_t, std::string, int64_t, int64_t, int64_t>;

class Transferencia : public ::testing::Test {
  protected:
    void SetUp() override {
        inst = std::make_unique<InstalacaoTeste>(true);
        movimento = dados.Caminho() + "/movimento.db";
        bo.Inicia({"--movimento", movimento, "--user", kUsuario, "--password", kSenha});
        porta = bo.Porta();
        GravaTexto(Caminhos::ConfigIni(),
                   "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\n[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\n"
                   "[SISTEMA]\nFILIAL=1\nPDV=3\n[MENU]\nBANCO DE DADOS=S\n");
        loja_teste::ApontaRetaguardaComConta(porta, kUsuario, kSenha);
        loja_teste::CadastraItens({{789100000001LL, 1, "ARROZ TIPO 1 5KG", 24.90},
                                   {789100000003LL, 3, "FEIJAO 1KG", 8.50},
                                   {789100000004LL, 4, "CAFE D'OURO 500G", 15.75}});
        loja_teste::CadastraOperador("007", "MARIA", 5);
        loja_teste::CadastraCliente({12, "JOSE DA SILVA", "RUA A 1", "CENTRO", "52998224725", 500, -80});
        ecf = std::make_unique<TEcf>(DependenciasDoProcesso());
        CriaDM();
        ASSERT_EQ(ecf->IdEcf(), 0);
        ASSERT_EQ(ecf->IdOper("007", "MARIA", 5, Currency::FromUnits(100), true), 0);
        DM().AtualizaSis();
        ecf->SetDHA(DM().SisDHA());
        ecf->SetIdCod("007");
    }
    void TearDown() override {
        ecf.reset();
        LiberaDM();
        bo.Para();
        inst.reset();
    }

    // A sale through the fiscal core, paid in cash (the change, if any, is a row of its own).
    int Vende(const std::vector<std::string>& codigos, Currency dinheiro) {
        ecf->SetTip("V");
        TVendaEcf venda(*ecf);
        TProduto produto;
        produto.Setecf_model(ecf->ImpNow());
        for (const auto& cod : codigos) {
            produto.limpa();
            produto.cod = cod;
            produto.Setqtd(1);
            EXPECT_EQ(produto.busca(), ResultadoProduto::Pronto) << cod;
            if (venda.Estado() == "Livre") EXPECT_EQ(venda.ImpCab(1, "N"), TResAbertura::Aberta);
            EXPECT_EQ(venda.vender(produto), TResVenda::Registrada);
            EXPECT_EQ(venda.SalvarItemNoCupom(), TResItem::Gravado);
        }
        const int trn = ecf->Trn();
        EXPECT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
        EXPECT_EQ(ecf->RegistraPagamento({"DIN", dinheiro}, 2), TResRegistraPag::Aceito);
        EXPECT_EQ(ecf->JaPago(2), TResJaPago::Pago);
        if (!ecf->UltTrc().IsZero())
            EXPECT_EQ(ecf->GravaPagamento({"TRC", ecf->UltTrc()}), TResGravaPag::Gravado);
        EXPECT_EQ(ecf->FechaCupom(2), TResFechamento::Fechado);
        EXPECT_EQ(ecf->ConcluirVenda(), TResConclusao::Concluida);
        return trn;
    }

    // A payment on a customer's account, as the receivables screen makes it.
    void Recebe(Currency valor) {
        ecf->SetTip("R");
        ecf->SetTotPag(Currency());
        EXPECT_EQ(ecf->LimparCupomVenda(), 0);
        EXPECT_EQ(ecf->ImpCab(5, "N"), TResAbertura::Aberta);
        ecf->SetTotCup(valor);
        ecf->SetConsCod(12);
        ecf->SetConsNom("JOSE DA SILVA");
        ecf->SetConsCpf("52998224725");
        EXPECT_EQ(ecf->IniciaPag(5), TResIniciaPag::Iniciado);
        EXPECT_EQ(ecf->RegistraRecebimento({"DIN", valor}), TResRecebimento::Gravado);
        EXPECT_EQ(ecf->ConcluiRecebimento(Currency::FromUnits(-80)), TResRecebimento::Gravado);
        ecf->SetTip("V");
        EXPECT_EQ(ecf->LimparCupomVenda(), 0);
    }

    // The program as the terminal starts it: the installation's root, no arguments but the
    // batch size (and `opcao`, when given). `matarEmMs`: kill it (SIGKILL) after that long,
    // unless it ended first; `aposUmLote`: the clock starts when the first batch of the run
    // was flagged.
    int Roda(int lote = 0, int matarEmMs = -1, bool aposUmLote = false, const char* opcao = nullptr) {
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("TAVRI_PDV_ROOT", Caminhos::Raiz().c_str(), 1);
            const std::string n = std::to_string(lote);
            std::vector<const char*> args{kPrograma.c_str()};
            if (lote > 0) args.insert(args.end(), {"--lote", n.c_str()});
            if (opcao) args.push_back(opcao);
            args.push_back(nullptr);
            execv(kPrograma.c_str(), const_cast<char* const*>(args.data()));
            _exit(127);
        }
        int st = 0;
        if (matarEmMs >= 0) {
            const int64_t inicio = aposUmLote ? Enviados() : 0;
            while (aposUmLote && Enviados() == inicio) {
                if (waitpid(pid, &st, WNOHANG) == pid)
                    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(matarEmMs);
            while (std::chrono::steady_clock::now() < limite) {
                if (waitpid(pid, &st, WNOHANG) == pid)
                    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            kill(pid, SIGKILL);
        }
        waitpid(pid, &st, 0);
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }

    // What the till holds, keyed as the back office keys it, with the flags.
    std::map<Chave, std::string> Terminal() {
        std::map<Chave, std::string> m;
        auto& db = *DM().dbPDV;
        auto junta = [&](const char* conj, const std::string& sql) {
            auto rs = db.Consulta(sql);
            for (rs->First(); !rs->Eof(); rs->Next())
                m[{conj, rs->Field(0).AsInteger(), rs->Field(1).AsString(), rs->Field(2).AsInteger(),
                   rs->Field(3).AsInteger(), rs->Field(4).AsInteger()}] = rs->Field(5).AsString();
        };
        // A transaction still being rung up is not the back office's yet.
        junta("Cabecalhos",
              "select PagPdv,PagDHA,PagTrn,0,0,PagTrf from cdcup00c where PagDev<>'-' or PagTip='R'");
        junta("Itens", "select CupPdv,CupDHA,CupTrn,CupSeq,0,CupTrf from cdcup00d");
        junta(
            "Pagamentos",
            "select PagPdv,PagDHA,PagTrn,PagSeq,(select count(*) from cdpag000 q where q.PagPdv=p.PagPdv and "
            "q.PagDHA=p.PagDHA and q.PagTrn=p.PagTrn and q.PagSeq=p.PagSeq and q.rowid<=p.rowid),PagTrf "
            "from cdpag000 p");
        junta("Documentos", "select CupPdv,CupDHA,CupTrn,0,0,CupTrf||CupTrfInt from cdcup00x");
        junta("Cancelamentos", "select CupPdv,CupDHA,CupTrn,0,0,CupTrf||CupTrfInt from cdcup00xc");
        // Without flags of their own: they go with their sale's header (this till is terminal 3).
        junta("Cartoes", "select 3,TefDHA,TefTrn,TefSeq,0,'S' from cdtef000");
        junta("Comandas", "select ComPdv,CupDHA,CupTrn,ComCom,0,'S' from tmcom000");
        return m;
    }

    // What the back office holds: the key and how many versions of the record it took.
    std::map<Chave, int64_t> Retaguarda() {
        std::map<Chave, int64_t> m;
        TSQLiteConexao db(movimento);
        auto rs = db.Consulta("select conjunto,pdv,dha,trn,seq,ord,versoes from registros");
        for (rs->First(); !rs->Eof(); rs->Next())
            m[{rs->Field(0).AsString(), rs->Field(1).AsInteger(), rs->Field(2).AsString(),
               rs->Field(3).AsInteger(), rs->Field(4).AsInteger(), rs->Field(5).AsInteger()}] =
                rs->Field(6).AsInteger();
        return m;
    }

    // Every record of the till at the back office once, nothing else there, every flag "sent".
    void ConfereTudoEnviado() {
        const auto t = Terminal();
        const auto r = Retaguarda();
        std::set<Chave> kt, kr;
        for (const auto& [k, flag] : t) {
            kt.insert(k);
            EXPECT_TRUE(flag == "S" || flag == "SS")
                << std::get<0>(k) << " " << std::get<2>(k) << "/" << std::get<3>(k) << " flag " << flag;
        }
        for (const auto& [k, v] : r) kr.insert(k);
        EXPECT_EQ(kt, kr);
    }

    // tools/concilia over this installation and its back office: 0 everything agrees.
    int Concilia() { return loja_teste::ExecutaNaRaiz(loja_teste::Concilia()); }

    int64_t Enviados() {
        return DM().dbPDV->Consulta("select count(*) from cdcup00d where CupTrf='S'")->Field(0).AsInteger();
    }

    std::string Log() { return LeTexto(Caminhos::Log() + "TavTrfPDV.log"); }

    std::unique_ptr<InstalacaoTeste> inst;
    PastaTemp dados;
    ServidorBO bo;
    int porta = 0;
    std::string movimento;
    std::unique_ptr<TEcf> ecf;
};

TEST_F(Transferencia, CaixaInteiroChegaUmaVezEUmaSegundaRodadaNadaEnvia) {
    const int primeira = Vende({"789100000001", "789100000003"}, Currency::FromUnits(50));  // with change
    Vende({"789100000004"}, Currency::FromCents(1575));
    const int cancelada = Vende({"789100000003", "789100000003"}, Currency::FromUnits(17));
    ASSERT_EQ(ecf->CncCup(1, 0), 0);
    // The fiscal XML of a document and of a cancellation, stored as the document store
    // stores them (the non-fiscal receipt issues none): they travel as texts, accents and
    // apostrophes included.
    auto& dbx = *DM().dbPDV;
    const std::string chave = "35260312345678000195650010000000011000000010";
    dbx.Executa(
        "insert into cdcup00x (CupFil,CupPdv,CupDHA,CupTrn,CupCup,CupSer,CupXML,CupChv,CupSes,CupDHI) "
        "values (1,3,?,?,1,'',?,?,0,'20260305081000')",
        {ecf->DHA(), primeira, "<NFe><xProd>CAFÉ D'OURO</xProd></NFe>", chave});
    dbx.Executa(
        "insert into cdcup00xc (CupPdv,CupDHA,CupTrn,CupCup,CupXML,CupChv,CupSes) values (3,?,?,3,?,?,0)",
        {ecf->DHA(), cancelada, "<procEventoNFe>cancelamento</procEventoNFe>", chave});
    ASSERT_EQ(ecf->FazSangria("TROCO", Currency::FromUnits(30), TIdOper{"002", "GERENTE", 5}), 0);
    ASSERT_EQ(ecf->FazSuprimento("MOEDAS", Currency::FromUnits(20), TIdOper{"002", "GERENTE", 5}), 0);
    Recebe(Currency::FromUnits(40));
    ASSERT_EQ(ecf->IdOper("", "", 0, Currency::FromUnits(118), true), 0);

    auto& db = *DM().dbPDV;
    EXPECT_EQ(db.Consulta("select count(*) from cdpag000 where PagEsp in ('INI','FIM','SAN','SUP')")
                  ->Field(0)
                  .AsInteger(),
              4);
    ASSERT_EQ(Roda(), int(TSaida::Enviado)) << Log();
    ConfereTudoEnviado();
    const auto antes = Retaguarda();
    EXPECT_GE(antes.size(), 17u);
    // The cancelled sale reached the back office as cancelled.
    {
        TSQLiteConexao r(movimento);
        auto rs = r.Consulta(
            "select json_extract(dados,'$.PagDev') from registros where conjunto='Cabecalhos' and trn=?",
            {cancelada});
        ASSERT_FALSE(rs->IsEmpty());
        EXPECT_EQ(rs->Field(0).AsString(), "S");
    }
    EXPECT_NE(Log().find("gravados="), std::string::npos);
    EXPECT_EQ(Concilia(), 0);

    // Nothing left: the second run sends nothing and changes nothing at the back office.
    ASSERT_EQ(Roda(), int(TSaida::Enviado)) << Log();
    EXPECT_EQ(Retaguarda(), antes);
    const std::string log = Log();
    EXPECT_NE(log.rfind("gravados=0 ja=0 recusados=0 lotes=0"), std::string::npos) << log;

    // A withdrawal the back office lost shows in the reconciliation.
    TSQLiteConexao(movimento).Executa(
        "delete from registros where conjunto='Pagamentos' and json_extract(dados,'$.PagEsp')='SAN'");
    EXPECT_EQ(Concilia(), 1);
}

// A sale cancelled after it was sent goes again (flag "O"), and the back office takes the
// new version in place of the old one: still one record.
TEST_F(Transferencia, CancelamentoDepoisDeEnviadoSubstituiORegistro) {
    const int trn = Vende({"789100000001"}, Currency::FromCents(2490));
    ASSERT_EQ(Roda(), int(TSaida::Enviado)) << Log();
    ASSERT_EQ(ecf->CncCup(1, 0), 0);
    auto& db = *DM().dbPDV;
    EXPECT_EQ(db.Consulta("select PagTrf from cdcup00c where PagTrn=?", {trn})->Field(0).AsString(), "O");
    ASSERT_EQ(Roda(), int(TSaida::Enviado)) << Log();
    ConfereTudoEnviado();
    TSQLiteConexao r(movimento);
    auto rs = r.Consulta(
        "select json_extract(dados,'$.PagDev'),versoes from registros where conjunto='Cabecalhos' and trn=?",
        {trn});
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Field(0).AsString(), "S");
    EXPECT_EQ(rs->Field(1).AsInteger(), 2);
}

// A record the back office refuses is set aside ("R") with its reason in the log; the rest
// goes; the next run does not send it again.
TEST_F(Transferencia, RecusadoFicaDeLadoSemSegurarOResto) {
    auto& db = *DM().dbPDV;
    db.Executa(
        "insert into cdcup00d (CupFil,CupPdv,CupDHA,CupTrn,CupSeq,CupDsc,CupQtd,CupTot,CupTrf) "
        "values (1,3,'2026',77,1,'LINHA PERDIDA',1,1,'N')");
    Vende({"789100000001"}, Currency::FromCents(2490));
    ASSERT_EQ(Roda(), int(TSaida::ComRecusas)) << Log();
    EXPECT_EQ(db.Consulta("select CupTrf from cdcup00d where CupTrn=77")->Field(0).AsString(), "R");
    EXPECT_EQ(
        db.Consulta("select count(*) from cdcup00d where CupTrf<>'S' and CupTrn<>77")->Field(0).AsInteger(),
        0);
    EXPECT_NE(Log().find("recusado Itens 3/2026/77: "), std::string::npos) << Log();
    const auto antes = Retaguarda();
    ASSERT_EQ(Roda(), int(TSaida::Enviado)) << Log();
    EXPECT_EQ(Retaguarda(), antes);
    // Every run counts what still waits set aside, so it is never out of sight.
    EXPECT_NE(Log().rfind("de_lado=1 "), std::string::npos) << Log();

    // Sent again on request: still without a header, refused again and set aside again; once
    // its header is there, it goes.
    ASSERT_EQ(Roda(0, -1, false, "--reenvia-recusados"), int(TSaida::ComRecusas)) << Log();
    EXPECT_NE(Log().rfind("reenviados 1 recusados; "), std::string::npos) << Log();
    EXPECT_EQ(db.Consulta("select CupTrf from cdcup00d where CupTrn=77")->Field(0).AsString(), "R");
    db.Executa(
        "insert into cdcup00c (PagFil,PagPdv,PagDHA,PagTrn,PagTip,PagDev,PagTot,PagTrf) "
        "values (1,3,'20260101000000',77,'V','N',1,'N')");
    db.Executa("update cdcup00d set CupDHA='20260101000000' where CupTrn=77");
    ASSERT_EQ(Roda(0, -1, false, "--reenvia-recusados"), int(TSaida::Enviado)) << Log();
    EXPECT_EQ(db.Consulta("select CupTrf from cdcup00d where CupTrn=77")->Field(0).AsString(), "S");
    EXPECT_NE(Log().rfind("de_lado=0 "), std::string::npos) << Log();
}

// A receivable the back office refused is still the customer's payment: the balance keeps
// it (the back office does not have it) and tells how many such movements there are.
TEST_F(Transferencia, RecebimentoRecusadoFicaNoSaldoLocal) {
    // The terminal's own back-office link asks the balance (the stand-in knows none: 0).
    InstalaRetaguardaDM(Sistema(), TPastas(Caminhos::Raiz()));
    struct Desfaz {
        ~Desfaz() { DefineRetaguardaDM(nullptr); }
    } desfaz;
    Recebe(Currency::FromUnits(40));
    // The stand-in's balance of customer 12 is 0: what shows is this terminal's own.
    TSaldoCliente s = ecf->SaldoCliente(12);
    ASSERT_EQ(s.origem, TSaldoCliente::Origem::Retaguarda);
    EXPECT_EQ(s.saldo, Currency::FromUnits(40));
    EXPECT_EQ(s.recusados, 0);

    // The back office refuses every record of the receivable, through the transfer's own
    // flagging of a refusal.
    Transf::TMovimentoLocal local(*DM().dbPDV, 1);
    std::vector<Transf::TUnidade> lidas;
    for (const auto& k : local.Pendentes()) {
        bool aberta = false;
        lidas.push_back(local.Le(k, aberta));
    }
    std::vector<std::pair<const Transf::TRegistro*, Transf::TSituacao>> resp;
    for (const auto& u : lidas)
        for (const auto& r : u.registros)
            resp.emplace_back(&r, u.trn == 0 ? Transf::TSituacao::Gravado : Transf::TSituacao::Recusado);
    ASSERT_GT(local.Marca(resp), 0);
    EXPECT_GT(local.DeLado(), 0);
    s = ecf->SaldoCliente(12);
    EXPECT_EQ(s.saldo, Currency::FromUnits(40));
    EXPECT_EQ(s.recusados, 1);

    // Taken at last: the back office has it (its balance would say so), nothing is added.
    ASSERT_GT(local.Reenvia(), 0);
    ASSERT_EQ(Roda(), int(TSaida::Enviado)) << Log();
    s = ecf->SaldoCliente(12);
    EXPECT_EQ(s.saldo, Currency());
    EXPECT_EQ(s.recusados, 0);
}

// Card transactions and comandas go with their sale's header, the branch is the terminal's
// on every record, and a cancellation sent later carries the card rows as they stand then.
TEST_F(Transferencia, CartoesEComandasVaoComAVendaNaFilialDoTerminal) {
    // This terminal is branch 2; the till's rows still carry the columns' default 1.
    std::string ini = LeTexto(Caminhos::ConfigIni());
    ini.replace(ini.find("FILIAL=1"), 8, "FILIAL=2");
    GravaTexto(Caminhos::ConfigIni(), ini);
    ecf->SetTip("V");
    TVendaEcf venda(*ecf);
    TProduto produto;
    produto.Setecf_model(ecf->ImpNow());
    produto.cod = "789100000001";
    produto.Setqtd(1);
    ASSERT_EQ(produto.busca(), ResultadoProduto::Pronto);
    ASSERT_EQ(venda.ImpCab(1, "N"), TResAbertura::Aberta);
    ASSERT_EQ(venda.vender(produto), TResVenda::Registrada);
    ASSERT_EQ(venda.SalvarItemNoCupom(), TResItem::Gravado);
    const int trn = ecf->Trn();
    ASSERT_EQ(ecf->LigaComanda(501, 17), TResLigaComanda::Ligada);
    ASSERT_EQ(ecf->LigaComanda(502, 18), TResLigaComanda::Ligada);
    ASSERT_EQ(ecf->IniciaPag(2), TResIniciaPag::Iniciado);
    ASSERT_EQ(ecf->RegistraPagamento({"TEF", Currency::FromCents(2490)}, 2), TResRegistraPag::Aceito);
    // The card transaction's row, as the card route stores it once approved.
    DM().dbPDV->Executa(
        "insert into cdtef000 (TefDHA,TefTrn,TefSeq,TefRede,TefNSU,TefTot,TefAut,TefSit) "
        "values (?,?,1,'REDE X','000123',24.90,'AUT9','T')",
        {ecf->DHA(), trn});
    ASSERT_EQ(ecf->JaPago(2), TResJaPago::Pago);
    ASSERT_EQ(ecf->FechaCupom(2), TResFechamento::Fechado);
    ASSERT_EQ(ecf->ConcluirVenda(), TResConclusao::Concluida);

    ASSERT_EQ(Roda(), int(TSaida::Enviado)) << Log();
    ConfereTudoEnviado();
    TSQLiteConexao r(movimento);
    auto conta = [&](const char* sql) { return r.Consulta(sql)->Field(0).AsInteger(); };
    EXPECT_EQ(conta("select count(*) from registros where filial<>2"), 0);
    // Every record names the branch it was sent for, whatever column it keeps it in.
    EXPECT_EQ(conta("select count(*) from registros where coalesce(json_extract(dados,'$.PagFil'),"
                    "json_extract(dados,'$.CupFil'),json_extract(dados,'$.TefFil'),"
                    "json_extract(dados,'$.ComFil'))<>2"),
              0);
    EXPECT_EQ(conta("select count(*) from registros where conjunto='Cabecalhos' and "
                    "json_extract(dados,'$.PagFil')=2"),
              1);
    auto rs = r.Consulta(
        "select pdv,trn,seq,json_extract(dados,'$.TefNSU'),json_extract(dados,'$.TefSit') from registros "
        "where conjunto='Cartoes'");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Field(0).AsInteger(), 3);
    EXPECT_EQ(rs->Field(1).AsInteger(), trn);
    EXPECT_EQ(rs->Field(2).AsInteger(), 1);
    EXPECT_EQ(rs->Field(3).AsString(), "000123");
    EXPECT_EQ(rs->Field(4).AsString(), "T");
    rs = r.Consulta(
        "select seq,json_extract(dados,'$.ComNum') from registros where conjunto='Comandas' "
        "order by seq");
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Field(0).AsInteger(), 17);
    EXPECT_EQ(rs->Field(1).AsInteger(), 501);
    EXPECT_EQ(Concilia(), 0);

    // Nothing changed: the next run sends nothing, not even the card rows.
    ASSERT_EQ(Roda(), int(TSaida::Enviado)) << Log();
    EXPECT_NE(Log().rfind("gravados=0 ja=0 recusados=0 lotes=0"), std::string::npos) << Log();

    // The sale is cancelled and its card reversed: the header goes again, the card row with it.
    ASSERT_EQ(ecf->CncCup(1, 0), 0);
    DM().dbPDV->Executa("update cdtef000 set TefSit='C' where TefTrn=?", {trn});
    ASSERT_EQ(Roda(), int(TSaida::Enviado)) << Log();
    rs = r.Consulta("select json_extract(dados,'$.TefSit'),versoes from registros where conjunto='Cartoes'");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Field(0).AsString(), "C");
    EXPECT_EQ(rs->Field(1).AsInteger(), 2);
    EXPECT_EQ(Concilia(), 0);
}

// The answer for a row the till changed after it was read (a cancellation between the
// send and the answer) does not flag it: it keeps "N" and goes again, as it is now.
TEST_F(Transferencia, LinhaMudadaDepoisDeLidaNaoEMarcada) {
    const int trn = Vende({"789100000001", "789100000003"}, Currency::FromCents(3340));
    Transf::TMovimentoLocal local(*DM().dbPDV, 1);
    const auto pend = local.Pendentes();
    ASSERT_EQ(pend.size(), 2u);  // the opening (transaction 0) and the sale
    bool aberta = true;
    const Transf::TUnidade u = local.Le(pend[1], aberta);
    ASSERT_FALSE(aberta);
    ASSERT_EQ(u.trn, trn);
    ASSERT_EQ(u.registros.size(), 4u);  // header, two items, the payment
    DM().dbPDV->Executa("update cdcup00d set CupDev='S' where CupTrn=? and CupSeq=2", {trn});
    std::vector<std::pair<const Transf::TRegistro*, Transf::TSituacao>> resp;
    for (const auto& r : u.registros) resp.emplace_back(&r, Transf::TSituacao::Gravado);
    EXPECT_EQ(local.Marca(resp), 3);
    auto& db = *DM().dbPDV;
    EXPECT_EQ(
        db.Consulta("select CupTrf from cdcup00d where CupTrn=? and CupSeq=1", {trn})->Field(0).AsString(),
        "S");
    EXPECT_EQ(
        db.Consulta("select CupTrf from cdcup00d where CupTrn=? and CupSeq=2", {trn})->Field(0).AsString(),
        "N");
    EXPECT_EQ(db.Consulta("select PagTrf from cdcup00c where PagTrn=?", {trn})->Field(0).AsString(), "S");
}

TEST_F(Transferencia, SemRetaguardaNadaMudaEOutraCopiaSaiLogo) {
    Vende({"789100000001"}, Currency::FromCents(2490));
    bo.Para();
    ASSERT_EQ(Roda(), int(TSaida::SemRetaguarda));
    auto& db = *DM().dbPDV;
    EXPECT_EQ(db.Consulta("select count(*) from cdcup00d where CupTrf='N'")->Field(0).AsInteger(), 1);
    EXPECT_NE(Log().find("erro=Erro de Conexão"), std::string::npos) << Log();
    // Nothing secret in the log: the service password is not there.
    EXPECT_EQ(Log().find(kSenha), std::string::npos);

    // A copy already running: the next one leaves at once.
    const int fd = ::open((Caminhos::Tmp() + "TavTrfPDV.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(Roda(), int(TSaida::OutraCopia));
    ::close(fd);
}

// Killed at random instants, the back office killed and restarted now and then, the till
// selling meanwhile: in the end the back office holds exactly the till's records, once, and
// every flag says "sent". ZORBAL_TRF_MORTES sets the number of kills (30).
TEST_F(Transferencia, MortesAoAcasoNaoPerdemNemDobram) {
    const char* env = std::getenv("ZORBAL_TRF_MORTES");
    const int mortes = env ? std::max(1, std::atoi(env)) : 30;
    const unsigned semente = unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
    SCOPED_TRACE("semente " + std::to_string(semente));
    std::mt19937 rnd(semente);
    for (int i = 0; i < 20; ++i) Vende({"789100000001", "789100000003"}, Currency::FromUnits(40));
    std::map<int, int> saidas;
    for (int m = 0; m < mortes; ++m) {
        // The till sells between the runs: every run finds work.
        Vende({"789100000004"}, Currency::FromUnits(20));
        Vende({"789100000001", "789100000004"}, Currency::FromUnits(50));
        if (m % 10 == 5) ASSERT_EQ(ecf->CncCup(1, 0), 0);
        if (m % 7 == 3) {
            bo.Mata();
            bo.Inicia({"--movimento", movimento, "--user", kUsuario, "--password", kSenha, "--port",
                       std::to_string(porta)});
        }
        const int64_t antes = Enviados();
        // Every other kill lands just after a batch was flagged: inside the run's work.
        const int r = m % 2 ? Roda(3, int(rnd() % 15), true) : Roda(3, int(rnd() % 250));
        ++saidas[r];
        // A run killed after it had flagged something: it died in the middle of its work.
        if (r == 128 + SIGKILL && Enviados() > antes) ++saidas[-1];
        ASSERT_TRUE(r == int(TSaida::Enviado) || r == int(TSaida::SemRetaguarda) || r == 128 + SIGKILL) << r;
    }
    ASSERT_EQ(Roda(), int(TSaida::Enviado)) << Log();
    ConfereTudoEnviado();
    std::string resumo;
    for (const auto& [r, n] : saidas)
        resumo += (r < 0 ? std::string(" mortas no meio") : " saida " + std::to_string(r)) + ": " +
                  std::to_string(n);
    // The kills must fall inside the runs' work, not only before it started.
    EXPECT_GT(saidas[-1], 0) << resumo;
    std::printf("rodadas:%s\n", resumo.c_str());
}

}  // namespace
