// TEcf: construction, destruction, the device selectors and the plain writers.
#include "fiscal/uEcf.h"

#include <iostream>

#include "common/LogRotativo.h"
#include "common/ports/IOperador.h"
#include "entities/tavri.controller.entity.Cupons.h"
#include "entities/tavri.controller.entity.factory.h"
#include "platform/escpos/PosPrinter.h"
#include "platform/rawprint/rPrint.h"

namespace {
ITelaVenda& telaMuda() {
    static ITelaVenda t;
    return t;
}

TDependenciasEcf completas(TDependenciasEcf d) {
    if (const TFaltaDependencia f = d.Falta(); f != TFaltaDependencia::Nenhuma)
        throw TDependenciasIncompletas(f);
    return d;
}
}  // namespace

TEcf::TEcf(TDependenciasEcf deps) : FDeps(completas(std::move(deps))) {
    FTemTEF = false;
    FNFCServer = "LOCAL";
    FNFCCrtObr = "N";
    FDHC = EncodeDateTime(2001, 1, 1, 0, 0, 0);
    FMultCx = false;
    FMultHb = false;
    FNFP = TNFP{};
    FTamMaxLin = 48;
    FLinFimCup = 12;
    FMsgCup.clear();
    FPOSZ = FGavVerf = FGavInvert = FFecPrc = FCrtPap = FImpCom = FAbreComX = F2Via = FCliPsq = FTemVendedor =
        FMotCnc = FMotDsc = FTrace = FReimp = "N";
    FTmpEsp = 100;
    FIndRec = 0;
    FCodVendedor.clear();
    FCupSol = false;
    FRecibo = TRecibo{};
    FRecibo.ImpPAG = "N";
    FRecibo.ImpREC = "N";
    FOnLine = FFOB = 0;
    FTItens = FEcf = FCup = FDav = FTrn = FUltTrn = 0;
    FaTrn = TTrn{};
    FEcfMod = "0";
    FSer.clear();
    FOper = TIdOper{};
    FJaDoc = false;
    FDual = false;
    FGavTip = "SEM";
    FSit.clear();
    FTCup = FSld = FTPag = FDes = FImpFed = FImpEst = FImpMun = Currency();
    FTip = " ";
    FVinc = TCpVinc{};
    FTemDin = true;
    FTemChq = FTemCor = FTemCrd = FTemTkt = FTemPrm = FTemBol = FTemCrt = false;
    FFazConsult = FFalaConsult = false;

    Necf = std::make_unique<zorbal::rawprint::TRawPrint>();
    FCupPOSPRT.clear();
    FProduto = std::make_shared<TProdutoSimples>();
    FDados = std::make_unique<TDadosEcf>([this] { return Banco(); },
                                         [this](const std::string& t) { GravaLog(t); });
    // The sale records work on the core's own connection, so their writes join the core's
    // transactions. The open transaction of each cash box: a terminal whose database cannot
    // be read yet starts with none; IdEcf and the sale flow report the database themselves.
    try {
        FEntityCupons = TControllerEntityFactory::New()->Cupons(Banco());
    } catch (const std::exception& e) {
        FEntityCupons = nullptr;
        GravaLog(std::string("registro das vendas não aberto: ") + e.what());
    }
    for (int cx = 1; cx <= 4; ++cx) {
        try {
            FaTrn[cx] = FEntityCupons ? FEntityCupons->TransacaoDoCaixa(cx) : 0;
        } catch (const std::exception& e) {
            FaTrn[cx] = 0;
            GravaLog("transação aberta do caixa " + std::to_string(cx) + " não lida: " + e.what());
        }
    }
    SetCaixa(1);
}

TEcf::~TEcf() {
    // Freed in the terminal's order; each reference cleared before its object goes.
    auto libera = [](auto& p) {
        auto tmp = std::move(p);
        p = nullptr;
        tmp.reset();
    };
    // A transfer of NFC-e documents in flight uses the engine: it ends first.
    EncerraTransferencia();
    libera(SAT);
    libera(Necf);
    FCupPOSPRT.clear();
    libera(FProduto);
    libera(_ecf);
    // A printer that fails while closing its port is logged; the rest is still freed.
    auto liberaImpressora = [&](auto& p, const char* qual) {
        try {
            libera(p);
        } catch (const std::exception& e) {
            GravaLog(std::string(qual) + " não fechada: " + e.what());
        } catch (...) {
            GravaLog(std::string(qual) + " não fechada");
        }
    };
    liberaImpressora(PosPrinterDANFE, "impressora do DANFE");
    libera(NFC);
    liberaImpressora(PosPrinter, "impressora do cupom");
    liberaImpressora(PosPrinterRecibo, "impressora do recibo");
    libera(FTEF);
    libera(FEntityCupons);
}

std::string TEcf::ImpNow() const {
    if (FImp.Atual == 1) return FImp.Fisc;
    if (FImp.Atual == 2) return FImp.NFisc;
    return {};
}

TDispositivo TEcf::TipoFiscal() const {
    // The fiscal device is never the non-fiscal printer: "NFISC" there means none.
    const TDispositivo d = DispositivoDoNome(FImp.Fisc);
    return d == TDispositivo::NaoFiscal ? TDispositivo::Nenhum : d;
}

TDispositivo TEcf::TipoAtual() const { return DispositivoDoNome(ImpNow()); }

std::string TEcf::DspFiscal() const { return NomeDoDispositivo(TipoFiscal()); }

std::string TEcf::DspAtual() const { return NomeDoDispositivo(TipoAtual()); }

THoraLegal TEcf::AgoraLegal() const {
    return HoraLegal(FDeps.Instante(), ZonaLegal(FEmi.mun.UF, FZonaLegal));
}

void TEcf::GravaLog(const std::string& texto) const {
    try {
        if (!GravaLogErro(Pastas().Log(), Agora(), texto))
            std::cerr << "logErro não gravado: " << texto << "\n";
    } catch (const std::exception& e) {
        // A log that cannot be written never stops the sale: the line goes to the
        // standard error stream instead.
        std::cerr << "logErro não gravado (" << e.what() << "): " << texto << "\n";
    } catch (...) {
        std::cerr << "logErro não gravado: " << texto << "\n";
    }
}

void TEcf::NoPaper() { Tela().SemPapVisivel(true); }

ITelaVenda& TEcf::Tela() { return FTela ? *FTela : telaMuda(); }

void TEcf::SetTrn(int trn) {
    FTrn = trn;
    if (FCaixa >= 1 && FCaixa <= 4) FaTrn[FCaixa] = trn;
}

void TEcf::SetCaixa(int caixa) {
    if (caixa < 1 || caixa > 4) return;
    FCaixa = caixa;
    FTrn = FaTrn[caixa];
}

void TEcf::SetLendoBal(int v) {
    FLendoBal = v;
    if (FProduto) FProduto->DefineLendoBal(v);
}

void TEcf::DefineProd(IProdutoPtr p) {
    if (p) FProduto = std::move(p);
}

const std::string& TEcf::CabLi(int i) const {
    static const std::string vazio;
    switch (i) {
        case 1:
            return FCabLi1;
        case 2:
            return FCabLi2;
        case 3:
            return FCabLi3;
        case 4:
            return FCabLi4;
        case 5:
            return FCabLi5;
    }
    return vazio;
}

// ---- the reprint mode -------------------------------------------------------------------

TModoReimpressao::TModoReimpressao(TEcf& ecf) : FEcf(ecf), FAntes(ecf.OnLine()) {
    FEcf.SetOnLine(ModoOnLine::Reimpressao);
}

TModoReimpressao::TModoReimpressao(TEcf& ecf, int volta) : FEcf(ecf), FAntes(volta) {
    FEcf.SetOnLine(ModoOnLine::Reimpressao);
}

TModoReimpressao::~TModoReimpressao() { FEcf.SetOnLine(FAntes); }

// ---- device kinds ---------------------------------------------------------------------------

TDispositivo DispositivoDoNome(const std::string& nome) {
    if (nome.empty()) return TDispositivo::Nenhum;
    if (nome == "SAT") return TDispositivo::Sat;
    if (nome == "NFC") return TDispositivo::Nfce;
    if (nome == "NFISC") return TDispositivo::NaoFiscal;
    return TDispositivo::Ecf;
}

std::string NomeDoDispositivo(TDispositivo d) {
    switch (d) {
        case TDispositivo::Ecf:
            return "ECF";
        case TDispositivo::NaoFiscal:
            return "NFISC";
        case TDispositivo::Sat:
            return "SAT";
        case TDispositivo::Nfce:
            return "NFC";
        case TDispositivo::Nenhum:
            break;
    }
    return {};
}
