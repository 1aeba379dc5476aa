// The sale's payment: the discount, the payment phase, each tender on the device and in
// its row of cdpag000, and the paid test.
//
// Amounts are Currency all the way to the device; devices receive them truncated to two
// places. FTCup stays the items' total; FTPag starts at the discount (a surcharge is a
// negative discount) and grows with every tender except the change ("TRC") and the
// discount line ("DSC"), so what is still due is always FTCup - FTPag.
#include <stdexcept>

#include "common/DateTime.h"
#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "store/SQLiteConexao.h"

namespace {
const char* const kOnde = " where PagDHA=?   and PagTrn=?";
// A difference under one cent counts as paid.
constexpr Currency kTolerancia = Currency::FromRaw(80);
}  // namespace

std::string TEcf::LegendaPagamento(const std::string& esp) {
    if (esp == "TEF") return "CARTAO TEF";
    if (esp == "TRC") return "TROCO";
    if (esp == "DES") return "DESCONTO";
    if (esp == "DSC") return {};
    return FDados->SisPag(esp);
}

void TEcf::SetDesconto(Currency v) {
    FDes = v;
    FTPag = v + FPagos;
    if (FTrn > 0)
        static_cast<void>(GravaVenda("DESCONTO", [&](TSQLiteConexao& db) {
            db.Executa(std::string("update cdcup00c set  PagDes=?") + kOnde, {FDes.Round2(), FDHA, FTrn});
        }));
}

TResIniciaPag TEcf::IniciaPag(int _MOD_) {
    AvisaSistema();
    RegraOffline();
    if (FTrn == 0) SetTrn(FDados->SisTrn());
    if (FDHA.empty()) FDHA = FDados->SisDHA();
    if (FOnLine == ModoOnLine::SoRegistros || _MOD_ == 5) {
        if (_MOD_ == 5) {
            AvisaSistema();
            SetTrn(FDados->SisTrn());
        }
        FTPag = FDes + FPagos;
        return TResIniciaPag::Iniciado;
    }
    // The payment subtotal goes on the receipt once, with the discount or surcharge.
    if (TipoAtual() == TDispositivo::Ecf) {
        try {
            if (EstadoTexto(_ecf->Estado()) == "Venda") _ecf->SubtotalizaCupom(-FDes);
        } catch (const EcfErro& e) {
            Op().TfMessQPara("ERRO NA ECF", e.what());
            return TResIniciaPag::ErroDevice;
        }
    } else if (TipoAtual() == TDispositivo::NaoFiscal && !FSubTotalizado) {
        // The receipt prints the total, the adjustment and the new total; the sale total
        // itself stays the items' total (the discount is counted in FTPag).
        const Currency total = FTCup;
        const int r = nfSubTotalizacupom(-FDes);
        FTCup = total;
        if (r != 0) return TResIniciaPag::ErroDevice;
    }
    FSubTotalizado = true;
    // Tenders already registered (a payment screen opened again, a sale resumed after a
    // restart) stay paid.
    if (FOnLine != ModoOnLine::Reimpressao) FTPag = FDes + FPagos;
    return TResIniciaPag::Iniciado;
}

TResPagar TEcf::pagar(const std::string& QPag, Currency VPag, int _MOD_) {
    RegraOffline();
    AvisaSistema();
    const std::string legenda = LegendaPagamento(QPag);
    const Currency valor = VPag.Trunc2();
    if (NoDispositivo(_MOD_) && QPag != "DSC") {
        if (TipoAtual() != TDispositivo::Ecf) {
            if (TipoAtual() == TDispositivo::NaoFiscal && nfEfetuaPagamento(legenda, valor) != 0)
                return TResPagar::Recusado;
            if (QPag == "COR") {
                FVinc.pag.clear();
                FVinc.val = VPag.ToDouble();
                FVinc.cup = FormatFloat("000000", double(FCup));
            }
        } else {
            try {
                auto forma = _ecf->AchaFPGDescricao(legenda);
                if (!forma) {
                    if (legenda.empty()) return TResPagar::Recusado;
                    _ecf->CarregaFormasPagamento();
                    forma = _ecf->AchaFPGDescricao(legenda);
                }
                if (!forma) return TResPagar::Recusado;
                _ecf->DefineAguardaImpressao(true);
                _ecf->EfetuaPagamento(forma->Indice, valor);
                if (QPag == "COR") {
                    FVinc.pag = forma->Indice;
                    FVinc.val = VPag.ToDouble();
                    FVinc.cup = _ecf->NumCupom();
                }
            } catch (const EcfErro& e) {
                Op().TfMessQPara("PAGAMENTO NÃO REGISTRADO", e.what());
                return TResPagar::Recusado;
            }
        }
    }
    if (QPag != "TRC" && QPag != "DSC") {
        FTPag += valor;
        FPagos += valor;
    }
    return TResPagar::Aceito;
}

TResJaPago TEcf::JaPago(int _MOD_) {
    RegraOffline();
    if (FOnLine != ModoOnLine::SoRegistros && _MOD_ != 5 && TipoAtual() == TDispositivo::Ecf) {
        try {
            const Currency resta = _ecf->Subtotal() - _ecf->TotalPago();
            if (resta > Currency()) return TResJaPago::Falta;
            FTrcAnt = resta.Abs();
            return TResJaPago::Pago;
        } catch (const EcfErro&) {
            return TResJaPago::Falta;
        }
    }
    if (FTCup > FTPag + kTolerancia) return TResJaPago::Falta;
    FTrcAnt = (FTPag - FTCup).Abs();
    return TResJaPago::Pago;
}

int TEcf::FrmPag(const std::string& frmPagto) {
    if (frmPagto.empty() || TipoAtual() != TDispositivo::Ecf || !_ecf) return 0;
    try {
        if (!_ecf->AchaFPGDescricao(frmPagto)) {
            _ecf->ProgramaFormaPagamento(frmPagto, true);
            _ecf->CarregaFormasPagamento();
        }
    } catch (const EcfErro&) {
        return 1;
    }
    return 0;
}

// ---- payment rows -----------------------------------------------------------------------------

int TEcf::ProximaSeqPag(TSQLiteConexao& db) {
    // The card rows count too: a card undone (its tender row gone, its cdtef000 row kept
    // as cancelled) keeps its sequence, so the next card of the sale never shares it.
    auto rs = db.Consulta(
        "select max(coalesce((select Max(PagSeq) from cdpag000 where PagDHA=?1 and PagTrn=?2),0),"
        "coalesce((select Max(TefSeq) from cdtef000 where TefDHA=?1 and TefTrn=?2),0)) as PagSeq",
        {FDHA, FTrn});
    if (rs->IsEmpty()) return 1;
    return int(rs->FieldByName("PagSeq").AsInteger()) + 1;
}

void TEcf::InsereTroco(TSQLiteConexao& db, Currency valor, const std::string& agora, Currency total) {
    // A sale has one change row: written again (a sale resumed after a restart and paid
    // anew), it replaces the one already there. A zero change only takes a stale row away.
    db.Executa("delete from cdpag000 where PagDHA=? and PagTrn=? and PagEsp='TRC'", {FDHA, FTrn});
    if (valor.IsZero()) return;
    db.Executa(
        "insert into cdpag000 ( "
        "PagTrn,PagSeq,PagCup,PagDHA,PagDHT,PagEsp,PagVal,PagPdv,PagOpe,PagTot,PagTip) "
        "values ( ?,?,?,?,?,?,?,?,?,?,?)",
        {FTrn, ProximaSeqPag(db), FCup, FDHA, agora, std::string("TRC"), valor, FEcf, FOper.cod, total,
         FTip});
}

void TEcf::InsereTender(TSQLiteConexao& db, const TPagVenda& p, Currency valor, Currency usado,
                        const std::string& agora, Currency total) {
    std::string cols =
        "PagTrn,PagSeq,PagCup,PagDHA,PagTip,PagDHT,PagEsp,PagVal,PagUsd,PagPdv,PagOpe,PagCli,PagTot,"
        "PagCpf,PagNom,PagEnd";
    Valores v{FTrn,      p.seq > 0 ? p.seq : ProximaSeqPag(db),
              FCup,      FDHA,
              FTip,      agora,
              p.esp,     valor,
              usado,     FEcf,
              FOper.cod, FCons.cli,
              total,     FCons.cpf,
              FCons.nom, FCons.ender};
    // Cards keep the brand and instalments + authentication; cheques the bank, the
    // cheque number and its date.
    const bool cartao = p.esp == "CRT" || p.esp == "DEB" || p.esp == "CRE";
    if (cartao || p.esp == "CHQ") {
        cols += ",PagBco,PagDoc";
        v.push_back(p.bco);
        v.push_back(p.doc);
    }
    if (p.esp == "CHQ") {
        cols += ",PagDtv";
        v.push_back(p.dtv);
    }
    std::string marcas;
    for (size_t i = 0; i < v.size(); ++i) marcas += i ? ",?" : "?";
    db.Executa("insert into cdpag000 ( " + cols + ") values ( " + marcas + ")", v);
}

Currency TEcf::PorcaoUsada(Currency valor) const {
    // The part of the tender used to pay: the amount less the change it produces.
    Currency devido = FTCup - FTPag;
    if (devido < Currency()) devido = Currency();
    return (valor < devido ? valor : devido).Round2();
}

TResGravaPag TEcf::GravaPagamento(const TPagVenda& p) {
    if (FTrn <= 0) {
        Op().TfMessQPara("PAGAMENTO NÃO GRAVADO", "Nenhuma venda aberta");
        return TResGravaPag::NaoGravado;
    }
    const std::string agora = FormatDateTime("yyyymmddhhnnss", Agora());
    // Every payment row carries the sale total (the items' total; the discount is a row
    // of its own).
    const Currency total = FTCup.Round2();
    const Currency valor = p.val.Round2();
    const bool ok = GravaVenda("PAGAMENTO", [&](TSQLiteConexao& db) {
        // A payment belongs to a sale still open: one closed (or cancelled) is never paid
        // again, whatever the screen that asks believes.
        auto cab = db.Consulta("select PagDev from cdcup00c where PagDHA=? and PagTrn=?", {FDHA, FTrn});
        if (cab->IsEmpty() || cab->Field(0).AsString() != "-")
            throw std::runtime_error("venda " + std::to_string(FTrn) + " não está aberta");
        if (p.esp == "DSC") {
            db.Executa(
                "insert into cdpag000 ( PagTrn,PagCup,PagDHA,PagDHT,PagEsp,PagVal,PagPdv,PagOpe,PagTot) "
                "values "
                "( ?,?,?,?,?,?,?,?,?)",
                {FTrn, FCup, FDHA, agora, p.esp, valor, FEcf, FOper.cod, total});
            return;
        }
        if (p.esp == "TRC") {
            InsereTroco(db, valor, agora, total);
            return;
        }
        InsereTender(db, p, valor, PorcaoUsada(valor), agora, total);
    });
    return ok ? TResGravaPag::Gravado : TResGravaPag::NaoGravado;
}

TResRegistraPag TEcf::RegistraPagamento(const TPagVenda& p, int _MOD_) {
    if (GravaPagamento(p) != TResGravaPag::Gravado) return TResRegistraPag::NaoGravado;
    if (pagar(p.esp, p.val, _MOD_) == TResPagar::Aceito) return TResRegistraPag::Aceito;
    // Refused by the device: the row just written goes again. A row that cannot be taken
    // out (the operator told by GravaVenda) is a tender the device never took: the sale's
    // payments read back after a restart would count it, so it is logged for the office.
    const bool retirada = GravaVenda("PAGAMENTO RECUSADO", [&](TSQLiteConexao& db) {
        db.Executa(
            "delete from cdpag000 where PagDHA=? and PagTrn=? and PagSeq=(select max(PagSeq) from cdpag000 "
            "where "
            "PagDHA=? and PagTrn=?)",
            {FDHA, FTrn, FDHA, FTrn});
    });
    if (!retirada)
        GravaLog("venda " + std::to_string(FTrn) + ": pagamento " + p.esp +
                 " recusado pelo dispositivo ficou gravado");
    return TResRegistraPag::Recusado;
}

bool TEcf::RetomaVenda() {
    const int trn = FaTrn[FCaixa];
    if (trn <= 0) return false;
    try {
        const TSQLiteConexaoPtr conexao = Banco();
        TSQLiteConexao& db = *conexao;
        auto cab = db.Consulta(
            "select PagDes,PagDev,PagCup,PagDav,PagTip,PagCli,PagCpf,PagNom,PagEnd from cdcup00c where "
            "PagDHA=? and "
            "PagTrn=?",
            {FDHA, trn});
        if (cab->IsEmpty()) return false;
        FTrn = trn;
        FDes = cab->FieldByName("PagDes").AsCurrency().Round2();
        FCup = int(cab->FieldByName("PagCup").AsInteger());
        FDav = int(cab->FieldByName("PagDav").AsInteger());
        FTip = cab->FieldByName("PagTip").AsString();
        // The consumer identified for the sale goes on with it.
        FCons.cli = int(cab->FieldByName("PagCli").AsInteger());
        FCons.cpf = cab->FieldByName("PagCpf").AsString();
        FCons.nom = cab->FieldByName("PagNom").AsString();
        FCons.ender = cab->FieldByName("PagEnd").AsString();
        DefineTotais(TotaisDasLinhas(LinhasGravadas(db, FDHA, trn)));
        auto pags = db.Consulta(
            "select coalesce(sum(PagVal),0) as v from cdpag000 where PagDHA=? and PagTrn=? and PagEsp not in "
            "('TRC','DSC')",
            {FDHA, trn});
        FPagos = pags->FieldByName("v").AsCurrency().Round2();
        FTPag = FDes + FPagos;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
