// The end of a sale: closing the coupon, concluding it in the records, clearing the sale
// state, and the replay of a stored sale (reprint, second copy, the fiscal document of a
// sale rung up on the non-fiscal printer, the SAT or NFC-e document).
//
// Every header update is one statement or one transaction: a crash leaves the sale either
// as it was before the step or as it is after it.
#include "common/FormatFloat.h"
#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"
#include "entities/tavri.controller.entity.Cupons.h"
#include "fiscal/uEcf.h"

namespace {

const char* const kMascaraValor = "###,##0.00";

std::vector<std::string> linhasDivida(const std::string& nome) {
    return {"",
            "RECONHECO A DIVIDA REPRESENTADA NESTE",
            "DOCUMENTO QUE SE REFERE A MERCADORIAS",
            "ADQUIRIDAS CONFORME CUPOM ACIMA",
            "",
            "",
            "-------------------------------",
            nome,
            ""};
}

}  // namespace

bool TEcf::GravaFechamento(int trn) {
    return GravaVenda("FECHAMENTO DA VENDA", [&](TEscritaVenda& w) {
        // A sale whose SAT or NFC-e document is due is closed as a pending document: the
        // mark goes only when the document is out, so no crash leaves a paid sale without
        // its document unnoticed.
        std::string pendente;
        if (FTip == "V" && EhDocumentoEletronico(TipoFiscal()) &&
            RegraDocumento(w.CartoesPagos(FDHA, trn) > 0, !StrAllTrim(FCons.cpf).empty()).devido)
            pendente = kEmissaoPendente;
        if (!w.Fecha(FDHA, trn, FTCup.Round2(), FDes.Round2(), (FTCup - FDes).Round2(), pendente))
            throw std::runtime_error("venda " + std::to_string(trn) + " não encontrada");
    });
}

TResFechamento TEcf::FechaCupom(int _MOD_) {
    // 1. The header's totals. A sale whose totals were not stored is not closed on the
    //    device either: the operator is told and may try again. A second try after a
    //    failed closing finds the box's number already given back: the sale is the one
    //    the first try closed.
    const int trn = FTrn != 0 ? FTrn : FTrnFechada;
    if (FOnLine != ModoOnLine::Reimpressao && !GravaFechamento(trn)) return TResFechamento::NaoFechado;

    // 2-4.
    TResFechamento r = FechaNoDispositivo(_MOD_);

    // The cards of a sale whose document is closed are confirmed (their vouchers first).
    // A failure here is told to the operator and kept in the route's journal: the sale
    // itself is closed and paid.
    if (r == TResFechamento::Fechado && FOnLine != ModoOnLine::Reimpressao && _MOD_ != 5 && FTemTEF) {
        if (ConfirmarTef() != 0) {
            // Already told; the route's journal retries it at the next start.
        }
    }

    // 5-7.
    if (FCrtPap == "S" && FOnLine != ModoOnLine::SoRegistros && TipoAtual() == TDispositivo::Ecf && _ecf) {
        try {
            _ecf->CortaPapel();
        } catch (const EcfErro&) {
        }
    }
    FTrnFechada = trn;
    SetTrn(0);
    if (FOnLine == ModoOnLine::Reimpressao) {
        FTItens = 0;
        FTCup = FSld = FTPag = FDes = FPagos = Currency();
        FVinc = TCpVinc{};
        FCupPOSPRT.clear();
    }
    FOnLine = FFOB;
    return r;
}

TResFechamento TEcf::FechaNoDispositivo(int _MOD_) {
    RegraOffline();
    const bool ecf = TipoAtual() == TDispositivo::Ecf && _ecf;
    bool aguardava = false;
    TResFechamento r = TResFechamento::Fechado;
    try {
        if (ecf) aguardava = _ecf->AguardaImpressao();
        if (FOnLine != ModoOnLine::SoRegistros && _MOD_ != 5) {
            std::string msg = FMsgCup;
            if (!StrAllTrim(FCons.cpf).empty() && ecf)
                _ecf->IdentificaConsumidor(StrAllTrim(FCons.cpf), FCons.nom, FCons.ender);
            if (!StrAllTrim(FCons.doc).empty()) msg += "\r\nDOC : " + StrAllTrim(FCons.doc);
            if (ecf) {
                if (!FImpFed.IsZero() || !FImpEst.IsZero() || !FImpMun.IsZero()) {
                    auto linha = [&](const char* esfera, Currency v) {
                        if (v.IsZero()) return;
                        const double pct = FTCup.IsZero() ? 0.0 : v.ToDouble() / FTCup.ToDouble() * 100.0;
                        msg += std::string("\r\nVal Aprox Trib : ") + esfera + " R$ " +
                               FormatFloat(kMascaraValor, v) + " (" + FormatFloat("#0.00", pct) + "%)";
                    };
                    linha("FEDERAIS", FImpFed);
                    linha("ESTADUAIS", FImpEst);
                    linha("MUNICIPAIS", FImpMun);
                    // On a line of its own: after the longest tax line it would pass the
                    // printer's 48 columns and be cut.
                    msg += "\r\nFonte:IBPT";
                }
                _ecf->DefineAguardaImpressao(false);
                _ecf->FechaCupom(msg);
            } else if (TipoAtual() == TDispositivo::NaoFiscal) {
                if (nfFechaCupom(msg) != 0) r = TResFechamento::NaoFechado;
            }
            if (FVinc.val != 0 && FIndRec != 0) {
                const Currency valor = Currency::FromDouble(FVinc.val);
                // On the non-fiscal printer a voucher whose paper failed was told by the
                // printing path; the sale is closed all the same and a reprint prints it.
                if (ecf)
                    _ecf->CupomVinculado(FVinc.cup, FVinc.pag, valor, linhasDivida(FCons.nom), 1);
                else
                    static_cast<void>(
                        nfCupomVinculado(FVinc.cup, FVinc.pag, 1, linhasDivida(FCons.nom), valor, ""));
            }
            if (ecf) _ecf->DefineAguardaImpressao(aguardava);
            if (TipoAtual() == TDispositivo::NaoFiscal && nfFimCup() != 0) r = TResFechamento::NaoFechado;
        }
    } catch (const std::exception& e) {
        if (ecf) {
            try {
                _ecf->DefineAguardaImpressao(aguardava);
            } catch (...) {
            }
        }
        Op().TfMessQPara("ERRO AO FECHAR O CUPOM", e.what());
        r = TResFechamento::NaoFechado;
    }
    return r;
}

TResConclusao TEcf::ConcluirVenda() {
    // FechaCupom has already given the box's number back; the sale it closed is concluded.
    const int trn = FTrn != 0 ? FTrn : FTrnFechada;
    FUltTrn = trn;
    const bool ok = Gravou("CONCLUSÃO DA VENDA", Vendas().Conclui(FDHA, trn, FCaixa));
    // A sale not concluded keeps its state: the payment screen stays open on it and the
    // operator may conclude it again (clearing it here would conclude nothing on the
    // second try and show a sale the records never concluded as done).
    if (!ok) return TResConclusao::NaoGravada;
    LimparCupomVenda();
    return TResConclusao::Concluida;
}

int TEcf::LimparCupomVenda() {
    Tela().CupVndLimpa();
    Tela().CupVndVisivel(false);
    FTrn = 0;
    FDav = FTItens = FCup = 0;
    FTCup = FSld = FTPag = FDes = FPagos = Currency();
    FImpFed = FImpEst = FImpMun = Currency();
    FSit.clear();
    FCons = TIdCons{};
    FVinc = TCpVinc{};
    FCupPOSPRT.clear();
    FJaDoc = false;
    FSubTotalizado = false;
    FItensDisp = 0;
    FTrnFechada = 0;
    LimparProduto();
    return 0;
}

TResReImprime TEcf::ReImprime(int trn, int _MOD_, const std::string& forcadoPedido) {
    FMotivoReimp.clear();
    if (!FEntityCupons) {
        GravaLog("reimpressão da venda " + std::to_string(trn) + ": registro das vendas ausente");
        return TResReImprime::NaoEmitido;
    }
    // 1.
    AvisaSistema();
    const std::string tipAntes = FTip;
    const int trnAntes = FTrn;
    FTrn = trn;
    const TDispositivo imp = TipoAtual();
    const bool documento = EhDocumentoEletronico(imp);
    const std::string forcado = documento ? "S" : forcadoPedido;

    // 2. The stored sale. Read as absent until found.
    const TVendaLida venda = LeVendaParaReplay(trn);
    auto termina = [&](TResReImprime r) {
        FTip = tipAntes;
        // The replayed sale's consumer, numbers and totals never pass on to the next sale.
        LimparCupomVenda();
        SetTrn(trnAntes);
        return r;
    };

    // 3.
    const bool nuncaImpresso = FDav == -FCup;
    if (venda.cancel == "S" || venda.tot.IsZero() || (!nuncaImpresso && forcado == "N")) {
        FMotivoReimp = venda.cancel == "S"  ? "Venda cancelada ou não encontrada"
                       : venda.tot.IsZero() ? "Venda sem valor"
                                            : "Venda já impressa";
        return termina(TResReImprime::Feito);
    }

    // 4. The sale's own session: a pending document may come from a session closed since.
    std::vector<TPagamentoGravado> pags;
    try {
        pags = Vendas().Pagamentos(FDHA, trn);
    } catch (const std::exception& e) {
        Op().TfMessQPara("VENDA NÃO LIDA", e.what());
        return termina(TResReImprime::NaoEmitido);
    }
    if (pags.empty()) {
        FMotivoReimp = "Venda sem pagamento registrado";
        return termina(TResReImprime::Feito);
    }

    // 6. The SAT or NFC-e document; 5. the replay on a printer.
    if (documento) return termina(EmiteDocumentoGravado(trn, _MOD_, imp, pags));
    return termina(RepeteNaImpressora(trn, _MOD_, forcado, venda, pags));
}

TEcf::TVendaLida TEcf::LeVendaParaReplay(int trn) {
    TVendaLida v;
    try {
        if (auto cab = FEntityCupons->Buscar(FDHA, trn)) {
            v.des = cab->Desconto;
            v.tot = cab->Total;
            FSit = cab->Status;
            v.cancel = cab->Cancel;
            FTip = cab->Tipo;
            FCup = cab->CUP;
            FDav = cab->DAV;
            FTrf = cab->TRF;
            FCons.cli = cab->Cliente.Codigo;
            FCons.cpf = cab->Cliente.CNPF;
            FCons.nom = cab->Cliente.Nome;
            FCons.ender = cab->Cliente.Ender;
            v.sld = cab->Cliente.Saldo;
        }
    } catch (const std::exception&) {
        v.cancel = "S";
    }
    return v;
}

TResReImprime TEcf::EmiteDocumentoGravado(int trn, int _MOD_, TDispositivo imp,
                                          const std::vector<TPagamentoGravado>& pags) {
    // MontarSAT and MontarNFC answer 0 issued, -6 issued in contingency, 99 nothing to print;
    // anything else was not issued (the SAT and NFC-e units told the operator why).
    for (const auto& p : pags) {
        if (p.esp != "COR") continue;
        FVinc.pag = std::to_string(FRecibo.copREC);
        FVinc.val = p.val.ToDouble();
        FVinc.cup = std::to_string(FCup);
    }
    Op().AcoCfeAbre(NomeDoDispositivo(imp));
    TResReImprime resposta = TResReImprime::Feito;
    FFalhaDoc.clear();
    bool emitido = false;
    try {
        const int r = imp == TDispositivo::Nfce ? MontarNFC(trn, _MOD_) : MontarSAT(FTrn, _MOD_);
        // Out: accepted or authorised (0; 99 without printing), or an NFC-e printed in
        // offline contingency (-6 with "F"/"H"). Anything else stays pending.
        emitido = r == 0 || r == 99 || (r == -6 && (FSit == "F" || FSit == "H"));
        if (!emitido && FFalhaDoc.empty())
            FFalhaDoc = r == -7   ? "CERTIFICADO DIGITAL OU EQUIPAMENTO COM PROBLEMA"
                        : r == -2 ? "DOCUMENTO GRAVADO NAO ENCONTRADO"
                        : r == -3 ? "DOCUMENTO INVALIDO"
                        : r == -4 ? "DOCUMENTO NAO ASSINADO"
                        : r == -6 ? "NFC-e NAO ENVIADA"
                                  : "ERRO " + std::to_string(r) + " NA EMISSAO";
        if (r == 0 || r == -6) {
            Op().AcoCfeMostra("Imprimindo...", "");
            // The document is issued; an acknowledgement whose paper failed was told by
            // the printing path and is printed again with a reprint.
            if (FVinc.val != 0 && FIndRec != 0)
                static_cast<void>(nfCupomVinculado(FVinc.cup, FVinc.pag, 1, linhasDivida(FCons.nom),
                                                   Currency::FromDouble(FVinc.val), ""));
        } else if (r != 99) {
            resposta = TResReImprime::NaoEmitido;
        }
    } catch (const std::exception& e) {
        // A failure the document units did not catch is still a document not issued.
        Op().TfMessQPara(imp == TDispositivo::Nfce ? "NFC-e NÃO EMITIDA" : "CF-e NÃO EMITIDO", e.what());
        FFalhaDoc = e.what();
        emitido = false;
        resposta = TResReImprime::NaoEmitido;
    }
    if (!emitido) resposta = TResReImprime::NaoEmitido;
    AnotaPendencia(FDHA, trn, emitido);
    Op().AcoCfeFecha();
    return resposta;
}

TResReImprime TEcf::RepeteNaImpressora(int trn, int _MOD_, const std::string& forcado,
                                       const TVendaLida& venda, const std::vector<TPagamentoGravado>& pags) {
    // A replay never records a second sale: it runs as a reprint, and the reprint mode ends
    // with it on every path.
    TModoReimpressao modo(*this, FFOB);  // after a replay the terminal is back in its own state
    // Unforced, the replay goes to the non-fiscal printer (a terminal without one replays
    // on the device current now) and the device comes back on every way out.
    struct Volta {
        TEcf& e;
        bool trocou;
        ~Volta() {
            if (trocou) static_cast<void>(e.ToAntes());
        }
    } volta{*this, forcado != "S" && ToNFisc() == 1};
    const bool fiscal = TipoAtual() == TDispositivo::Ecf;
    if (FTip == "V" && ImpCab(_MOD_, forcado) != TResAbertura::Aberta) return TResReImprime::NaoEmitido;
    FDes = venda.des;
    FSld = venda.sld;
    try {
        if (fiscal)
            FCup = StrToIntDef(_ecf->NumCupom(), 0);
        else if (const int dav = nfNumCupom(); dav != 0)
            FDav = dav;
    } catch (const EcfErro&) {
    }
    // Every step of the replay must go through: a line, a tender or the closing that fails
    // leaves a receipt that is not the sale, which is cancelled on the device and answered.
    std::string falha;
    try {
        falha = RepeteVenda(
            Vendas().Linhas(FDHA, trn), pags, FTip == "V", _MOD_, [&](const TPagamentoGravado& p) {
                if (!fiscal) return;
                const std::string trf = p.trf == "N" ? "N" : "O";
                const TResGravacaoVenda g =
                    Vendas().Grava([&](TEscritaVenda& w) { w.MarcaPagamento(p, trf, FCup, FDav); });
                if (!g.Gravada()) throw std::runtime_error(g.erro);
            });
    } catch (const std::exception& e) {
        falha = e.what();
    }
    if (!falha.empty()) {
        // The replay's own coupon goes: it is not the sale.
        try {
            if (fiscal && _ecf) _ecf->CancelaCupom();
            // A cancellation line that does not print is told by the printing path.
            else if (TipoAtual() == TDispositivo::NaoFiscal)
                static_cast<void>(nfCancelaCupom());
        } catch (const EcfErro&) {
        }
        Op().TfMessQPara("REIMPRESSÃO NÃO CONCLUÍDA", falha);
        return TResReImprime::NaoEmitido;
    }
    if (FechaCupom(_MOD_) != TResFechamento::Fechado) return TResReImprime::NaoEmitido;
    return TResReImprime::Feito;
}

std::string TEcf::RepeteVenda(const std::vector<TLinhaGravada>& linhas,
                              const std::vector<TPagamentoGravado>& pags, bool comPagamento, int _MOD_,
                              const std::function<void(const TPagamentoGravado&)>& aoPagar) {
    FTCup = Currency();
    for (const auto& g : linhas) {
        if (g.dev != "N") continue;  // returned lines are not part of the sale
        TLinhaVenda l;
        l.cod = g.cod;
        l.dsc = g.dsc;
        l.icm.sit = g.sit;
        l.qtd = g.qtd;
        l.vnd = g.vnd;
        l.tot = g.tot;
        l.und = g.und;
        l.tip = g.tip;
        // The stored figures are the rates themselves (percent of the line total).
        l.ImpFed = g.pctFed;
        l.ImpEst = g.pctEst;
        l.ImpMun = g.pctMun;
        DefineLinha(l);
        if (vender() != TResVenda::Registrada) return "Item " + l.cod + " recusado";
    }
    if (!comPagamento) return {};
    if (IniciaPag(_MOD_) != TResIniciaPag::Iniciado) return "Pagamento não iniciado";
    FTPag = FDes;
    for (const auto& p : pags) {
        if (p.esp == "TRC" || p.esp == "DSC") continue;
        if (pagar(p.esp, p.val, _MOD_) != TResPagar::Aceito) return "Pagamento " + p.esp + " recusado";
        if (aoPagar) aoPagar(p);
    }
    return {};
}
