// Pending documents: paid sales whose SAT CF-e or NFC-e is due and not out yet.
//
// The closing of a sale marks its header (PagPnd) in the statement that closes it when its
// document is due, so a crash at any later instant — before the unit is reached, during a
// slow answer of the authority, before the answer is stored — leaves the sale marked. The
// mark goes only when the document is out (accepted by the SAT, authorised, or printed in
// offline contingency); a failed issue replaces it with the reason. The start-up and the
// main screen's timer issue what is marked, the SAT's or the authority's answer asked
// first (RecuperaSessaoSAT; the protocol query of a note already signed), so a document is
// never issued twice.
#include "common/FormatFloat.h"
#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"

namespace {
constexpr size_t kTamMotivo = 60;  // PagPnd CHAR(60)
}  // namespace

TEcf::TRegraDocumento TEcf::RegraDocumento(bool cartao, bool cpf) const {
    TRegraDocumento r;
    const TDispositivo d = TipoFiscal();
    if (!EhDocumentoEletronico(d)) return r;
    const std::string reg = (d == TDispositivo::Sat ? SATCfg.REG : NFCCfg.REG).substr(0, 1);
    r.devido = cartao || cpf || reg != "E";
    r.semImpressao = reg == "P" && !cartao && !cpf;
    return r;
}

std::vector<TEcf::TDocPendente> TEcf::DocumentosPendentes() {
    std::vector<TDocPendente> v;
    try {
        for (const auto& g : Vendas().DocumentosPendentes()) {
            TDocPendente d;
            d.dha = g.dha;
            d.trn = g.trn;
            if (g.dht.size() >= 14)
                d.hora = g.dht.substr(8, 2) + ":" + g.dht.substr(10, 2) + ":" + g.dht.substr(12, 2);
            d.total = g.tot;
            d.sta = g.sta;
            d.motivo = g.pnd;
            v.push_back(std::move(d));
        }
    } catch (const std::exception& e) {
        GravaLog(std::string("documentos pendentes não lidos: ") + e.what());
        v.clear();
    }
    return v;
}

int TEcf::ContaDocumentosPendentes() {
    try {
        return Vendas().ContaDocumentosPendentes();
    } catch (const std::exception& e) {
        GravaLog(std::string("documentos pendentes não contados: ") + e.what());
        return -1;
    }
}

void TEcf::AnotaPendencia(const std::string& dha, int trn, bool emitido) {
    std::string motivo;
    if (!emitido) {
        motivo = StrAllTrim(FFalhaDoc).empty() ? std::string(kEmissaoPendente) : StrAllTrim(FFalhaDoc);
        if (motivo.size() > kTamMotivo) motivo.resize(kTamMotivo);
    }
    const std::string erro = Grava([&](TEscritaVenda& w) { w.MarcaPendente(dha, trn, motivo); });
    // The document's own state (PagSta, cdcup00x) is stored already; a mark that did not
    // change is corrected by the next issue, which finds the document out.
    if (!erro.empty()) GravaLog("venda " + std::to_string(trn) + ": pendência não anotada: " + erro);
}

TEcf::TResPendente TEcf::EmiteDocumento(const std::string& dha, int trn) {
    if (!EhDocumentoEletronico(TipoFiscal())) return TResPendente::Emitido;
    // The issue replays the stored sale through the sale's own state: never while a sale is
    // open on the current box (it waits until the box is free).
    if (FTrn != 0 || (FCaixa >= 1 && FCaixa <= 4 && FaTrn[FCaixa] != 0)) return TResPendente::Pendente;
    std::string pendente, cpf;
    bool cartao = false;
    try {
        const auto p = Vendas().Pendencia(dha, trn);
        if (!p) return TResPendente::NaoEncontrado;
        if (p->dev != "N") return TResPendente::Emitido;
        pendente = p->pnd;
        cpf = StrAllTrim(p->cpf);
        cartao = p->cartoes > 0;
    } catch (const std::exception& e) {
        GravaLog("venda " + std::to_string(trn) + ": pendência não lida: " + e.what());
        return TResPendente::Pendente;
    }
    if (StrAllTrim(pendente).empty()) return TResPendente::Emitido;
    const TRegraDocumento regra = RegraDocumento(cartao, !cpf.empty());
    const std::string dhaAntes = FDHA;
    FDHA = dha;
    const bool trocou = ToFisc() == 1;
    const TResReImprime r = ReImprime(trn, regra.semImpressao ? ModoOnLine::Reimpressao : 2, "N");
    if (trocou) static_cast<void>(ToAntes());
    FDHA = dhaAntes;
    if (r != TResReImprime::Feito) return TResPendente::Pendente;
    // Done by the replay's rules, but nothing issued (a sale without payments...): still marked.
    try {
        const auto p = Vendas().Documento(dha, trn);
        if (p && !StrAllTrim(p->pnd).empty()) return TResPendente::Pendente;
    } catch (const std::exception& e) {
        GravaLog("venda " + std::to_string(trn) + ": pendência não lida: " + e.what());
        return TResPendente::Pendente;
    }
    return TResPendente::Emitido;
}

int TEcf::EmitePendentes(int maximo) {
    int emitidos = 0;
    for (const auto& d : DocumentosPendentes()) {
        if (emitidos >= maximo) break;
        if (EmiteDocumento(d.dha, d.trn) != TResPendente::Emitido) break;
        ++emitidos;
    }
    return emitidos;
}

int TEcf::CancelaPendente(const std::string& dha, int trn, int motivo) {
    std::string sta;
    try {
        const auto p = Vendas().Documento(dha, trn);
        if (!p || p->dev != "N") {
            Op().TfMessQPara("VENDA NÃO ENCONTRADA", "Transação " + std::to_string(trn));
            return 1;
        }
        sta = p->sta;
    } catch (const std::exception& e) {
        Op().TfMessQPara("ERRO LENDO A VENDA !!!", e.what());
        return 1;
    }
    // A note already signed may have reached the authority with its answer lost: its fate is
    // settled (issued) before the sale is cancelled, so no authorised note is left behind a
    // cancelled sale. The cancellation then goes through the note's own event.
    if (TipoFiscal() == TDispositivo::Nfce && sta == "A" &&
        EmiteDocumento(dha, trn) != TResPendente::Emitido) {
        Op().TfMessQPara("NFC-e ASSINADA SEM RESPOSTA DA SEFAZ", "Cancele depois que for emitida");
        return 1;
    }
    const std::string dhaAntes = FDHA;
    const int trnAntes = FTrn;
    FDHA = dha;
    FTrn = trn;
    const int r = CncCup(1, motivo);
    FDHA = dhaAntes;
    FTrn = trnAntes;
    if (r == 0) GravaLog("venda " + std::to_string(trn) + " com documento pendente cancelada");
    return r;
}
