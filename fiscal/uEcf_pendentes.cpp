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
#include <algorithm>
#include <functional>

#include "common/FormatFloat.h"
#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"

namespace {
constexpr size_t kTamMotivo = 60;  // PagPnd CHAR(60)

// The operator as an unattended issue sees it: the screen keeps painting and held keys are
// read, but no window opens; every message goes to the log, every question is answered as
// the operator's Escape would (nothing approved).
class TOperadorSemAviso : public IOperador {
  public:
    TOperadorSemAviso(IOperador& real, std::function<void(const std::string&)> log)
        : FReal(real), FLog(std::move(log)) {}
    void ProcessMessages() override { FReal.ProcessMessages(); }
    bool KeyIsDown(int tecla) override { return FReal.KeyIsDown(tecla); }
    void TfMessQPara(const std::string& l1, const std::string& l2) override { Anota(l1, l2); }
    void TfMessQParaTempo(const std::string& l1, const std::string& l2, int) override { Anota(l1, l2); }
    void TfMessNPara(const std::string& l1, const std::string& l2, int) override { Anota(l1, l2); }
    bool TFMessageFec(const std::string& titulo, const std::string& l1, const std::string& l2) override {
        Anota(titulo + " " + l1, l2 + " (não)");
        return false;
    }

  private:
    void Anota(const std::string& l1, const std::string& l2) {
        FLog("emissão automática de pendente: " + StrAllTrim(StrAllTrim(l1) + " " + StrAllTrim(l2)));
    }
    IOperador& FReal;
    std::function<void(const std::string&)> FLog;
};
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

int TEcf::EmitePendentesSemAviso(int maximo) {
    if (FOpSemAviso) return EmitePendentes(maximo);
    TOperadorSemAviso semAviso(Op(), [this](const std::string& t) { GravaLog(t); });
    struct TVolta {
        IOperador*& op;
        ~TVolta() { op = nullptr; }
    } volta{FOpSemAviso};
    FOpSemAviso = &semAviso;
    return EmitePendentes(maximo);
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

// ---- card transactions without an outcome ---------------------------------------------------

std::vector<TEcf::TCartaoSemDesfecho> TEcf::CartoesSemDesfecho() {
    try {
        return Vendas().CartoesSemDesfecho();
    } catch (const std::exception& e) {
        GravaLog(std::string("cartões sem desfecho não lidos: ") + e.what());
        return {};
    }
}

int TEcf::AssentaCartoes() {
    if (!FTEF || !FTEF->Disponivel()) return 0;
    std::vector<std::string> noDiario;
    for (const auto& t : FTEF->Pendentes()) noDiario.push_back(t.nsu);
    int resultado = 0;
    std::vector<std::pair<std::string, int>> aCancelar;
    auto cancela = [&](const TCartaoSemDesfecho& c) {
        if (std::find(aCancelar.begin(), aCancelar.end(), std::make_pair(c.dha, c.trn)) == aCancelar.end())
            aCancelar.emplace_back(c.dha, c.trn);
    };
    for (const auto& c : CartoesSemDesfecho()) {
        if (c.sit != "P") {
            cancela(c);
            continue;
        }
        // Still in the journal: the journal's own pass could not settle it (the operator told).
        if (std::find(noDiario.begin(), noDiario.end(), c.nsu) != noDiario.end()) {
            resultado = -1;
            continue;
        }
        // Out of the journal, the manager has it confirmed or undone: confirmed when its
        // tender is in a sale that closed (a cancelled one included: that card is then
        // cancelled like the sale's other cards), undone otherwise.
        const bool fechada = c.venda == "N" || c.venda == "S";
        const bool confirmado = fechada && c.pago;
        const bool ok =
            GravaVenda("TRANSAÇÃO TEF", [&](TEscritaVenda& w) { w.AssentaCartao(c, fechada, confirmado); });
        if (!ok) {
            resultado = -1;
            continue;
        }
        GravaLog("venda " + std::to_string(c.trn) + ": cartão NSU " + c.nsu + " assentado como " +
                 (confirmado ? "confirmado" : "desfeito"));
        if (confirmado && c.venda == "S") cancela(c);
    }
    if (aCancelar.empty()) return resultado;
    // A manager that does not answer is asked once, not once per sale: the cards stay as they
    // are, listed in the pending menu, and the next start asks again.
    if (!FTefAtivo) FTefAtivo = FTEF->Ativa() == TTefSituacao::Aprovada;
    if (!FTefAtivo) {
        Op().TfMessQPara("TEF NÃO RESPONDE", "CARTÕES A ESTORNAR: VEJA DOCUMENTOS PENDENTES");
        GravaLog(std::to_string(aCancelar.size()) + " venda(s) com cartões a estornar: TEF não responde");
        return -1;
    }
    for (const auto& [dha, trn] : aCancelar)
        if (EstornaTef(dha, trn) != 0) resultado = -1;
    return resultado;
}

bool TEcf::CartaoEstornadoAMao(const TCartaoSemDesfecho& c) {
    const bool ok = GravaVenda("ESTORNO DO CARTÃO", [&](TEscritaVenda& w) { w.CartaoEstornadoAMao(c); });
    if (ok)
        GravaLog("venda " + std::to_string(c.trn) + ": cartão NSU " + c.nsu + " de R$ " +
                 FormatFloat("###,##0.00", c.valor) + " estornado à mão, dito pelo operador");
    return ok;
}
