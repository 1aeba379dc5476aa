// Card payments through the integrated card terminal (TEF): the card transaction of a
// tender, its row in cdtef000, the vouchers, the confirmation once the sale's document
// is closed, the undoing of the cards of a sale cancelled before that, the recovery of
// transactions a power cut left pending, the administrative menu, and the handlers the
// route's work calls (messages, fiscal-printer commands, printer information).
//
// Every card approved is pending at the manager until it is confirmed (CNF) or undone
// (NCN). The client keeps each one in its journal on disk before the tender goes on, and
// writes the step "the sale was closed" there before confirming; so after a power cut
// the terminal knows, for each, whether to confirm it or undo it.
//
// Vouchers: on a fiscal printer, a linked voucher (CCD) on the card's payment of the
// coupon, or a managerial report when the printer refuses the CCD; on any other device
// (SAT, NFC-e, the non-fiscal receipt), the receipt printer.
#include <algorithm>

#include "common/DateTime.h"
#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "platform/escpos/PosPrinter.h"

namespace {

constexpr const char* kFormaTef = "CARTAO TEF";
constexpr int kSegundosDestaque = 3;

// Characters `de`..`de+n-1` (1-based) of a UTF-8 text.
std::string Copia(const std::string& s, size_t de, size_t n) {
    std::string r;
    size_t ch = 0;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t k = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        ++ch;
        if (ch >= de && ch < de + n) r.append(s, i, k);
        i += k;
    }
    return r;
}

std::string Mascara(Currency v) { return FormatFloat("###,##0.00", v); }

size_t Caracteres(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// A manager's message on two lines of about `n` characters: the first line ends at the last
// space within its `n` (a word is never split, as in "ADMINISTRAT / IVA"), the second takes
// what the first gave up, up to `total` characters in all.
std::pair<std::string, std::string> DuasLinhas(const std::string& msg, size_t n, size_t total) {
    const std::string exato = Copia(msg, n + 1, 1);
    size_t corte = n;
    if (Caracteres(msg) > n && exato != " " && Copia(msg, n, 1) != " ") {
        for (size_t i = n; i > 1; --i)
            if (Copia(msg, i, 1) == " ") {
                corte = i;
                break;
            }
    }
    std::string l1 = Copia(msg, 1, corte);
    size_t de = corte + 1;
    if (corte != n) {
        // The space the line broke at goes with it.
        while (!l1.empty() && l1.back() == ' ') l1.pop_back();
    }
    return {l1, Copia(msg, de, total - Caracteres(l1))};
}

// The host's date-time as cdtef000 keeps it ("ddmmyyhhnnss"); 0 when it cannot be read.
TDateTime HoraHost(const std::string& s) {
    if (s.size() != 12) return 0;
    auto n = [&](size_t i) { return StrToIntDef(s.substr(i, 2), -1); };
    TDateTime d = 0, t = 0;
    if (!TryEncodeDate(2000 + n(4), n(2), n(0), d)) return 0;
    if (!TryEncodeTime(n(6), n(8), n(10), 0, t)) t = 0;
    return d + t;
}

// The journal's tag: "dha|trn", and for a cancellation "dha|trn|NSU of the card cancelled".
struct TRefTef {
    std::string dha;
    int trn = 0;
    std::string nsuCancelado;
};
TRefTef LeReferencia(const std::string& ref) {
    TRefTef r;
    const auto a = ref.find('|');
    if (a == std::string::npos) return r;
    r.dha = ref.substr(0, a);
    const auto b = ref.find('|', a + 1);
    r.trn = StrToIntDef(ref.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1), 0);
    if (b != std::string::npos) r.nsuCancelado = ref.substr(b + 1);
    return r;
}

}  // namespace

std::string TEcf::ReferenciaTef(const std::string& dha, int trn) { return dha + "|" + std::to_string(trn); }

// ---- the card payment ---------------------------------------------------------------------

TRespTEF TEcf::pagaTEF(Currency valor) {
    TRespTEF r;
    r.Result = -1;
    if (!FTEF || !FTEF->Disponivel()) {
        Op().TfMessQPara("TEF", FTEF ? FTEF->MotivoIndisponivel() : "TEF não configurado");
        return r;
    }
    // On a fiscal printer the card's payment goes on the coupon under its own form.
    if (DspAtual() == "ECF") {
        try {
            if (!_ecf || !_ecf->AchaFPGDescricao(kFormaTef)) {
                Op().TfMessQPara("Forma de Pagamento", "não programado !!!");
                return r;
            }
        } catch (const std::exception&) {
            Op().TfMessQPara("Forma de Pagamento", "não programado !!!");
            return r;
        }
    }
    if (!FTefAtivo) {
        const TTefSituacao atv = FTEF->Ativa();
        if (atv != TTefSituacao::Aprovada) {
            Op().TfMessQPara("TEF não responde", "");
            return r;
        }
        FTefAtivo = true;
    }
    const int doc = FCup != 0 ? FCup : FTrn;
    TTefTransacao t = FTEF->Cartao(ReferenciaTef(FDHA, FTrn), FormatFloat("000000", double(doc)), valor);
    if (t.situacao != TTefSituacao::Aprovada) {
        if (t.situacao == TTefSituacao::NaoResponde) FTefAtivo = false;
        OnTEFExibeMsg(TTefMsg::OK, t.mensagem.empty() ? "TRANSAÇÃO NÃO AUTORIZADA" : t.mensagem);
        return r;
    }
    // The card's row, pending, with the sequence its tender row will get.
    const int seq = GravaTef(t.res);
    if (seq <= 0) {
        // Not stored: the card is undone, the sale goes on unpaid.
        if (!FTEF->Desfaz(t)) OnTEFExibeMsg(TTefMsg::OK, "TEF: CANCELAMENTO PENDENTE");
        return r;
    }
    r.Result = 0;
    r.DHA = FDHA;
    r.trn = std::to_string(FTrn);
    r.seq = seq;
    r.res = t.res;
    return r;
}

int TEcf::GravaTef(const TRespostaTEF& x) {
    if (FTrn <= 0) return -1;
    int seq = -1;
    const std::string dc = x.Credito ? "C" : (x.Debito ? "D" : "");
    const std::string hst =
        x.DataHoraTransacaoHost != 0 ? FormatDateTime("ddmmyyhhnnss", x.DataHoraTransacaoHost) : "";
    TCartaoNovo c;
    c.dha = FDHA;
    c.trn = FTrn;
    c.rede = x.Rede;
    c.nsu = x.NSU;
    c.fin = x.Finalizacao;
    c.vnc = x.DocumentoVinculado;
    c.tot = x.ValorTotal.Round2();
    c.ori = x.ValorOriginal.Round2();
    c.saq = x.Saque.Round2();
    c.des = x.Desconto.Round2();
    c.aut = x.CodigoAutorizacaoTransacao;
    c.dc = dc;
    c.codRedAut = x.CodigoRedeAutorizada;
    c.nomAdm = x.NomeAdministradora;
    c.lot = x.NumeroLoteTransacao;
    c.horHst = hst;
    c.prcTip = StrToIntDef(x.TipoParcelamento, 0);
    c.prc = x.QtdParcelas;
    c.cp1 = x.ImagemComprovante1aVia;
    c.cp2 = x.ImagemComprovante2aVia;
    const bool ok = GravaVenda("TRANSAÇÃO TEF", [&](TEscritaVenda& w) { seq = w.InsereCartao(c); });
    return ok ? seq : -1;
}

int TEcf::DesfazPagamentoTef(const TRespTEF& r) {
    // The tender of an approved card was not taken (refused by the device, not stored):
    // the card is undone and its row leaves the sale.
    int resultado = 0;
    for (auto& t : FTEF ? FTEF->Pendentes() : std::vector<TTefTransacao>{}) {
        if (t.referencia != ReferenciaTef(r.DHA, StrToIntDef(r.trn, 0)) || t.nsu != r.res.NSU) continue;
        if (!FTEF->Desfaz(t)) resultado = -1;
    }
    if (!GravaVenda("TRANSAÇÃO TEF",
                    [&](TEscritaVenda& w) { w.CancelaCartaoSeq(r.DHA, StrToIntDef(r.trn, 0), r.seq); }))
        resultado = -1;
    if (resultado != 0) OnTEFExibeMsg(TTefMsg::OK, "TEF: CANCELAMENTO PENDENTE");
    return resultado;
}

// ---- vouchers ---------------------------------------------------------------------------------

int TEcf::ImprimeComprovanteTef(const TTefTransacao& t) {
    if (t.comprovante.empty()) return 0;
    const bool ecf = DspAtual() == "ECF" && _ecf;
    // Two copies, the customer's and the shop's; between them the operator is asked to
    // tear off the first. A printer that fails is offered again until the operator says no.
    for (;;) {
        int r = 0;
        if (ecf) {
            std::string indice;
            try {
                if (auto f = _ecf->AchaFPGDescricao(kFormaTef)) indice = f->Indice;
            } catch (const std::exception&) {
            }
            // Both copies in one linked voucher on the card's payment of the coupon; a
            // managerial report when the printer takes no linked voucher there.
            const std::string coo = FormatFloat("000000", double(FCup));
            TTefRelatorio tipo = TTefRelatorio::Vinculado;
            r = onTEFComandaECFAbreVinculado(coo, indice, t.valor);
            if (r != 1) {
                tipo = TTefRelatorio::Gerencial;
                r = onTEFComandaECF(TTefComandoEcf::AbreGerencial);
            }
            for (int via = 1; via <= 2 && r == 1; ++via) {
                if (via == 2) OnTEFExibeMsg(TTefMsg::DestaqueVia, "Por favor, destaque 1a via");
                r = onTEFComandaECFImprimeVia(tipo, via, t.comprovante);
            }
            const int fecha =
                onTEFComandaECF(tipo == TTefRelatorio::Vinculado ? TTefComandoEcf::FechaVinculado
                                                                 : TTefComandoEcf::FechaRelatorio);
            if (r == 1 && fecha != 1) r = 0;
        } else {
            r = 1;
            for (int via = 1; via <= 2 && r == 1; ++via) {
                if (via == 2) OnTEFExibeMsg(TTefMsg::DestaqueVia, "Por favor, destaque 1a via");
                r = ImprimeViaNaoFiscal(t.comprovante) == 0 ? 1 : 0;
            }
        }
        if (r == 1) return 0;
        if (!OnTEFExibeMsg(TTefMsg::SimNao, "Impressora não responde. Tentar imprimir novamente ?"))
            return -1;
    }
}

int TEcf::ImprimeViaNaoFiscal(const std::vector<std::string>& linhas) {
    if (ImpNow() == "NFISC") return nfRelatorioGerencial(linhas, 1) == 0 ? 0 : -1;
    // SAT and NFC-e: the receipt printer of the document's printout.
    zorbal::escpos::TPosPrinter* p =
        DspFiscal() == "SAT" && PosPrinterDANFE ? PosPrinterDANFE.get() : PosPrinter.get();
    if (!p) p = PosPrinterDANFE.get();
    if (!p) return nfRelatorioGerencial(linhas, 1) == 0 ? 0 : -1;
    try {
        if (!p->Ativo()) p->Ativar();
        std::string texto;
        for (const auto& l : linhas) texto += l + "\n";
        p->ImprimirLiteral(texto);
        p->PularLinhas(FLinFimCup > 0 ? FLinFimCup : 1);
        p->CortarPapel(true);
        p->Desativar();
    } catch (const std::exception& e) {
        FalhaImpressao(e.what());
        return -1;
    }
    return 0;
}

// ---- confirmation, undoing, recovery --------------------------------------------------------

int TEcf::ConfirmarTef() {
    if (!FTEF || !FTEF->Disponivel()) return 0;
    const std::string ref = ReferenciaTef(FDHA, FTrn);
    int resultado = 0;
    std::vector<TTefTransacao> da;
    for (auto& t : FTEF->Pendentes())
        if (t.referencia == ref) da.push_back(std::move(t));
    for (auto& t : da) {
        // The step is on disk before anything else: from here on a power cut confirms it.
        if (!FTEF->MarcaFechada(t.id)) resultado = -1;
        if (ImprimeComprovanteTef(t) != 0) {
            // The sale is closed and paid: the card stays confirmed; its voucher is kept in
            // cdtef000 for a reprint.
            Op().TfMessQPara("COMPROVANTE TEF NÃO IMPRESSO", "NSU " + t.nsu);
        }
        if (!FTEF->Confirma(t)) {
            Op().TfMessQPara("TEF: CONFIRMAÇÃO PENDENTE", "NSU " + t.nsu);
            resultado = -1;
            continue;
        }
        if (!Gravou("CONFIRMAÇÃO TEF", Vendas().SituacaoCartao(FDHA, FTrn, t.nsu, "T"))) resultado = -1;
    }
    return resultado;
}

int TEcf::DesfazTef(const std::string& dha, int trn) {
    if (!FTEF || !FTEF->Disponivel()) return 0;
    const std::string ref = ReferenciaTef(dha, trn);
    int resultado = 0;
    for (auto& t : FTEF->Pendentes()) {
        if (t.referencia != ref) continue;
        if (!FTEF->Desfaz(t)) {
            resultado = -1;
            continue;
        }
        OnTEFExibeMsg(TTefMsg::OK, "TRANSAÇÃO TEF CANCELADA: R$ " + Mascara(t.valor) + " NSU " + t.nsu);
        // The manager has undone it; a flag not stored (the operator told) keeps the row
        // pending, and the next start asks the manager again.
        if (!Gravou("CANCELAMENTO TEF", Vendas().SituacaoCartao(dha, trn, t.nsu, "C"))) resultado = -1;
    }
    if (resultado != 0) Op().TfMessQPara("TEF: CANCELAMENTO PENDENTE", "");
    return resultado;
}

int TEcf::MarcaEstorno(const std::string& dha, int trn, const TTefTransacao& cartao, bool cancelado) {
    const std::string sit = cancelado ? "C" : kTefEstornoPendente;
    const bool gravado = Gravou("CANCELAMENTO TEF", Vendas().SituacaoCartao(dha, trn, cartao.nsu, sit));
    if (cancelado) return gravado ? 0 : -1;
    // The customer was charged for a sale no longer made: the operator is told exactly which
    // card to reverse, and the office finds it in the log and in cdtef000.
    const std::string linha2 = "NSU " + cartao.nsu + (cartao.rede.empty() ? "" : " " + cartao.rede);
    Op().TfMessQPara("ESTORNAR À MÃO R$ " + Mascara(cartao.valor), linha2);
    GravaLog("venda " + std::to_string(trn) + " cancelada: cartão NSU " + cartao.nsu + " rede " +
             cartao.rede + " de R$ " + Mascara(cartao.valor) + " não cancelado pelo TEF" +
             (cartao.mensagem.empty() ? "" : " (" + cartao.mensagem + ")") + ": estornar à mão");
    return -1;
}

int TEcf::EstornaTef(const std::string& dha, int trn) {
    std::vector<TTefTransacao> cartoes;
    try {
        // The confirmed cards, and those an earlier cancellation left pending reversal.
        for (const auto& g : Vendas().CartoesAprovados(dha, trn)) {
            TTefTransacao c;
            c.situacao = TTefSituacao::Aprovada;
            c.comando = "CRT";
            c.rede = g.rede;
            c.nsu = g.nsu;
            c.finalizacao = g.fin;
            c.valor = g.tot;
            c.res.DataHoraTransacaoHost = HoraHost(g.horHst);
            c.referencia = ReferenciaTef(dha, trn) + "|" + c.nsu;
            cartoes.push_back(std::move(c));
        }
    } catch (const std::exception& e) {
        Op().TfMessQPara("CARTÕES DA VENDA NÃO LIDOS", "ESTORNE-OS À MÃO");
        GravaLog("venda " + std::to_string(trn) + " cancelada: cartões não lidos (" + e.what() + ")");
        return -1;
    }
    if (cartoes.empty()) return 0;
    bool ativo = FTEF && FTEF->Disponivel();
    if (ativo && !FTefAtivo) ativo = FTefAtivo = FTEF->Ativa() == TTefSituacao::Aprovada;
    int resultado = 0;
    for (auto& c : cartoes) {
        if (!ativo) {
            c.mensagem = FTEF ? (FTEF->Disponivel() ? "TEF não responde" : FTEF->MotivoIndisponivel())
                              : "TEF não configurado";
            if (MarcaEstorno(dha, trn, c, false) != 0) resultado = -1;
            continue;
        }
        TTefTransacao cnc = FTEF->Cancela(c);
        if (cnc.situacao != TTefSituacao::Aprovada) {
            c.mensagem = cnc.mensagem;
            // A manager that does not answer is not asked again for the next cards.
            if (cnc.situacao == TTefSituacao::NaoResponde) ativo = FTefAtivo = false;
            if (MarcaEstorno(dha, trn, c, false) != 0) resultado = -1;
            continue;
        }
        // A cancellation the manager awaits a confirmation for: the decision to confirm it
        // goes to the journal, then the card's row is flagged cancelled, and only then is it
        // confirmed. A crash before the journal's step undoes it at the next start (the card
        // cancelled again there); after it, the next start confirms it, so the row never says
        // confirmed for a card the manager cancelled.
        if (cnc.pendente() && !FTEF->MarcaFechada(cnc.id)) {
            c.mensagem = "diário do TEF não gravado";
            if (!FTEF->Desfaz(cnc)) c.mensagem += "; cancelamento a desfazer no reinício";
            if (MarcaEstorno(dha, trn, c, false) != 0) resultado = -1;
            continue;
        }
        if (MarcaEstorno(dha, trn, c, true) != 0) {
            // Not flagged: the cancellation is undone, the row stays as it was and the next
            // start cancels the card again.
            if (cnc.pendente() && !FTEF->Desfaz(cnc))
                GravaLog("venda " + std::to_string(trn) + ": cancelamento do cartão NSU " + c.nsu +
                         " fica para o reinício");
            Op().TfMessQPara("TEF: CANCELAMENTO PENDENTE", "NSU " + c.nsu);
            resultado = -1;
            continue;
        }
        if (ImprimeComprovanteTef(cnc) != 0)
            Op().TfMessQPara("COMPROVANTE TEF NÃO IMPRESSO", "NSU " + cnc.nsu);
        if (cnc.pendente() && !FTEF->Confirma(cnc)) {
            // The journal keeps it with its step: the next start confirms it.
            Op().TfMessQPara("TEF: CONFIRMAÇÃO PENDENTE", "NSU " + cnc.nsu);
            resultado = -1;
            continue;
        }
        Op().TfMessQPara("CARTÃO CANCELADO NO TEF", "R$ " + Mascara(c.valor) + " NSU " + c.nsu);
    }
    return resultado;
}

bool TEcf::VendaConcluida(const std::string& dha, int trn) {
    try {
        TRepositorioVenda vendas = Vendas();
        const auto dev = vendas.SituacaoDaVenda(dha, trn);
        if (!dev || *dev == "S") return false;
        // A sale still open on a cash box has its lines in cdcup000.
        return !vendas.AbertaEmCaixa(trn);
    } catch (const std::exception&) {
        return false;
    }
}

int TEcf::RecuperaTef() {
    if (!FTEF || !FTEF->Disponivel()) return 0;
    int resultado = 0;
    for (auto& t : FTEF->Pendentes()) {
        const TRefTef ref = LeReferencia(t.referencia);
        const std::string& dha = ref.dha;
        const int trn = ref.trn;
        if (t.comando == "CNC") {
            TTefTransacao cartao = t;
            cartao.nsu = ref.nsuCancelado;
            const std::string valor = "Valor R$ " + Mascara(t.valor) + " NSU " + ref.nsuCancelado;
            if (t.etapa == TTefEtapa::Fechada) {
                // The terminal had decided to confirm it (its row flagged, or about to be):
                // the cancellation goes through.
                if (!FTEF->Confirma(t)) {
                    Op().TfMessQPara("TEF: CONFIRMAÇÃO PENDENTE", valor);
                    resultado = -1;
                    continue;
                }
                if (MarcaEstorno(dha, trn, cartao, true) != 0) resultado = -1;
                Op().TfMessQPara("CARTÃO CANCELADO NO TEF",
                                 "R$ " + Mascara(t.valor) + " NSU " + ref.nsuCancelado);
                continue;
            }
            // A cancellation the terminal did not decide to confirm: undone. The card keeps
            // its row: a card of a cancelled sale is cancelled again below (AssentaCartoes).
            if (!FTEF->Desfaz(t)) {
                Op().TfMessQPara("TEF: CANCELAMENTO PENDENTE", valor);
                resultado = -1;
            }
            continue;
        }
        const bool confirma =
            t.etapa == TTefEtapa::Fechada || (t.comando == "CRT" && VendaConcluida(dha, trn));
        const std::string valor = "Valor R$ " + Mascara(t.valor) + " NSU " + t.nsu;
        if (confirma) {
            if (!FTEF->Confirma(t)) {
                Op().TfMessQPara("TEF: CONFIRMAÇÃO PENDENTE", valor);
                resultado = -1;
                continue;
            }
            if (!Gravou("CONFIRMAÇÃO TEF", Vendas().SituacaoCartao(dha, trn, t.nsu, "T"))) resultado = -1;
            Op().TfMessQPara("TRANSAÇÃO TEF CONFIRMADA", valor);
            continue;
        }
        if (!FTEF->Desfaz(t)) {
            Op().TfMessQPara("TEF: CANCELAMENTO PENDENTE", valor);
            resultado = -1;
            continue;
        }
        // The sale was not concluded: the card no longer pays it.
        if (!GravaVenda("CANCELAMENTO TEF", [&](TEscritaVenda& w) { w.DesfazCartao(dha, trn, t.nsu); }))
            resultado = -1;
        Op().TfMessQPara("TRANSAÇÃO TEF CANCELADA", valor);
    }
    // What the journal no longer holds, and the cards of cancelled sales still charged.
    if (AssentaCartoes() != 0) resultado = -1;
    return resultado;
}

// ---- administrative menu ---------------------------------------------------------------------

int TEcf::TEFADM() {
    if (!FTEF || !FTEF->Disponivel()) {
        if (FTEF) Op().TfMessQPara("TEF", FTEF->MotivoIndisponivel());
        return -1;
    }
    if (FTEF->Ativa() != TTefSituacao::Aprovada) {
        FTefAtivo = false;
        Op().TfMessQPara("TEF não responde", "");
        return -1;
    }
    FTefAtivo = true;
    TTefTransacao t = FTEF->Administrativa("ADM");
    if (t.situacao != TTefSituacao::Aprovada) {
        if (!t.mensagem.empty()) OnTEFExibeMsg(TTefMsg::OK, t.mensagem);
        return t.situacao == TTefSituacao::Recusada ? 0 : -1;
    }
    // Administrative vouchers go on the receipt printer (or a managerial report).
    int r = 0;
    if (!t.comprovante.empty()) {
        if (DspAtual() == "ECF" && _ecf) {
            r = onTEFComandaECF(TTefComandoEcf::AbreGerencial) == 1 &&
                        onTEFComandaECFImprimeVia(TTefRelatorio::Gerencial, 1, t.comprovante) == 1 &&
                        onTEFComandaECF(TTefComandoEcf::FechaRelatorio) == 1
                    ? 0
                    : -1;
        } else {
            r = ImprimeViaNaoFiscal(t.comprovante);
        }
    }
    if (t.pendente()) {
        if (r != 0) {
            // Without its voucher the operation is undone.
            if (!FTEF->Desfaz(t)) Op().TfMessQPara("TEF: CANCELAMENTO PENDENTE", "");
            return -1;
        }
        if (!FTEF->Confirma(t)) {
            Op().TfMessQPara("TEF: CONFIRMAÇÃO PENDENTE", "");
            return -1;
        }
    }
    if (!t.mensagem.empty()) OnTEFExibeMsg(TTefMsg::OK, t.mensagem);
    return 0;
}

// ---- the open sale on the fiscal printer ----------------------------------------------------

int TEcf::ReImprimeTEF() {
    // A sale rung up with the fiscal printer offline (21) goes on it now, so the card's
    // payment and its linked voucher have a coupon. The sale goes on as it was: its state
    // and the mode the terminal was in come back on every way out.
    if (DspAtual() != "ECF" || !_ecf) return 0;
    const TEstadoVenda antes = EstadoVenda();
    int r = 0;
    {
        TModoReimpressao modo(*this);
        try {
            if (ImpCab(1, "N") != TResAbertura::Aberta) throw std::runtime_error("abertura");
            FCup = StrToIntDef(_ecf->NumCupom(), 0);
            FDes = antes.des;
            TRepositorioVenda vendas = Vendas();
            const auto pags = vendas.Pagamentos(FDHA, antes.trn);
            if (!RepeteVenda(vendas.Linhas(FDHA, antes.trn), pags, !pags.empty(), 2).empty())
                throw std::runtime_error("replay");
            if (!pags.empty()) {
                const TResGravacaoVenda g =
                    vendas.Grava([&](TEscritaVenda& w) { w.MarcaPagamentos(FDHA, antes.trn, FCup); });
                if (!g.Gravada()) throw std::runtime_error(g.erro);
            }
        } catch (const std::exception&) {
            r = -1;
        }
    }
    DefineEstadoVenda(antes);  // FCup stays the coupon the sale now has on the printer
    return r;
}

TEcf::TEstadoVenda TEcf::EstadoVenda() const { return {FTrn, FTip, Totais(), FDes, FTPag, FSld, FPagos}; }

void TEcf::DefineEstadoVenda(const TEstadoVenda& e) {
    FTrn = e.trn;
    FTip = e.tip;
    DefineTotais(e.totais);
    FDes = e.des;
    FTPag = e.pag;
    FSld = e.sld;
    FPagos = e.pagos;
}

// ---- the handlers of the route ----------------------------------------------------------------

bool TEcf::OnTEFExibeMsg(TTefMsg op, const std::string& msg) {
    bool sim = true;
    switch (op) {
        case TTefMsg::OK: {
            const auto [l1, l2] = DuasLinhas(msg, 20, 40);
            Op().TfMessQPara(l1, l2);
            break;
        }
        case TTefMsg::SimNao: {
            const auto [l1, l2] = DuasLinhas(msg, 43, 83);
            sim = Op().TFMessageFec("Mensagem ADM TEF", l1, l2);
            break;
        }
        case TTefMsg::DestaqueVia: {
            const auto [l1, l2] = DuasLinhas(msg, 27, 57);
            Op().TfMessNParaContagem("Mensagem TEF", l1, l2, kSegundosDestaque);
            break;
        }
        case TTefMsg::Outras:
            break;
    }
    Op().ProcessMessages();
    return sim;
}

int TEcf::onTEFComandaECF(TTefComandoEcf op) {
    if (!_ecf) return 0;
    try {
        const bool naoFiscal = _ecf->Estado() == EstadoECF::NaoFiscal;
        switch (op) {
            case TTefComandoEcf::AbreGerencial:
                _ecf->AbreRelatorioGerencial(FRecibo.indPAG);
                break;
            case TTefComandoEcf::PulaLinhas:
                _ecf->PulaLinhas(_ecf->LinhasEntreCupons());
                _ecf->CortaPapel(true);
                Op().Espera(200);
                break;
            case TTefComandoEcf::SubTotaliza:
                if (naoFiscal)
                    _ecf->SubtotalizaNaoFiscal();
                else
                    _ecf->SubtotalizaCupom(-FDes);
                break;
            case TTefComandoEcf::FechaCupom:
                if (naoFiscal)
                    _ecf->FechaNaoFiscal();
                else
                    _ecf->FechaCupom();
                break;
            case TTefComandoEcf::CancelaCupom:
                if (naoFiscal)
                    _ecf->CancelaNaoFiscal();
                else
                    _ecf->CancelaCupom();
                break;
            case TTefComandoEcf::FechaRelatorio:
            case TTefComandoEcf::FechaVinculado:
                _ecf->FechaRelatorio();
                break;
            case TTefComandoEcf::ImprimePagamentos:
                break;
        }
    } catch (const std::exception&) {
        return 0;
    }
    return 1;
}

int TEcf::onTEFComandaECFAbreVinculado(const std::string& coo, const std::string& indice, Currency valor) {
    if (!_ecf) return 0;
    try {
        _ecf->AbreCupomVinculado(coo, indice, valor);
    } catch (const std::exception&) {
        return 0;
    }
    return 1;
}

int TEcf::onTEFComandaECFImprimeVia(TTefRelatorio tipo, int via, const std::vector<std::string>& linhas) {
    if (!_ecf) return 0;
    try {
        if (tipo == TTefRelatorio::Gerencial)
            _ecf->LinhaRelatorioGerencial(linhas);
        else if (tipo == TTefRelatorio::Vinculado)
            _ecf->LinhaCupomVinculado(linhas);
    } catch (const std::exception&) {
        return 0;
    }
    return 1;
}

void TEcf::onTEFAguardaResp(const std::string&, int, bool&) { Op().ProcessMessages(); }

std::string TEcf::onTEFInfoECF(TTefInfo info) {
    if (!_ecf) return {};
    try {
        if (!_ecf->Ativo()) _ecf->Ativar();
        switch (info) {
            case TTefInfo::SubTotal:
                return FormatFloat("0.00", _ecf->Subtotal() - _ecf->TotalPago());
            case TTefInfo::TotalAPagar:
                return "0";
            case TTefInfo::EstadoImpressora:
                switch (_ecf->Estado()) {
                    case EstadoECF::Livre:
                        return "L";
                    case EstadoECF::Venda:
                        return "V";
                    case EstadoECF::Pagamento:
                        return "P";
                    case EstadoECF::Relatorio:
                        return "R";
                    case EstadoECF::NaoFiscal:
                        return "N";
                    default:
                        return "O";
                }
        }
    } catch (const std::exception&) {
    }
    return {};
}

bool TEcf::onTEFRestauraFocoAplicacao() {
    Op().ProcessMessages();
    return false;
}
