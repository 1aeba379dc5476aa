// The sale on its way in: the device state, opening the sale, ringing up, storing and
// cancelling items, the consumer and salesperson writers, the fiscal/non-fiscal switching
// and the drawer.
//
// "On the device" means: the fiscal printer when ImpNow names an ECF brand, the
// non-fiscal receipt when it is "NFISC"; it is skipped when FOnLine is 21 (the SAT and
// NFC-e modes keep only totals and records until the document is issued) and in the
// receipt-of-account mode 5.
#include <cmath>

#include "common/FormatFloat.h"
#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"
#include "entities/tavri.controller.entity.Cupons.h"
#include "fiscal/uEcf.h"

namespace {

const char* const kMascaraValor = "###,##0.00";

int64_t codigoNumerico(const std::string& cod) {
    int64_t n = 0;
    for (char c : cod) {
        if (c < '0' || c > '9') continue;
        if (n > (INT64_MAX - 9) / 10) break;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

// ---- helpers ------------------------------------------------------------------------------

TTotaisVenda TEcf::Totais() const {
    TTotaisVenda t;
    t.cup = FTCup;
    t.itens = FTItens;
    t.fed = FImpFed;
    t.est = FImpEst;
    t.mun = FImpMun;
    return t;
}

void TEcf::DefineTotais(const TTotaisVenda& t) {
    FTCup = t.cup;
    FTItens = t.itens;
    FImpFed = t.fed;
    FImpEst = t.est;
    FImpMun = t.mun;
}

void TEcf::SomaLinha(const TParcelaVenda& p) {
    TTotaisVenda t = Totais();
    t.Soma(p);
    DefineTotais(t);
}

void TEcf::TiraLinha(const TParcelaVenda& p) {
    TTotaisVenda t = Totais();
    t.Subtrai(p);
    DefineTotais(t);
}

void TEcf::RegraOffline() {
    if (EhDocumentoEletronico(TipoAtual())) FOnLine = ModoOnLine::SoRegistros;
}

std::string TEcf::Grava(const std::function<void(TEscritaVenda&)>& passos) {
    const TResGravacaoVenda r = Vendas().Grava(passos);
    return r.Gravada() ? std::string() : r.erro;
}

bool TEcf::Gravou(const std::string& oque, const TResGravacaoVenda& r) {
    if (r.Gravada()) return true;
    GravaLog("venda " + std::to_string(FTrn) + ": " + oque + " não gravado: " + r.erro);
    Op().TfMessQPara(oque + " NÃO GRAVADO", "Verifique o banco de dados");
    return false;
}

bool TEcf::GravaVenda(const std::string& oque, const std::function<void(TEscritaVenda&)>& passos) {
    return Gravou(oque, Vendas().Grava(passos));
}

void TEcf::DefineLinha(const TLinhaVenda& l) {
    FLinha = l;
    if (auto* simples = dynamic_cast<TProdutoSimples*>(FProduto.get())) simples->total = l.tot;
}

void TEcf::LimparProduto() { DefineLinha(TLinhaVenda{}); }

// ---- state --------------------------------------------------------------------------------

std::string TEcf::Estado() {
    RegraOffline();
    if (FOnLine != ModoOnLine::SoRegistros && TipoAtual() != TDispositivo::NaoFiscal && _ecf) {
        try {
            const std::string e = EstadoTexto(_ecf->Estado());
            return e == "NaoFiscal" ? std::string() : e;
        } catch (const EcfErro&) {
            return {};
        }
    }
    if (FTItens == 0) return "Livre";
    return FTPag > Currency() ? "Pagamento" : "Venda";
}

// ---- opening --------------------------------------------------------------------------------

TResAbertura TEcf::ImpCab(int _MOD_, const std::string&) {
    Tela().SemPapVisivel(false);
    AvisaSistema();
    FImpFed = FImpEst = FImpMun = Currency();
    FTItens = 0;
    FTCup = FSld = FTPag = FDes = FPagos = Currency();
    FCup = 0;
    FSit.clear();
    FSubTotalizado = false;
    FItensDisp = 0;
    if (TipoFiscal() == TDispositivo::Ecf && FOnLine == ModoOnLine::SoRegistros &&
        !StrAllTrim(FCons.cpf).empty())
        FOnLine = 0;
    RegraOffline();

    if (NoDispositivo(_MOD_) && FTip == "V") {
        const bool temCpf = !StrAllTrim(FCons.cpf).empty();
        if (TipoAtual() == TDispositivo::Ecf) {
            try {
                // The day's first coupon: the catalogue's tax rates the printer lacks are
                // programmed while it still may (a load may have brought new ones since the
                // start). A rate still missing refuses its item with the printer's reason.
                if (EstadoTexto(_ecf->Estado()) == "Livre" && _ecf->DataMovimento().empty())
                    (void)ChecaAliquotas();
                if (EstadoTexto(_ecf->Estado()) != "Venda") {
                    _ecf->DefineAguardaImpressao(true);
                    if (temCpf)
                        _ecf->AbreCupom(FCons.cpf, FCons.nom, FCons.ender);
                    else
                        _ecf->AbreCupom();
                    _ecf->DefineAguardaImpressao(false);
                }
                FCup = StrToIntDef(_ecf->NumCupom(), 0);
            } catch (const EcfErro& e) {
                Op().TfMessQPara("ERRO NA ECF", e.what());
                return TResAbertura::ErroDevice;
            }
        } else if (TipoAtual() == TDispositivo::NaoFiscal) {
            if (nfAbreCupom(FCons.cpf, FCons.nom, FCons.ender) != 0) return TResAbertura::ErroDevice;
            // nfNumCupom has no number of its own: the receipt keeps the DAV nfAbreCupom took.
            if (int n = nfNumCupom(); n != 0) FDav = n;
        }
    }

    if (FOnLine == ModoOnLine::Reimpressao) return TResAbertura::Aberta;
    int trn = 0;
    try {
        if (!FEntityCupons) throw std::runtime_error("registro de vendas indisponível");
        TCupomCabecalho cab;
        cab.Filial = FFil;
        cab.PDV = FEcf;
        cab.DHA = FDHA;
        cab.DHT = FormatDateTime("yyyymmddhhnnss", Agora());
        cab.Caixa = FCaixa;
        cab.Operador = FOper.cod;
        cab.Vendedor = FCodVendedor;
        cab.Tipo = FTip;
        cab.CUP = FCup;
        cab.DAV = FDav;
        cab.Cancel = "-";
        cab.Cliente.Codigo = FCons.cli;
        cab.Cliente.Nome = FCons.nom;
        cab.Cliente.CNPF = FCons.cpf;
        cab.Cliente.Ender = FCons.ender;
        trn = FEntityCupons->AbrirCupom(cab);
    } catch (const std::exception&) {
        trn = -1;
    }
    if (trn <= 0) {
        // Nothing was stored: the coupon just opened is not left on the device.
        if (NoDispositivo(_MOD_) && TipoAtual() == TDispositivo::Ecf) {
            try {
                _ecf->CancelaCupom();
            } catch (const EcfErro&) {
            }
        }
        FCupPOSPRT.clear();
        Op().TfMessQPara("VENDA NÃO ABERTA", "Falha ao gravar a venda");
        return TResAbertura::NaoGravada;
    }
    SetTrn(trn);
    return TResAbertura::Aberta;
}

// ---- items ----------------------------------------------------------------------------------

TResVenda TEcf::vender() {
    const TLinhaVenda& l = FLinha;
    if (l.qtd == 0 || l.vnd.IsZero() || l.tot.IsZero()) return TResVenda::Recusada;
    // A line the device, the documents or the screen cannot hold is never sold (a sale
    // read back for a reprint was sold within them).
    if (FOnLine != ModoOnLine::Reimpressao) {
        if (const TLimiteLinha lim = LimiteDaLinha(l.qtd, l.tot, FTCup); lim.Excedido()) {
            Op().TfMessQPara(lim.linha1, lim.linha2);
            return TResVenda::Recusada;
        }
    }
    const std::string tipoAjuste = l.des.IsNegative() ? "D" : "A";
    if (FOnLine != ModoOnLine::SoRegistros) {
        if (TipoAtual() == TDispositivo::Ecf) {
            try {
                _ecf->DefineAguardaImpressao(false);
                _ecf->VendeItem(l.cod, l.dsc, l.icm.sit, l.qtd, l.vnd, l.des.Abs(), l.und, "$", tipoAjuste);
            } catch (const EcfErro& e) {
                Op().TfMessQPara("ITEM NÃO REGISTRADO", e.what());
                return TResVenda::Recusada;
            }
        } else if (TipoAtual() == TDispositivo::NaoFiscal) {
            if (auto* simples = dynamic_cast<TProdutoSimples*>(FProduto.get())) simples->total = l.tot;
            if (nfVendeItem(l.cod, l.dsc, tipoAjuste, "$", l.und, l.des.Abs(), l.vnd, l.qtd, l.icm.sit) != 0)
                return TResVenda::Recusada;
        }
        ++FItensDisp;
    }
    SomaLinha(ParcelaDaLinha(l.tot, l.qtd, l.tip, l.ImpFed, l.ImpEst, l.ImpMun));
    if (FOnLine != ModoOnLine::Reimpressao) {
        const bool cfe = EhDocumentoEletronico(TipoAtual());
        const std::string qtd = l.qtd == std::trunc(l.qtd)
                                    ? FormatFloat("#########0", l.qtd)
                                    : FormatFloat(cfe ? "#####0.0000" : "#####0.000", l.qtd);
        Tela().CupVndVisivel(true);
        Tela().CupVndAdiciona(l.cod + " " + l.dsc);
        Tela().CupVndAdiciona(qtd + " " + l.und + " " + FormatFloat(kMascaraValor, l.vnd) + " = " +
                              FormatFloat(kMascaraValor, l.tot));
        Tela().CupVndAdiciona("");
    }
    return TResVenda::Registrada;
}

TResItem TEcf::SalvarItemNoCupom() {
    const TLinhaVenda& l = FLinha;
    bool ok = false;
    try {
        if (FEntityCupons) {
            TCupomCabecalho venda;
            venda.Filial = FFil;
            venda.PDV = FEcf;
            venda.DHA = FDHA;
            venda.TRN = FTrn;
            venda.Tipo = FTip;
            TCupomItem i;
            i.CodInt = l.cint;
            i.Cba = codigoNumerico(l.cod);
            i.Qtde = l.qtd;
            i.Und = l.und;
            i.Emb = l.emb;
            i.Bai = l.bai;
            i.Descr = l.dsc;
            i.ItemTipo = l.tip;
            i.Ori = l.ori;
            i.Ncm = l.ncm;
            i.Cest = l.cest;
            i.IteCst = l.cst;
            i.IteVnd = l.vnd;
            i.IteTotal = TotalGravavel(l.tot);
            i.ImpMun = Currency::FromDouble(l.ImpMun);
            i.ImpEst = Currency::FromDouble(l.ImpEst);
            i.ImpFed = Currency::FromDouble(l.ImpFed);
            i.CFOP = l.icm.CFOP;
            i.ImpIcmImp = l.icm.sit;
            i.ImpIcmCST = l.icm.CST;
            i.ImpIcmBas = Currency::FromDouble(l.icm.bas);
            i.ImpIcmRed = l.icm.red;
            i.ImpIcmAlq = l.icm.alq;
            i.ImpIcmVal = Currency::FromDouble(l.icm.val);
            i.ImpPisCST = l.pis.CST;
            i.ImpPisBas = l.pis.bas;
            i.ImpPisAlq = l.pis.alq;
            i.ImpPisVal = l.pis.val;
            i.ImpCofCST = l.cof.CST;
            i.ImpCofBas = l.cof.bas;
            i.ImpCofAlq = l.cof.alq;
            i.ImpCofVal = l.cof.val;
            ok = FEntityCupons->SalvarItem(venda, i);
        }
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) return TResItem::Gravado;

    // The line was rung up but not stored: it is taken off the receipt and the totals, so
    // the customer never pays for a line the records do not have.
    TiraLinha(ParcelaDaLinha(l.tot, l.qtd, l.tip, l.ImpFed, l.ImpEst, l.ImpMun));
    bool tiradoDoCupom = true;
    if (FOnLine != ModoOnLine::SoRegistros) {
        try {
            if (TipoAtual() == TDispositivo::Ecf)
                _ecf->CancelaItemVendido(FItensDisp);
            else if (TipoAtual() == TDispositivo::NaoFiscal)
                tiradoDoCupom = nfCancelaItemVendido(FItensDisp, l.tot) == 0;
        } catch (const EcfErro&) {
            tiradoDoCupom = false;
        }
    }
    // A line the device would not take back stays printed: the operator must know the
    // receipt and the records differ (the records, not the receipt, make the total due).
    if (tiradoDoCupom)
        Op().TfMessQPara("ITEM NÃO GRAVADO", "O item foi cancelado. Registre-o de novo.");
    else
        Op().TfMessQPara("ITEM NÃO GRAVADO", "Cancele o item no cupom e registre-o de novo.");
    return TResItem::NaoGravado;
}

TResCncIte TEcf::CncIte(int item) {
    RegraOffline();
    const TChaveCupom venda{FEcf, FDHA, FTrn};
    std::optional<TCupomItem> linha;
    try {
        if (!FEntityCupons) return TResCncIte::NaoCancelado;
        linha = FEntityCupons->BuscarItem(venda, item);
    } catch (const std::exception&) {
        return TResCncIte::NaoCancelado;
    }
    // No such line in the open sale, or one already cancelled (its share is already out of
    // the totals).
    if (!linha || linha->Cancelado) return TResCncIte::NaoCancelado;
    const Currency tot = linha->IteTotal;
    if (tot.IsZero()) return TResCncIte::NaoCancelado;
    if (FOnLine != ModoOnLine::SoRegistros) {
        if (TipoAtual() == TDispositivo::Ecf) {
            try {
                _ecf->CancelaItemVendido(item);
            } catch (const EcfErro& e) {
                Op().TfMessQPara("ITEM NÃO CANCELADO", e.what());
                return TResCncIte::NaoCancelado;
            }
        } else if (TipoAtual() == TDispositivo::NaoFiscal) {
            if (nfCancelaItemVendido(item, tot) != 0) return TResCncIte::NaoCancelado;
        }
    }
    bool devolvido = false;
    try {
        devolvido = FEntityCupons->DevolverItem(venda, item);
    } catch (const std::exception&) {
        devolvido = false;
    }
    if (!devolvido) {
        Op().TfMessQPara("CANCELAMENTO NÃO GRAVADO", "Verifique o banco de dados");
        return TResCncIte::NaoCancelado;
    }
    // The stored rates are percentages of the line total: the line's share of each sum is
    // what vender added for it.
    TiraLinha(ParcelaDaLinha(tot, linha->Qtde, linha->ItemTipo, linha->ImpFed.ToDouble(),
                             linha->ImpEst.ToDouble(), linha->ImpMun.ToDouble()));
    if (FOnLine != ModoOnLine::Reimpressao)
        Tela().CupVndAdiciona(" *** Cancelamento de Item : " + FormatFloat("000", double(item)) + " R$ " +
                              FormatFloat(kMascaraValor, tot));
    return TResCncIte::Cancelado;
}

// ---- writers ----------------------------------------------------------------------------------

int TEcf::TrocaVendedor(const std::string& cVend, const std::string& nVend) {
    FCodVendedor = cVend;
    FNomVendedor = nVend;
    // A header not written was told to the operator by GravaVenda.
    if (FTCup > Currency() && FTrn > 0)
        static_cast<void>(
            GravaVenda("VENDEDOR", [&](TEscritaVenda& w) { w.DefineCampo(FDHA, FTrn, "PagVen", cVend); }));
    return 0;
}

void TEcf::SetConsCod(int v) {
    FCons.cli = v;
    if (FTrn > 0 && v > 0) gravaConsumidor("PagCli", v);
}

void TEcf::gravaConsumidor(const char* coluna, const Valor& v) {
    // The column name comes from the fixed list of this unit's setters, never from outside.
    static_cast<void>(
        GravaVenda("CONSUMIDOR", [&](TEscritaVenda& w) { w.DefineCampo(FDHA, FTrn, coluna, v); }));
}

void TEcf::SetConsCpf(const std::string& v) {
    FCons.cpf = v;
    if (FTrn > 0 && !v.empty()) gravaConsumidor("PagCPF", v);
}
void TEcf::SetConsNom(const std::string& v) {
    FCons.nom = v;
    if (FTrn > 0 && !v.empty()) gravaConsumidor("PagNom", v);
}
void TEcf::SetConsEnd(const std::string& v) {
    FCons.ender = v;
    if (FTrn > 0 && !v.empty()) gravaConsumidor("PagEnd", v);
}
void TEcf::SetConsDoc(const std::string& v) {
    FCons.doc = v;
    if (FTrn > 0 && !v.empty()) gravaConsumidor("PagDoc", v);
}
void TEcf::SetConsLim(Currency v) { FCons.lim = v; }

int TEcf::GetTrn4Cx(int caixa) const {
    if (caixa < 1 || caixa > 4) return 0;
    return FaTrn[caixa];
}

int TEcf::ContarTransacoes(const std::string& aTipoTransacao) {
    if (!FEntityCupons) return 0;
    try {
        TCupomCabecalho filtro;
        filtro.DHA = FDHA;
        filtro.Operacao = aTipoTransacao;
        filtro.DspFiscal = DspFiscal();
        return FEntityCupons->ContarTransacao(filtro);
    } catch (const std::exception&) {
        return 0;
    }
}

std::string TEcf::QualReg() const {
    if (TipoAtual() == TDispositivo::Sat) return SATCfg.REG.substr(0, 1);
    if (TipoAtual() == TDispositivo::Nfce) return NFCCfg.REG.substr(0, 1);
    return "E";
}

// ---- device switching -------------------------------------------------------------------------

int TEcf::ToFisc() {
    if (StrAllTrim(FImp.Fisc).empty()) return 0;
    FImp.Antes = FImp.Atual;
    FImp.Atual = 1;
    return 1;
}

int TEcf::ToNFisc() {
    if (StrAllTrim(FImp.NFisc).empty()) return 0;
    FImp.Antes = FImp.Atual;
    FImp.Atual = 2;
    return 1;
}

int TEcf::ToAntes() {
    if (FImp.Antes == 0) return 0;
    FImp.Atual = FImp.Antes;
    FImp.Antes = 0;
    return FImp.Atual;
}

int TEcf::SwitchDual(int forcado) {
    if (!FDual) return 0;
    if (forcado >= 0) {
        // The answer is the device asked for; a device the terminal does not have leaves
        // the current one, which ConsultDual reports.
        static_cast<void>(forcado == 0 ? ToFisc() : ToNFisc());
        return forcado;
    }
    FImp.Antes = 0;
    FImp.Atual = FImp.Atual == 2 ? 1 : 2;
    return FImp.Atual == 2 ? 1 : 0;
}

int TEcf::ConsultDual() const { return FDual && FImp.Atual == 2 ? 1 : 0; }

// ---- drawer ---------------------------------------------------------------------------------

int TEcf::AbreGav() {
    const std::string tipo = StrAllTrim(FGavTip);
    if (tipo == "ECF") {
        try {
            if (_ecf) _ecf->AbreGaveta();
        } catch (const EcfErro& e) {
            Op().TfMessQPara("GAVETA NÃO ABERTA", e.what());
        }
    } else if (tipo == "NFISC" || tipo == "SERIAL") {
        // A pulse that did not go out was told by the printing path; the drawer is opened
        // by hand then, and the answer stays 0 as it always has.
        static_cast<void>(nfAbreGaveta());
    }
    // "NFC" and "SAT" open the drawer through the document printer, prepared by the
    // NFC-e unit (ConfigDanfe); until it is part of this terminal they do nothing.
    return 0;
}

int TEcf::VerifGav(int RetForcado) {
    const std::string tipo = StrAllTrim(FGavTip);
    if (tipo == "SEM" || tipo == "NFISC") return RetForcado;
    if (tipo == "ECF") {
        try {
            return _ecf && !_ecf->GavetaAberta() ? 1 : 0;
        } catch (const EcfErro&) {
            return 0;
        }
    }
    return 0;
}
