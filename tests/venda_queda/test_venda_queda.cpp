// A sale killed at random instants. A child process rings up sales in a loop (opening,
// items, a cancellation, discount, payments with their rows, closing, concluding) and is
// killed with SIGKILL at one of 100 random moments; after each kill the database is
// checked, a fresh process starts the terminal again and finishes the sale left open on
// the cash box, and the database is checked again.
//
// Checked every time: PRAGMA integrity_check; no sale, item line or payment twice; every
// concluded sale adds up (items - discount = payments - change, and its header says so);
// a sale not concluded is the one open on its cash box, and none is left after the restart.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/Instalacao.h"

namespace {

const std::string kDHA = "20260305080000";

// Where the child is; shared with the parent through an anonymous shared mapping.
struct Compartilhado {
    std::atomic<long> passos{0};  // steps done (every database write counts one)
    std::atomic<int> fase{0};     // 0 start-up, 1 opening, 2 items, 3 payments, 4 closing, 5 concluding
    std::atomic<long> concluidas{0};
};

const char* kFases[] = {"partida", "abertura", "itens", "pagamentos", "fechamento", "conclusao"};

void escreve(const std::string& caminho, const std::string& texto) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << texto;
}

// The terminal as a process starts it: data module, fiscal core, the open session.
std::unique_ptr<TEcf> inicia() {
    CriaDM();
    auto e = std::make_unique<TEcf>(DependenciasDoProcesso());
    if (e->IdEcf() != 0) _exit(90);
    e->SetDHA(kDHA);
    e->SetTip("V");
    e->SetIdCod("001");
    e->SetIdOpe("MARIA");
    return e;
}

TEcf::TLinhaVenda item(int n, std::mt19937& rnd) {
    TEcf::TLinhaVenda l;
    l.cod = std::to_string(7891000000000LL + n);
    l.cint = n;
    l.dsc = "ITEM " + std::to_string(n);
    const bool pesado = rnd() % 4 == 0;
    l.tip = pesado ? "P" : "N";
    l.und = pesado ? "KG" : "UN";
    l.qtd = pesado ? double(100 + rnd() % 2000) / 1000.0 : double(1 + rnd() % 3);
    l.vnd = Currency::FromCents(50 + rnd() % 5000);
    l.tot = (l.vnd * l.qtd).Trunc2();
    l.ImpFed = 10.5;
    l.ImpEst = 18;
    l.icm.sit = "18";
    return l;
}

[[noreturn]] void filhoVendas(Compartilhado* c, unsigned semente) {
    std::mt19937 rnd(semente);
    auto e = inicia();
    auto passo = [&](int fase) {
        c->fase = fase;
        ++c->passos;
    };
    for (;;) {
        passo(1);
        if (e->ImpCab(1, "N") != TResAbertura::Aberta) _exit(11);
        const int n = 1 + int(rnd() % 5);
        for (int i = 0; i < n; ++i) {
            passo(2);
            e->DefineLinha(item(i + 1, rnd));
            if (e->vender() == TResVenda::Recusada) _exit(12);
            if (e->SalvarItemNoCupom() != TResItem::Gravado) _exit(13);
        }
        if (n > 2) {
            passo(2);
            if (e->CncIte(1) != TResCncIte::Cancelado) _exit(14);
        }
        passo(3);
        if (rnd() % 2) e->SetDesconto(Currency::FromCents(rnd() % 50));
        if (e->IniciaPag(2) != TResIniciaPag::Iniciado) _exit(15);
        const Currency devido = e->TotCup() - e->TotPag();
        const Currency cheque = (devido / 3).Trunc2();
        if (!cheque.IsZero()) {
            passo(3);
            if (e->RegistraPagamento({"CHQ", cheque}, 2) != TResRegistraPag::Aceito) _exit(16);
        }
        passo(3);
        if (e->RegistraPagamento({"DIN", (devido - cheque + Currency::FromCents(rnd() % 1000)).Trunc2()},
                                 2) != TResRegistraPag::Aceito)
            _exit(17);
        if (e->JaPago(2) != TResJaPago::Pago) _exit(18);
        passo(4);
        if (!e->UltTrc().IsZero() && e->GravaPagamento({"TRC", e->UltTrc()}) != TResGravaPag::Gravado)
            _exit(19);
        passo(4);
        if (e->FechaCupom(2) != TResFechamento::Fechado) _exit(20);
        passo(5);
        if (e->ConcluirVenda() != TResConclusao::Concluida) _exit(21);
        ++c->concluidas;
    }
}

// What the restart finds on box 1, and how it ended.
enum class Retomada { Nada, Aberta, Fechada };

[[noreturn]] void filhoRetoma() {
    auto e = inicia();
    const int trn = e->GetTrn4Cx(1);
    if (trn == 0) _exit(int(Retomada::Nada));
    if (!e->RetomaVenda()) _exit(80);
    auto cab = DM().dbPDV->Consulta("select PagDev from cdcup00c where PagDHA=? and PagTrn=?", {kDHA, trn});
    if (cab->FieldByName("PagDev").AsString() == "N") {
        // Closed before the crash: only the conclusion was missing.
        if (e->ConcluirVenda() != TResConclusao::Concluida) _exit(81);
        _exit(int(Retomada::Fechada));
    }
    // Still open: the operator goes on ringing up and takes the payment.
    std::mt19937 rnd(trn);
    e->DefineLinha(item(9, rnd));
    if (e->vender() == TResVenda::Recusada || e->SalvarItemNoCupom() != TResItem::Gravado) _exit(82);
    if (e->IniciaPag(2) != TResIniciaPag::Iniciado) _exit(83);
    const Currency falta = e->TotCup() - e->TotPag();
    if (falta > Currency() && e->RegistraPagamento({"DIN", falta}, 2) != TResRegistraPag::Aceito) _exit(84);
    if (e->JaPago(2) != TResJaPago::Pago) _exit(85);
    // The change is worked out again; a change row left by the crash is replaced.
    if (e->GravaPagamento({"TRC", e->UltTrc()}) != TResGravaPag::Gravado) _exit(86);
    if (e->FechaCupom(2) != TResFechamento::Fechado) _exit(87);
    if (e->ConcluirVenda() != TResConclusao::Concluida) _exit(88);
    _exit(int(Retomada::Aberta));
}

int64_t centavos(double v) { return std::llround(v * 100.0); }

// The rows of a sale, for a failure's message.
std::string descreve(TSQLiteConexao& db, int64_t trn) {
    std::string r = "\n";
    auto i = db.Consulta("select CupSeq,CupTot,CupDev from cdcup00d where CupTrn=? order by CupSeq", {trn});
    for (i->First(); !i->Eof(); i->Next())
        r += " item " + i->Field(0).AsString() + " " + i->Field(1).AsString() + " " + i->Field(2).AsString() +
             "\n";
    auto p =
        db.Consulta("select PagSeq,PagEsp,PagVal,PagUsd from cdpag000 where PagTrn=? order by PagSeq", {trn});
    for (p->First(); !p->Eof(); p->Next())
        r += " pag " + p->Field(0).AsString() + " " + p->Field(1).AsString() + " " + p->Field(2).AsString() +
             " " + p->Field(3).AsString() + "\n";
    return r;
}

// Checks the database; `abertasPermitidas`: sales that may still be open (on box 1).
void confere(int abertasPermitidas, const std::string& onde) {
    TSQLiteConexao db(Caminhos::TavriDat());
    EXPECT_EQ(db.Consulta("PRAGMA integrity_check")->Field(0).AsString(), "ok") << onde;
    for (const char* dup :
         {"select PagTrn from cdcup00c group by PagDHA,PagTrn having count(*)>1",
          "select CupTrn from cdcup00d group by CupDHA,CupTrn,CupSeq having count(*)>1",
          "select PagTrn from cdpag000 where PagEsp<>'DSC' group by PagDHA,PagTrn,PagSeq having count(*)>1",
          "select PagTrn from cdpag000 where PagEsp='TRC' group by PagDHA,PagTrn having count(*)>1"})
        EXPECT_TRUE(db.Consulta(dup)->IsEmpty()) << onde << ": " << dup;

    auto abertas = db.Consulta(
        "select PagTrn,PagDev from cdcup00c c where PagDev='-' or exists (select 1 from cdcup000 p where "
        "p.CupTrn=c.PagTrn)");
    EXPECT_LE(abertas->RecordCount(), abertasPermitidas) << onde;
    for (abertas->First(); !abertas->Eof(); abertas->Next()) {
        const auto trn = abertas->FieldByName("PagTrn").AsInteger();
        auto p = db.Consulta("select CupCai from cdcup000 where CupTrn=?", {trn});
        EXPECT_EQ(p->RecordCount(), 1) << onde << ": venda " << trn << " aberta fora de um caixa";
    }

    auto vendas = db.Consulta(
        "select c.PagTrn,c.PagSub,c.PagDes,c.PagTot,"
        " (select coalesce(sum(CupTot),0) from cdcup00d d where d.CupDHA=c.PagDHA and d.CupTrn=c.PagTrn and "
        "  d.CupDev='N') as itens,"
        " (select coalesce(sum(PagVal),0) from cdpag000 p where p.PagDHA=c.PagDHA and p.PagTrn=c.PagTrn and "
        "  p.PagEsp not in ('TRC','DSC')) as pagos,"
        " (select coalesce(sum(PagVal),0) from cdpag000 p where p.PagDHA=c.PagDHA and p.PagTrn=c.PagTrn and "
        "  p.PagEsp='TRC') as troco "
        "from cdcup00c c where c.PagDev='N' and not exists (select 1 from cdcup000 p where "
        "p.CupTrn=c.PagTrn)");
    for (vendas->First(); !vendas->Eof(); vendas->Next()) {
        const auto trn = vendas->FieldByName("PagTrn").AsInteger();
        const int64_t itens = centavos(vendas->FieldByName("itens").AsFloat());
        const int64_t des = centavos(vendas->FieldByName("PagDes").AsFloat());
        const int64_t pagos = centavos(vendas->FieldByName("pagos").AsFloat());
        const int64_t troco = centavos(vendas->FieldByName("troco").AsFloat());
        EXPECT_GT(itens, 0) << onde << ": venda " << trn;
        EXPECT_EQ(itens - des, pagos - troco) << onde << ": venda " << trn << descreve(db, trn);
        EXPECT_EQ(centavos(vendas->FieldByName("PagSub").AsFloat()), itens) << onde << ": venda " << trn;
        EXPECT_EQ(centavos(vendas->FieldByName("PagTot").AsFloat()), itens - des)
            << onde << ": venda " << trn;
    }
}

template <class F>
pid_t forka(F f) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        f();
        _exit(99);
    }
    return pid;
}

TEST(VendaQueda, CemQuedasEmInstantesAleatorios) {
    InstalacaoTeste inst(true);
    DefineOperador(std::make_shared<OperadorScript>());
    escreve(Caminhos::CabecDat(), "MERCADO ZORBAL\n-- assinatura --\n");
    escreve(Caminhos::ConfigIni(),
            "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\nLINFIMCUP=0\n"
            "[POSPRINTER]\nPORTA=FILE:tmp/recibo.prn\nESPACO ENTRE CUPONS=0\n");
    {
        CriaDM();
        DM().GravaSessao(kDHA, "001", 0);
        LiberaDM();
    }

    auto* c = static_cast<Compartilhado*>(
        mmap(nullptr, sizeof(Compartilhado), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(c, MAP_FAILED);
    new (c) Compartilhado();

    const unsigned semente = 20260305;
    std::mt19937 rnd(semente);
    std::map<std::string, int> porFase;
    std::map<Retomada, int> retomadas;
    long concluidas = 0;
    for (int volta = 0; volta < 100; ++volta) {
        c->passos = 0;
        c->fase = 0;
        c->concluidas = 0;
        const long alvo = 1 + long(rnd() % 40);
        const unsigned giro = rnd() % 20000;
        const pid_t filho = forka([&] { filhoVendas(c, semente + unsigned(volta)); });
        ASSERT_GT(filho, 0);
        int status = 0;
        bool morreuSozinho = false;
        while (c->passos.load() < alvo) {
            if (waitpid(filho, &status, WNOHANG) == filho) {
                morreuSozinho = true;
                break;
            }
            std::this_thread::yield();
        }
        ASSERT_FALSE(morreuSozinho) << "o processo de vendas terminou com " << WEXITSTATUS(status);
        for (volatile unsigned i = 0; i < giro; ++i) {
        }
        ++porFase[kFases[c->fase.load()]];
        kill(filho, SIGKILL);
        ASSERT_EQ(waitpid(filho, &status, 0), filho);
        ASSERT_TRUE(WIFSIGNALED(status)) << "saída " << WEXITSTATUS(status);
        concluidas += c->concluidas.load();

        confere(1, "queda " + std::to_string(volta));

        const pid_t retoma = forka([] { filhoRetoma(); });
        ASSERT_EQ(waitpid(retoma, &status, 0), retoma);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_LE(WEXITSTATUS(status), 2) << "retomada falhou com " << WEXITSTATUS(status);
        ++retomadas[Retomada(WEXITSTATUS(status))];
        confere(0, "retomada " + std::to_string(volta));
        if (HasFatalFailure() || HasFailure()) break;
    }

    TSQLiteConexao db(Caminhos::TavriDat());
    const auto total = db.Consulta("select count(*) from cdcup00c")->Field(0).AsInteger();
    std::string fases;
    for (const auto& [f, n] : porFase) fases += " " + f + "=" + std::to_string(n);
    std::printf("quedas por fase:%s\n", fases.c_str());
    std::printf("na retomada: nada aberto=%d, venda aberta terminada=%d, venda fechada concluida=%d\n",
                retomadas[Retomada::Nada], retomadas[Retomada::Aberta], retomadas[Retomada::Fechada]);
    std::printf("vendas concluidas antes das quedas=%ld, vendas no banco=%lld\n", concluidas,
                (long long)total);
    munmap(c, sizeof(Compartilhado));
    DefineOperador(nullptr);
}

}  // namespace
