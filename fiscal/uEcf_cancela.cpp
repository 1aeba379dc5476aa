// TEcf: cancelling the current or last sale (records, then the device) and freeing a
// fiscal printer left in an unfinished state.
//
// The records of a cancelled sale — header, payments, items — are flagged together in
// one transaction: a crash never leaves a sale half cancelled. Their transmission flag
// tells the transfer program what to send: "N" for records it never took, "O" for
// records it took and must take again.
#include "common/FormatFloat.h"
#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "common/ports/ISistema.h"
#include "fiscal/uEcf.h"

int TEcf::CncCup(int _MOD_, int motivo) {
    Tela().LabMenTexto("");
    int cupom = 0, dav = 0;
    Currency total;
    try {
        TRepositorioVenda vendas = Vendas();
        AvisaSistema();
        if (FTrn == 0) FTrn = vendas.UltimaTransacao();
        if (const auto cab = vendas.Cabecalho(FDHA, FTrn)) {
            cupom = cab->cup;
            dav = cab->dav;
            total = cab->tot;
        }
    } catch (const std::exception&) {
        Op().TfMessQPara("ERRO LENDO A VENDA !!!", "CANCELAMENTO NAO REALIZADO");
        return 1;
    }
    const std::string dha = FDHA;
    const int trn = FTrn;
    const TDispositivo fiscal = TipoFiscal();
    if (fiscal == TDispositivo::Sat && cupom != 0) {
        // The cancellation CF-e goes first: the records are flagged only once the SAT has
        // accepted it (07000). A refusal (time window over, unit blocked ...) leaves the sale
        // as it was, issued and paid, and the operator is told the SAT's code and message.
        Op().AcoCfeAbre("SAT");
        int r = 1;
        if (!SAT || !SAT->Disponivel()) {
            const std::string erro = SAT ? SAT->UltimoErro() : std::string("SAT NAO CONFIGURADO");
            Op().AcoCfeMostra(erro, "T");
            Op().TfMessQPara("ERRO RECUPERANDO CUPOM", erro);
        } else {
            r = CancelaCFe();
        }
        Op().AcoCfeFecha();
        if (r != 0) return 1;
    }
    const bool sat = TipoFiscal() == TDispositivo::Sat;
    if (!GravaNoBanco("CANCELAMENTO", [&](TEscritaVenda& w) { w.Cancela(dha, trn, motivo, sat); })) return 1;
    // The change of a sale no longer made is not shown as the last one.
    FTrcAnt = Currency();
    // Cards approved for this sale and not yet confirmed are undone (the operator told).
    if (FTemTEF && DesfazTef(dha, trn) != 0) {
        // Already told; the route's journal retries it at the next start.
    }
    // Cards already confirmed are cancelled at the manager; those it does not cancel are
    // left pending reversal and the operator told which to reverse by hand.
    if (EstornaTef(dha, trn) != 0) {
        // Already told, card by card, and written to the log.
    }

    // A sale on the non-fiscal receipt has no coupon number (its receipt carries the DAV):
    // the customer still gets a slip saying it was cancelled.
    if (cupom == 0 && TipoAtual() == TDispositivo::NaoFiscal && FOnLine != ModoOnLine::SoRegistros &&
        _MOD_ != 5) {
        if (FTItens > 0) {
            // The open sale: its receipt so far is closed as cancelled.
            if (nfCancelaCupom() != 0) return 1;
            if (RetemRecibo() && nfFimCup() != 0) return 1;
            return 0;
        }
        return nfComprovanteCancelamento(trn, dav, total) != 0 ? 1 : 0;
    }
    if (cupom == 0 || fiscal == TDispositivo::Sat) return 0;
    if (fiscal == TDispositivo::Nfce) return 0;  // status "I" or "H": the next transfer sends the event
    if (FOnLine == ModoOnLine::SoRegistros || _MOD_ == 5) return 0;
    try {
        if (TipoAtual() == TDispositivo::Ecf) {
            if (!_ecf) return 1;
            _ecf->DefineAguardaImpressao(true);
            _ecf->CancelaCupom();
        } else {
            if (nfCancelaCupom() != 0) return 1;
            // The ESC/POS path collects the receipt's lines until its end: without it the
            // cancelled receipt would never print and its lines would open the next one.
            if (RetemRecibo() && nfFimCup() != 0) return 1;
        }
    } catch (const std::exception& e) {
        Op().TfMessQPara("ERRO CANCELANDO CUPOM !!!", e.what());
        return 1;
    }
    return 0;
}

int TEcf::LiberaECF() {
    if (!_ecf) return 0;
    EstadoECF estado;
    try {
        estado = _ecf->Estado();
    } catch (const std::exception&) {
        estado = EstadoECF::Desconhecido;
    }
    try {
        switch (estado) {
            case EstadoECF::NaoInicializada:
            case EstadoECF::Desconhecido:
                Op().TfMessQPara("ECF EM ESTADO DESCONHECIDO,", "VERIFIQUE ECF E/OU CABOS !!!");
                return -2;
            case EstadoECF::Venda:
            case EstadoECF::Pagamento:
            case EstadoECF::Relatorio: {
                // A coupon left open by a crash (or its linked voucher): the printer cancels
                // it; the sale still open in the cash boxes is cancelled in the records and
                // concluded. A managerial report has no coupon: the printer only closes it.
                _ecf->CancelaCupom();
                std::string dha;
                // Each sale cancelled here: the cashier is told which, for how much and what
                // was already paid, and the log keeps it.
                std::vector<TVendaAberta> canceladas;
                const bool gravado = GravaNoBanco("CANCELAMENTO", [&](TEscritaVenda& w) {
                    canceladas = w.CancelaAbertas(dha, TipoFiscal() == TDispositivo::Sat, FEcf);
                });
                // Not stored (the operator told): the boxes keep the sales the records still
                // hold open, so a restart finds them as they are.
                if (gravado) {
                    for (int cx = 1; cx <= 4; ++cx) FaTrn[cx] = 0;
                    FTrn = 0;
                    for (const auto& c : canceladas) {
                        const std::string valor = FormatFloat("###,##0.00", c.itens);
                        const std::string pago = FormatFloat("###,##0.00", c.pago);
                        GravaLog("ECF: cupom deixado aberto cancelado na partida: venda " +
                                 std::to_string(c.trn) + " de R$ " + valor + ", pago R$ " + pago);
                        Op().TfMessQPara("VENDA " + std::to_string(c.trn) + " DE R$ " + valor + " CANCELADA",
                                         c.pago.IsZero()
                                             ? std::string("Cupom aberto na ECF: registre de novo")
                                             : "Já pago R$ " + pago + ": registre de novo");
                    }
                }
                return 0;
            }
            case EstadoECF::Bloqueada:
                Op().TfMessQPara("ECF BLOQUEADA ATÉ ÀS", "00:00 Hs de HOJE !!!");
                return -1;
            case EstadoECF::RequerZ: {
                const bool identificado = IdOper("", "", 0, Currency(), false) == 0;
                // A reduction that did not go through leaves the printer where it was.
                if (ReducaoZ() != 0 || !identificado) return -2;
                return 0;
            }
            case EstadoECF::RequerX:
                return LeituraX() == 0 ? 0 : -2;
            case EstadoECF::NaoFiscal:
                _ecf->CancelaNaoFiscal();
                return 0;
            case EstadoECF::Livre:
                return 0;
        }
    } catch (const std::exception& e) {
        Op().TfMessQPara("ECF EM ESTADO DESCONHECIDO,", e.what());
        return -2;
    }
    return 0;
}

int TEcf::nfComprovanteCancelamento(int trn, int dav, Currency total) {
    std::vector<std::string> linhas = {
        "*** VENDA CANCELADA ***", " ",
        "DAV : " + FormatFloat("000000", double(dav)) + "   TRANSACAO : " + std::to_string(trn),
        "VALOR : R$ " + FormatFloat("###,##0.00", total)};
    return nfRelatorioGerencial(linhas, 1);
}
