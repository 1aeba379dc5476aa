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
#include "store/SQLiteConexao.h"

namespace {

// The new status of the fiscal document of a cancelled sale.
std::string novoStatus(const std::string& sta, bool sat) {
    if (sta == "F") return "H";              // issued in contingency: send it, then cancel it
    if (sta == "O") return sat ? "C" : "I";  // SAT cancels here; the NFC-e event goes with the transfer
    if (sta.empty()) return "C";
    return sta;
}

// "N" while never transmitted ("N" or "-"), "O" once transmitted.
std::string flagTransmissao(const std::string& atual) { return atual == "N" || atual == "-" ? "N" : "O"; }

}  // namespace

void TEcf::MarcaCancelada(TSQLiteConexao& db, const std::string& dha, int trn, int motivo) {
    DevolveVendaNaConta(db, dha, trn);
    auto cab = db.Consulta(
        "select rowid,PagTrf,PagDev,PagSta,PagCup from cdcup00c where PagDHA=? and PagTrn=?", {dha, trn});
    if (!cab->IsEmpty()) {
        const std::string sta =
            novoStatus(cab->FieldByName("PagSta").AsString(), TipoFiscal() == TDispositivo::Sat);
        db.Executa("update cdcup00c set  PagDev=?,PagTrf=?,PagMot=?,PagSta=? where PagDHA=? and PagTrn=?",
                   {"S", flagTransmissao(cab->FieldByName("PagTrf").AsString()), motivo, sta, dha, trn});
    }
    auto pags = db.Consulta("select rowid,PagTrf,PagDev,PagDHT from cdpag000 where PagDHA=? and PagTrn=?",
                            {dha, trn});
    for (pags->First(); !pags->Eof(); pags->Next())
        db.Executa("update cdpag000 set  PagDev=?,PagTrf=? where PagDHA=? and PagTrn=? and PagDHT=?",
                   {"S", flagTransmissao(pags->FieldByName("PagTrf").AsString()), dha, trn,
                    pags->FieldByName("PagDHT").AsString()});
    auto itens = db.Consulta(
        "select rowid,CupDHA,CupTrn,CupSeq,CupTrf,CupDev from cdcup00d where CupDHA=? and CupTrn=?",
        {dha, trn});
    for (itens->First(); !itens->Eof(); itens->Next()) {
        std::string flag = flagTransmissao(itens->FieldByName("CupTrf").AsString());
        // An item returned before and already transmitted as such has nothing new to send.
        if (flag == "O" && itens->FieldByName("CupDev").AsString() == "S") flag = "S";
        db.Executa("update cdcup00d set  CupDev=?,CupTrf=?,CupMot=? where CupDHA=? and CupTrn=? and CupSeq=?",
                   {"S", flag, motivo, dha, trn, itens->FieldByName("CupSeq").AsInteger()});
    }
}

int TEcf::CncCup(int _MOD_, int motivo) {
    Tela().LabMenTexto("");
    int cupom = 0, dav = 0;
    Currency total;
    try {
        TSQLiteConexaoPtr db = Banco();
        AvisaSistema();
        if (FTrn == 0) {
            auto rs = db->Consulta("select SisTrn from cdsis000");
            if (!rs->IsEmpty()) FTrn = int(rs->Field(0).AsInteger());
        }
        auto cab = db->Consulta("select PagCup,PagDav,PagTot from cdcup00c where PagDHA=? and PagTrn=?",
                                {FDHA, FTrn});
        if (!cab->IsEmpty()) {
            cupom = int(cab->FieldByName("PagCup").AsInteger());
            dav = int(cab->FieldByName("PagDav").AsInteger());
            total = cab->FieldByName("PagTot").AsCurrency().Round2();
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
    if (!GravaNoBanco("CANCELAMENTO", [&](TSQLiteConexao& db) { MarcaCancelada(db, dha, trn, motivo); }))
        return 1;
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
                struct TCancelada {
                    int trn;
                    Currency itens, pago;
                };
                std::vector<TCancelada> canceladas;
                const bool gravado = GravaNoBanco("CANCELAMENTO", [&](TSQLiteConexao& db) {
                    canceladas.clear();
                    auto sis = db.Consulta("select SisDHA from cdsis000");
                    if (!sis->IsEmpty()) dha = sis->Field(0).AsString();
                    auto abertas = db.Consulta("select CupCai,CupTrn from cdcup000");
                    for (abertas->First(); !abertas->Eof(); abertas->Next()) {
                        const int trn = int(abertas->FieldByName("CupTrn").AsInteger());
                        if (trn == 0) continue;
                        auto v = db.Consulta(
                            "select (select coalesce(sum(CupTot),0) from cdcup00d where CupDHA=? and "
                            "CupTrn=? and "
                            "CupDev='N'),(select coalesce(sum(PagVal),0) from cdpag000 where PagDHA=? and "
                            "PagTrn=? "
                            "and PagEsp not in ('TRC','DSC'))",
                            {dha, trn, dha, trn});
                        canceladas.push_back(
                            {trn, v->Field(0).AsCurrency().Round2(), v->Field(1).AsCurrency().Round2()});
                        MarcaCancelada(db, dha, trn, 0);
                        DesligaComandasDe(db, dha, trn);
                        db.Executa("update cdcup00c set PagTrf=? where PagDHA=? and PagTrn=?",
                                   {"N", dha, trn});
                    }
                    db.Executa("delete from cdcup000");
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
