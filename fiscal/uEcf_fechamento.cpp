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
#include "store/SQLiteConexao.h"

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

TResFechamento TEcf::FechaCupom(int _MOD_) {
    // 1. The header's totals. A sale whose totals were not stored is not closed on the
    //    device either: the operator is told and may try again. A second try after a
    //    failed closing finds the box's number already given back: the sale is the one
    //    the first try closed.
    const int trn = FTrn != 0 ? FTrn : FTrnFechada;
    if (FOnLine != ModoOnLine::Reimpressao) {
        const bool ok = GravaVenda("FECHAMENTO DA VENDA", [&](TSQLiteConexao& db) {
            // A sale whose SAT or NFC-e document is due is closed as a pending document: the
            // mark goes only when the document is out, so no crash leaves a paid sale without
            // its document unnoticed.
            std::string pendente;
            if (FTip == "V" && EhDocumentoEletronico(TipoFiscal())) {
                auto crt = db.Consulta(
                    "select count(*) from cdpag000 where PagDHA=? and PagTrn=? and PagEsp in "
                    "('CRT','DEB','CRE')",
                    {FDHA, trn});
                if (RegraDocumento(crt->Field(0).AsInteger() > 0, !StrAllTrim(FCons.cpf).empty()).devido)
                    pendente = kEmissaoPendente;
            }
            DebitaVendaNaConta(db, FDHA, trn);
            db.Executa(
                "update cdcup00c set  PagSub=?,PagDes=?,PagTot=?,PagTrf='N',PagDev='N',PagPnd=? where "
                "PagDHA=?   "
                "and PagTrn=?",
                {FTCup.Round2(), FDes.Round2(), (FTCup - FDes).Round2(), pendente, FDHA, trn});
            if (db.Alteradas() == 0)
                throw std::runtime_error("venda " + std::to_string(trn) + " não encontrada");
        });
        if (!ok) return TResFechamento::NaoFechado;
    }

    // 2-4.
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

    // The cards of a sale whose document is closed are confirmed (their vouchers first).
    // A failure here is told to the operator and kept in the route's journal: the sale
    // itself is closed and paid.
    if (r == TResFechamento::Fechado && FOnLine != ModoOnLine::Reimpressao && _MOD_ != 5 && FTemTEF) {
        if (ConfirmarTef() != 0) {
            // Already told; the route's journal retries it at the next start.
        }
    }

    // 5-7.
    if (FCrtPap == "S" && FOnLine != ModoOnLine::SoRegistros && ecf) {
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

TResConclusao TEcf::ConcluirVenda() {
    // FechaCupom has already given the box's number back; the sale it closed is concluded.
    const int trn = FTrn != 0 ? FTrn : FTrnFechada;
    FUltTrn = trn;
    const bool ok = GravaVenda("CONCLUSÃO DA VENDA", [&](TSQLiteConexao& db) {
        db.Executa("update cdcup00c set PagTrf='N' where PagDHA=?   and PagTrn=?", {FDHA, trn});
        db.Executa("delete from cdcup000 where CupCai=?", {FCaixa});
    });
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
    Currency des, tot, sld;
    std::string cancel = "S";
    try {
        if (auto cab = FEntityCupons->Buscar(FDHA, trn)) {
            des = cab->Desconto;
            tot = cab->Total;
            FSit = cab->Status;
            cancel = cab->Cancel;
            FTip = cab->Tipo;
            FCup = cab->CUP;
            FDav = cab->DAV;
            FTrf = cab->TRF;
            FCons.cli = cab->Cliente.Codigo;
            FCons.cpf = cab->Cliente.CNPF;
            FCons.nom = cab->Cliente.Nome;
            FCons.ender = cab->Cliente.Ender;
            sld = cab->Cliente.Saldo;
        }
    } catch (const std::exception&) {
        cancel = "S";
    }
    auto termina = [&](TResReImprime r) {
        FTip = tipAntes;
        // The replayed sale's consumer, numbers and totals never pass on to the next sale.
        LimparCupomVenda();
        SetTrn(trnAntes);
        return r;
    };

    // 3.
    const bool nuncaImpresso = FDav == -FCup;
    if (cancel == "S" || tot.IsZero() || (!nuncaImpresso && forcado == "N")) {
        FMotivoReimp = cancel == "S"  ? "Venda cancelada ou não encontrada"
                       : tot.IsZero() ? "Venda sem valor"
                                      : "Venda já impressa";
        return termina(TResReImprime::Feito);
    }

    // 4.
    std::string dha;
    TResultSetPtr pags;
    try {
        // The sale's own session: a pending document may come from a session closed since.
        dha = FDHA;
        pags = Banco()->Consulta("select * from cdpag000 where PagDHA=?   and PagTrn=? order by PagDHT",
                                 {dha, trn});
    } catch (const std::exception& e) {
        Op().TfMessQPara("VENDA NÃO LIDA", e.what());
        return termina(TResReImprime::NaoEmitido);
    }
    if (pags->IsEmpty()) {
        FMotivoReimp = "Venda sem pagamento registrado";
        return termina(TResReImprime::Feito);
    }

    if (documento) {
        // 6. The SAT or NFC-e document. MontarSAT and MontarNFC answer 0 issued, -6 issued
        //    in contingency, 99 nothing to print; anything else was not issued (the SAT and
        //    NFC-e units told the operator why).
        for (pags->First(); !pags->Eof(); pags->Next()) {
            if (pags->FieldByName("PagEsp").AsString() != "COR") continue;
            FVinc.pag = std::to_string(FRecibo.copREC);
            FVinc.val = pags->FieldByName("PagVal").AsFloat();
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
        return termina(resposta);
    }

    // 5. Replay on a printer. A replay never records a second sale: it runs as a reprint,
    //    and the reprint mode ends with it on every path.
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
    if (FTip == "V" && ImpCab(_MOD_, forcado) != TResAbertura::Aberta)
        return termina(TResReImprime::NaoEmitido);
    FDes = des;
    FSld = sld;
    try {
        if (fiscal)
            FCup = StrToIntDef(_ecf->NumCupom(), 0);
        else if (const int dav = nfNumCupom(); dav != 0)
            FDav = dav;
    } catch (const EcfErro&) {
    }
    FTCup = Currency();
    // Every step of the replay must go through: a line, a tender or the closing that fails
    // leaves a receipt that is not the sale, which is cancelled on the device and answered.
    std::string falha;
    try {
        auto itens = Banco()->Consulta(
            "select * from cdcup00d where CupDHA=?   and CupTrn=?   and CupDev='N' order by CupSeq",
            {dha, trn});
        for (itens->First(); !itens->Eof() && falha.empty(); itens->Next()) {
            TLinhaVenda l;
            l.cod = itens->FieldByName("CupCod").AsString();
            l.dsc = itens->FieldByName("CupDsc").AsString();
            l.icm.sit = itens->FieldByName("CupSit").AsString();
            l.qtd = itens->FieldByName("CupQtd").AsFloat();
            l.vnd = itens->FieldByName("CupVnd").AsCurrency().Round2();
            l.tot = itens->FieldByName("CupTot").AsCurrency().Round2();
            l.und = itens->FieldByName("CupUnd").AsString();
            l.tip = itens->FieldByName("CupTip").AsString();
            // The stored figures are the rates themselves (percent of the line total).
            l.ImpFed = itens->FieldByName("CupImpFed").AsFloat();
            l.ImpEst = itens->FieldByName("CupImpEst").AsFloat();
            l.ImpMun = itens->FieldByName("CupImpMun").AsFloat();
            DefineLinha(l);
            if (vender() != TResVenda::Registrada) falha = "Item " + l.cod + " recusado";
        }
        if (falha.empty() && FTip == "V") {
            if (IniciaPag(_MOD_) != TResIniciaPag::Iniciado) falha = "Pagamento não iniciado";
            FTPag = FDes;
            for (pags->First(); !pags->Eof() && falha.empty(); pags->Next()) {
                const std::string esp = pags->FieldByName("PagEsp").AsString();
                if (esp == "TRC" || esp == "DSC") continue;
                if (pagar(esp, pags->FieldByName("PagVal").AsCurrency().Round2(), _MOD_) !=
                    TResPagar::Aceito) {
                    falha = "Pagamento " + esp + " recusado";
                    break;
                }
                if (!fiscal) continue;
                std::string trf = pags->FieldByName("PagTrf").AsString();
                trf = trf == "N" ? "N" : "O";
                Banco()->Executa(
                    "update cdpag000 set PagTrf=?,PagCup=?,PagDav=? where PagDHA=?   and PagDHT=?",
                    {trf, FCup, FDav, pags->FieldByName("PagDHA").AsString(),
                     pags->FieldByName("PagDHT").AsString()});
            }
        }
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
        return termina(TResReImprime::NaoEmitido);
    }
    if (FechaCupom(_MOD_) != TResFechamento::Fechado) return termina(TResReImprime::NaoEmitido);
    return termina(TResReImprime::Feito);
}
