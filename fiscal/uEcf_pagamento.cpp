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

namespace {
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
        static_cast<void>(GravaVenda(
            "DESCONTO", [&](TEscritaVenda& w) { w.DefineCampo(FDHA, FTrn, "PagDes", FDes.Round2()); }));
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
        if (nfSubTotalizacupom(-FDes) != 0) return TResIniciaPag::ErroDevice;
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

TPagamentoNovo TEcf::PagamentoNovo(const TPagVenda& p, Currency valor, Currency usado,
                                   const std::string& agora, Currency total) const {
    TPagamentoNovo n;
    n.dha = FDHA;
    n.trn = FTrn;
    n.seq = p.seq;
    n.cup = FCup;
    n.tip = FTip;
    n.dht = agora;
    n.esp = p.esp;
    n.val = valor;
    n.usd = usado;
    n.pdv = FEcf;
    n.ope = FOper.cod;
    n.cli = FCons.cli;
    n.tot = total;
    n.cpf = FCons.cpf;
    n.nom = FCons.nom;
    n.ender = FCons.ender;
    n.bco = p.bco;
    n.doc = p.doc;
    n.dtv = p.dtv;
    return n;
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
    // The tender's row in the records; the change and discount rows keep no used part.
    const Currency usado = p.esp == "DSC" || p.esp == "TRC" ? Currency() : PorcaoUsada(valor);
    const bool ok =
        Gravou("PAGAMENTO", Vendas().GravaPagamento(PagamentoNovo(p, valor, usado, agora, total)));
    return ok ? TResGravaPag::Gravado : TResGravaPag::NaoGravado;
}

TResRegistraPag TEcf::RegistraPagamento(const TPagVenda& p, int _MOD_) {
    if (GravaPagamento(p) != TResGravaPag::Gravado) return TResRegistraPag::NaoGravado;
    if (pagar(p.esp, p.val, _MOD_) == TResPagar::Aceito) return TResRegistraPag::Aceito;
    // Refused by the device: the row just written goes again. A row that cannot be taken
    // out (the operator told by GravaVenda) is a tender the device never took: the sale's
    // payments read back after a restart would count it, so it is logged for the office.
    const bool retirada = Gravou("PAGAMENTO RECUSADO", Vendas().RemoveUltimoPagamento(FDHA, FTrn));
    if (!retirada)
        GravaLog("venda " + std::to_string(FTrn) + ": pagamento " + p.esp +
                 " recusado pelo dispositivo ficou gravado");
    return TResRegistraPag::Recusado;
}

bool TEcf::RetomaVenda() {
    const int trn = FaTrn[FCaixa];
    if (trn <= 0) return false;
    try {
        TRepositorioVenda vendas = Vendas();
        const auto cab = vendas.Cabecalho(FDHA, trn);
        if (!cab) return false;
        FTrn = trn;
        FDes = cab->des;
        FCup = cab->cup;
        FDav = cab->dav;
        FTip = cab->tip;
        // The consumer identified for the sale goes on with it.
        FCons.cli = cab->cli;
        FCons.cpf = cab->cpf;
        FCons.nom = cab->nom;
        FCons.ender = cab->ender;
        DefineTotais(TotaisDasLinhas(vendas.Linhas(FDHA, trn)));
        FPagos = vendas.Pago(FDHA, trn);
        FTPag = FDes + FPagos;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
