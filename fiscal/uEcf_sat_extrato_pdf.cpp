// The SAT extract through a system printer ([IMPSAT] TIPO other than "DIRETA"): the same
// lines as the ESC/POS extract, laid out on the roll as a PDF and sent to the CUPS queue
// named by [IMPSAT] PORTA, whose driver turns it into the printer's own language.
//
// Units of the [IMPSAT] keys of this path: "LARGURA" is the paper width in pixels of a
// 96 dpi screen (302 is a roll of 80 mm); the margins and "ESPACO ENTRE CUPONS" are in
// tenths of a millimetre (the defaults: 5 mm above, 40 mm of paper after the text to reach
// the cutter, 0.2 mm at the sides).
#include <algorithm>
#include <stdexcept>

#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "platform/escpos/PosPrinter.h"
#include "platform/pdf/BobinaPdf.h"
#include "platform/rawprint/rPrint.h"

namespace {

constexpr double kMmPorPixel96 = 25.4 / 96.0;
constexpr double kMmPorDecimo = 0.1;
constexpr const char* kFormatoPdf = "application/pdf";
constexpr const char* kNomeTrabalho = "Extrato CF-e-SAT";

}  // namespace

zorbal::pdf::TPaginaBobina TEcf::PaginaExtratoSAT() const {
    const TSATImp& i = SATCfg.IMP;
    zorbal::pdf::TPaginaBobina p;
    if (i.FrtBobina > 0) p.largura = i.FrtBobina * kMmPorPixel96;
    p.topo = std::max(0, i.FrtTopo) * kMmPorDecimo;
    p.fundo = std::max(0, i.FrtFundo) * kMmPorDecimo;
    p.esquerda = std::max(0, i.FrtEsquerda) * kMmPorDecimo;
    p.direita = std::max(0, i.FrtDireita) * kMmPorDecimo;
    p.espacoFinal = std::max(0, i.FrtFinal) * kMmPorDecimo;
    return p;
}

int TEcf::ColunasExtratoSAT() const {
    if (PosPrinterDANFE) return PosPrinterDANFE->Colunas();
    return zorbal::pdf::TBobinaPdf(PaginaExtratoSAT()).Colunas();
}

int TEcf::ImprimeExtratoPdfSAT(const std::vector<std::string>& linhas) {
    std::string erro;
    try {
        const std::string pdf =
            zorbal::pdf::TBobinaPdf(PaginaExtratoSAT()).Gera(linhas, SATParametros.extrato.qrCodeLateral);
        zorbal::rawprint::TRawPrint job;
        job.SetDeviceName(SATParametros.extrato.impressora);
        job.SetJobName(kNomeTrabalho);
        job.SetFormato(kFormatoPdf);
        if (job.ImprimirJob(pdf)) return 0;
        erro = job.UltimoErro();
    } catch (const std::exception& e) {
        erro = e.what();
    }
    Op().TfMessQPara("ERRO NA IMPRESSÃO DO EXTRATO", erro);
    return -1;
}
