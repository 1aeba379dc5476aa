// The receivable's writer: a payment towards a customer's current account (mode 5, kind
// "R"). Its rows have the shape of the sale's payment rows (uEcf_pagamento.cpp) and are
// written the same way: one transaction per write, the next PagSeq read under the same
// write lock as the insert, the operator told when nothing was kept.
//
// Balances carry the account's sign: negative when the customer owes. After a payment of T
// on a balance B the account stands at B + T; the header keeps its magnitude (PagSld) and
// the customer's local balance (cdcli000.CliSal) the signed value, so the balance shown
// when the back office cannot be reached is the one this terminal last knew.
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/DateTime.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"

namespace {
constexpr const char* kRecebimento = "RECEBIMENTO";
// The transfer flags of a movement the back office does not hold: never sent ("N") or
// refused and set aside ("R"). A refused record is not sent again on its own, so leaving it
// out would lose it from the balance for good.
constexpr const char* kForaDaRetaguarda = "in ('N','R')";

// Adds `sinal` times each customer's "COR" tenders of a sale to the customer's CliSal.
void LancaVendaNaConta(TSQLiteConexao& db, const std::string& dha, int trn, int sinal) {
    db.Executa(
        "update cdcli000 set CliSal=round(coalesce(CliSal,0)+?*(select coalesce(sum(PagUsd),0) from cdpag000 "
        "where PagDHA=? and PagTrn=? and PagTip='V' and PagEsp='COR' and PagCli=cdcli000.CliCod and "
        "coalesce(PagDev,'N')<>'S'),2) where CliCod in (select PagCli from cdpag000 where PagDHA=? and "
        "PagTrn=? and PagTip='V' and PagEsp='COR' and coalesce(PagDev,'N')<>'S')",
        {sinal, dha, trn, dha, trn});
}

// The sale's header as closed ('N') or not, when it is a sale.
std::optional<bool> VendaFechada(TSQLiteConexao& db, const std::string& dha, int trn) {
    auto cab = db.Consulta("select PagDev,PagTip from cdcup00c where PagDHA=? and PagTrn=?", {dha, trn});
    if (cab->IsEmpty() || cab->FieldByName("PagTip").AsString() != "V") return std::nullopt;
    return cab->FieldByName("PagDev").AsString() == "N";
}
}  // namespace

void TEcf::DebitaVendaNaConta(TSQLiteConexao& db, const std::string& dha, int trn) {
    if (VendaFechada(db, dha, trn) == false) LancaVendaNaConta(db, dha, trn, -1);
}

void TEcf::DevolveVendaNaConta(TSQLiteConexao& db, const std::string& dha, int trn) {
    if (VendaFechada(db, dha, trn) == true) LancaVendaNaConta(db, dha, trn, +1);
}

TSaldoCliente TEcf::SaldoCliente(int cliente) {
    TSaldoCliente r;
    double s = 0;
    int res = -1;
    try {
        res = FDeps.SaldoCliente(cliente, s);
    } catch (const std::exception&) {
        res = -1;
    }
    if (res == 0) {
        // The back office knows what the transfer program has taken; this terminal's own
        // movements still waiting for it are added, so a payment or an account sale made
        // here today is in the balance at once.
        r.saldo = (Currency::FromDouble(s) + MovimentosNaoEnviados(cliente)).Round(4);
        r.recusados = std::max(0, MovimentosRecusados(cliente));
        return r;
    }
    r.origem = TSaldoCliente::Origem::Local;
    r.recusados = std::max(0, MovimentosRecusados(cliente));
    try {
        auto rs = Banco()->Consulta("select CliSal from cdcli000 where CliCod=?", {cliente});
        if (!rs->IsEmpty()) r.saldo = rs->FieldByName("CliSal").AsCurrency().Round2();
    } catch (const std::exception&) {
        r.saldo = Currency();
    }
    return r;
}

Currency TEcf::MovimentosNaoEnviados(int cliente) {
    try {
        const TSQLiteConexaoPtr conexao = Banco();
        TSQLiteConexao& db = *conexao;
        // Payments on the account: the amount each concluded receivable credited (its
        // subtotal T; the change and the discount are not the customer's credit).
        auto cre = db.Consulta(
            std::string("select coalesce(sum(PagSub),0) as v from cdcup00c where PagCli=? and PagTip='R' and "
                        "PagTrf ") +
                kForaDaRetaguarda + " and coalesce(PagDev,'N')<>'S'",
            {cliente});
        // Account sales: the part of each "COR" tender used to pay its sale.
        auto deb = db.Consulta(
            std::string("select coalesce(sum(PagUsd),0) as v from cdpag000 where PagCli=? and PagTip='V' and "
                        "PagEsp='COR' and PagTrf ") +
                kForaDaRetaguarda + " and coalesce(PagDev,'N')<>'S'",
            {cliente});
        return (cre->FieldByName("v").AsCurrency() - deb->FieldByName("v").AsCurrency()).Round2();
    } catch (const std::exception& e) {
        GravaLog("saldo do cliente " + std::to_string(cliente) + ": movimentos locais não lidos (" +
                 e.what() + ")");
        return Currency();
    }
}

int TEcf::MovimentosRecusados(int cliente) {
    try {
        const TSQLiteConexaoPtr conexao = Banco();
        auto rs = conexao->Consulta(
            "select (select count(*) from cdcup00c where PagCli=? and PagTip='R' and PagTrf='R' and "
            "coalesce(PagDev,'N')<>'S') + (select count(*) from cdpag000 where PagCli=? and PagTip='V' and "
            "PagEsp='COR' and PagTrf='R' and coalesce(PagDev,'N')<>'S') as n",
            {cliente, cliente});
        return int(rs->FieldByName("n").AsInteger());
    } catch (const std::exception& e) {
        GravaLog("saldo do cliente " + std::to_string(cliente) + ": recusados não lidos (" + e.what() + ")");
        return -1;
    }
}

TResRecebimento TEcf::RegistraRecebimento(const TPagVenda& p) {
    if (FTrn <= 0 || FTip != "R") {
        Op().TfMessQPara("RECEBIMENTO NÃO GRAVADO", "Nenhum recebimento aberto");
        return TResRecebimento::NaoGravado;
    }
    const std::string agora = FormatDateTime("yyyymmddhhnnss", Agora());
    const Currency total = FTCup.Round2();
    const Currency valor = p.val.Round2();
    const bool desconto = p.esp == "DSC";
    // The discount is a row like a tender, its whole value used; it counts as paid through
    // the discount itself (SetDesconto), not through pagar.
    const bool ok = GravaVenda(kRecebimento, [&](TSQLiteConexao& db) {
        InsereTender(db, p, valor, desconto ? valor : PorcaoUsada(valor), agora, total);
    });
    if (!ok) return TResRecebimento::NaoGravado;
    if (desconto || pagar(p.esp, p.val, 5) == TResPagar::Aceito) return TResRecebimento::Gravado;
    // Not counted: the row just written goes again, so records and totals agree.
    (void)GravaVenda("RECEBIMENTO RECUSADO", [&](TSQLiteConexao& db) {
        db.Executa(
            "delete from cdpag000 where PagDHA=? and PagTrn=? and PagSeq=(select max(PagSeq) from cdpag000 "
            "where "
            "PagDHA=? and PagTrn=?)",
            {FDHA, FTrn, FDHA, FTrn});
    });
    Op().TfMessQPara("RECEBIMENTO NÃO GRAVADO", p.esp + " não aceito");
    return TResRecebimento::NaoGravado;
}

TResRecebimento TEcf::ConcluiRecebimento(Currency saldo) {
    if (FTrn <= 0 || FTip != "R") {
        Op().TfMessQPara("RECEBIMENTO NÃO GRAVADO", "Nenhum recebimento aberto");
        return TResRecebimento::NaoGravado;
    }
    const std::string agora = FormatDateTime("yyyymmddhhnnss", Agora());
    const Currency T = FTCup.Round2();
    const Currency troco = (FTCup - FTPag).Abs().Trunc2();
    const Currency novo = (saldo + FTCup).Round2();
    const bool ok = GravaVenda(kRecebimento, [&](TSQLiteConexao& db) {
        if (!troco.IsZero()) InsereTroco(db, troco, agora, T);
        db.Executa(
            "update cdcup00c set  "
            "PagSld=?,PagCli=?,PagCpf=?,PagNom=?,PagEnd=?,PagSub=?,PagDes=?,PagTot=?,PagTrf='N' "
            "where PagDHA=?   and PagTrn=?",
            {novo.Abs(), FCons.cli, FCons.cpf, FCons.nom, FCons.ender, T, FDes.Round2(),
             (FTCup - FDes).Round2(), FDHA, FTrn});
        if (db.Alteradas() == 0)
            throw std::runtime_error("recebimento " + std::to_string(FTrn) + " não encontrado");
        if (FCons.cli > 0) db.Executa("update cdcli000 set CliSal=? where CliCod=?", {novo, FCons.cli});
    });
    return ok ? TResRecebimento::Gravado : TResRecebimento::NaoGravado;
}

TResRecebimento TEcf::DescartaRecebimento() {
    if (FTrn <= 0) return TResRecebimento::Gravado;
    const bool ok = GravaVenda("DESCARTE DO RECEBIMENTO", [&](TSQLiteConexao& db) {
        db.Executa("delete from cdpag000  where PagDHA=? and PagTrn=?", {FDHA, FTrn});
    });
    return ok ? TResRecebimento::Gravado : TResRecebimento::NaoGravado;
}
