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
#include "store/uDM.h"

namespace {
constexpr const char* kRecebimento = "RECEBIMENTO";
}  // namespace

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
        r.saldo = Vendas().SaldoCliente(cliente).value_or(Currency());
    } catch (const std::exception&) {
        r.saldo = Currency();
    }
    return r;
}

Currency TEcf::MovimentosNaoEnviados(int cliente) {
    try {
        TRepositorioVenda vendas = Vendas();
        return (vendas.Recebido(cliente) - vendas.VendidoNaConta(cliente)).Round2();
    } catch (const std::exception& e) {
        GravaLog("saldo do cliente " + std::to_string(cliente) + ": movimentos locais não lidos (" +
                 e.what() + ")");
        return Currency();
    }
}

int TEcf::MovimentosRecusados(int cliente) {
    try {
        return Vendas().Recusados(cliente);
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
    const TPagamentoNovo linha = PagamentoNovo(p, valor, desconto ? valor : PorcaoUsada(valor), agora, total);
    const bool ok = GravaVenda(kRecebimento, [&](TEscritaVenda& w) { w.InserePagamento(linha); });
    if (!ok) return TResRecebimento::NaoGravado;
    if (desconto || pagar(p.esp, p.val, 5) == TResPagar::Aceito) return TResRecebimento::Gravado;
    // Not counted: the row just written goes again, so records and totals agree.
    (void)Gravou("RECEBIMENTO RECUSADO", Vendas().RemoveUltimoPagamento(FDHA, FTrn));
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
    TCabecalhoVenda cab;
    cab.cli = FCons.cli;
    cab.cpf = FCons.cpf;
    cab.nom = FCons.nom;
    cab.ender = FCons.ender;
    cab.des = FDes.Round2();
    cab.tot = (FTCup - FDes).Round2();
    const TPagamentoNovo trocoNovo = PagamentoNovo({"TRC", troco}, troco, Currency(), agora, T);
    const bool ok = GravaVenda(kRecebimento, [&](TEscritaVenda& w) {
        if (!troco.IsZero()) w.GravaTroco(trocoNovo);
        w.ConcluiRecebimento(FDHA, FTrn, cab, T, novo);
    });
    return ok ? TResRecebimento::Gravado : TResRecebimento::NaoGravado;
}

TResRecebimento TEcf::DescartaRecebimento() {
    if (FTrn <= 0) return TResRecebimento::Gravado;
    const bool ok =
        GravaVenda("DESCARTE DO RECEBIMENTO", [&](TEscritaVenda& w) { w.RemovePagamentos(FDHA, FTrn); });
    return ok ? TResRecebimento::Gravado : TResRecebimento::NaoGravado;
}
