// The non-fiscal receipt ("DAV"), line by line.
//
// Two paths, chosen once by "MARCA" of "NCF" (FSubNFis):
//  - raw path (any brand but "POSPRINTER"): every line is its own raw job on the
//    printer named by "PORTA" of "NCF", already on paper when its call returns; with
//    several cash boxes ("MULTI") the lines' bytes are held in FCupPOSPRT like the
//    POSPRINTER path's and sent as one job at the end, so each box's receipt prints whole;
//  - POSPRINTER path: lines are collected in FCupPOSPRT and sent together, with the
//    cut, at the end of the receipt (nfFimCup).
// Every line is W = FTamMaxLin characters wide; widths count characters, not bytes,
// so accented descriptions line up. Text stays UTF-8 until it leaves for the printer.
//
// A raw line that does not reach the printer is written to log/impressora.log and
// told to the operator once per receipt: a shop must know its receipt did not print.
#include <fstream>
#include <sstream>

#include "common/CodePage.h"
#include "common/DateTime.h"
#include "common/FormatFloat.h"
#include "common/LibFuncs.h"
#include "common/LogRotativo.h"
#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "fiscal/uReciboTexto.h"
#include "platform/escpos/PosPrinter.h"
#include "platform/rawprint/RawSequences.h"
#include "platform/rawprint/rPrint.h"

namespace seq = zorbal::rawprint::seq;
using zorbal::escpos::EPortaPos;

namespace {

int tam(const std::string& s) { return recibo::Largura(s); }

std::string espacos(int n) { return recibo::Espacos(n); }

// The first n characters.
std::string corta(const std::string& s, int n) { return recibo::Corta(s, n); }

// x followed by spaces and cut to n characters.
std::string pad(const std::string& s, int n) { return corta(s + espacos(n - tam(s)), n); }

// Spaces in front up to n characters; a longer text is kept whole.
std::string direita(const std::string& s, int n) { return espacos(n - tam(s)) + s; }

std::string dataHora(TDateTime t) { return FormatDateTime("dd/mm/yyyy hh:nn:ss", t); }

const std::string kMascaraValor = "###,##0.00";

}  // namespace

// ---- header ------------------------------------------------------------------------------

bool TEcf::nfGeraCabec() {
    std::ifstream f(Pastas().CabecDat(), std::ios::binary);
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    const auto linhas = recibo::LinhasCabecalho(ss.str(), FTamMaxLin);
    std::string* cab[5] = {&FCabLi1, &FCabLi2, &FCabLi3, &FCabLi4, &FCabLi5};
    for (size_t i = 0; i < linhas.size(); ++i) *cab[i] = linhas[i];
    return true;
}

// ---- one line, control sequences ----------------------------------------------------------

std::string TEcf::LinhaCheia(char c) const { return std::string(size_t(FTamMaxLin > 0 ? FTamMaxLin : 0), c); }

void TEcf::FalhaImpressao(const std::string& mensagem) {
    const std::string impressora = CaminhoPos() ? (PosRecibo() ? PosRecibo()->Porta() : std::string())
                                                : (Necf ? Necf->DeviceName() : std::string());
    AnexaLog(Pastas().Log() + "impressora.log", FormatDateTime("dd-mm hh:nn:ss", Agora()) + " impressora " +
                                                    impressora + ": " + mensagem + "\r\n");
    if (FFalhaAvisada) return;
    FFalhaAvisada = true;
    Op().TfMessQPara("RECIBO NÃO IMPRESSO", "Verifique a impressora " + impressora);
}

int TEcf::EnviaRaw(const std::string& bytes) {
    bool ok = Necf->OpenDevice();
    if (ok) {
        ok = Necf->WriteString(bytes);
        ok = Necf->CloseDevice() && ok;
    }
    if (ok) return 0;
    if (!Necf->OnError) FalhaImpressao(Necf->UltimoErro());
    return -1;
}

zorbal::escpos::TPosPrinter& TEcf::PosAtivo() {
    zorbal::escpos::TPosPrinter* p = PosRecibo();
    if (!p) throw EPortaPos("impressora ESC/POS não configurada");
    if (!p->Ativo()) p->Ativar();
    return *p;
}

int TEcf::ImpNFis(const std::string& linha) {
    const int W = FTamMaxLin;
    // Every line of the receipt is cut to the paper width: a long name or
    // reason must not spill over onto a line of its own.
    std::string l = recibo::LinhaCheiaTexto(linha, W);
    if (!CaminhoPos()) {
        const bool fimDeLinha = tam(l) < W || FFimLinObr;
        std::string bytes = CodePage::Utf8ParaCp1252(l);
        if (FCarImpAnt > 0) bytes.insert(bytes.begin(), char(FCarImpAnt & 0xFF));
        if (FCarImpDep > 0) bytes.push_back(char(FCarImpDep & 0xFF));
        if (fimDeLinha) bytes += "\r\n";
        return SaidaRaw(bytes);
    }
    try {
        PosAtivo();  // activating resets the printer
    } catch (const std::exception& e) {
        FalhaImpressao(e.what());
        return -1;
    }
    FCupPOSPRT.push_back(l);
    return 0;
}

int TEcf::SaidaRaw(const std::string& bytes) {
    if (!RetemRecibo()) return EnviaRaw(bytes);
    FCupPOSPRT.push_back(bytes);
    return 0;
}

int TEcf::nfEnviaComando(const std::string& comando) {
    if (CaminhoPos()) return 0;
    return EnviaRaw(CodePage::Utf8ParaCp1252(comando));
}

void TEcf::LinhaRecibo(const std::string& linha, bool bruto) {
    // A sale is never refused for its non-fiscal paper: a line that does not reach the
    // printer has been logged and told (once per receipt) by FalhaImpressao, and the sale
    // goes on in the records.
    static_cast<void>(bruto ? SaidaRaw(linha) : ImpNFis(linha));
}

// ---- sale receipt ---------------------------------------------------------------------------

int TEcf::nfAbreCupom(const std::string& cpf, const std::string& nom, const std::string& ender) {
    FCupPOSPRT.clear();
    FFalhaAvisada = false;
    if (FDav == 0) {
        FDav = FDados->ProxSisDav();
        AvisaSistema();
    }
    if (FSubNFis == "AXIOHM" && !CaminhoPos()) LinhaRecibo(std::string(seq::kFontePequenaAxiohm), true);
    for (int i = 1; i <= 5; ++i)
        if (!CabLi(i).empty()) LinhaRecibo(CabLi(i));
    LinhaRecibo(LinhaCheia('-'));
    if (!StrAllTrim(cpf + nom + ender).empty()) {
        LinhaRecibo("IDENTIFICACAO DO CONSUMIDOR :");
        if (!StrAllTrim(cpf).empty()) LinhaRecibo("CPF : " + StrAllTrim(cpf));
        if (!StrAllTrim(nom).empty()) LinhaRecibo("NOME: " + StrAllTrim(nom));
        if (!StrAllTrim(ender).empty()) LinhaRecibo("END : " + StrAllTrim(ender));
        LinhaRecibo(LinhaCheia('-'));
    }
    LinhaRecibo("DAV : " + FormatFloat("000000", double(FDav)) + espacos(FTamMaxLin - 31) +
                dataHora(Agora()));
    LinhaRecibo(corta("   CODIGO         DESCRICAO DO ITEM         ", FTamMaxLin));
    LinhaRecibo(corta("  QUANT    UND   VL UNIT      VL TOTAL      ", FTamMaxLin));
    LinhaRecibo(LinhaCheia('='));
    return 0;
}

int TEcf::nfAbreCupomNF() {
    FCupPOSPRT.clear();
    FFalhaAvisada = false;
    int r = 0;
    if (FSubNFis == "AXIOHM" && !CaminhoPos()) r |= SaidaRaw(std::string(seq::kFontePequenaAxiohm));
    for (int i = 1; i <= 5; ++i)
        if (!CabLi(i).empty()) r |= ImpNFis(CabLi(i));
    r |= ImpNFis(LinhaCheia('-'));
    r |= ImpNFis(espacos(12) + espacos(FTamMaxLin - 31) + dataHora(Agora()));
    r |= ImpNFis(LinhaCheia('='));
    return r ? -1 : 0;
}

int TEcf::nfNumCupom() { return 0; }

int TEcf::nfVendeItem(const std::string& codigo, const std::string& descricao, const std::string&,
                      const std::string&, const std::string& unidade, Currency, Currency precoUnitario,
                      double quantidade, const std::string&) {
    return nfLinhaItem(codigo, descricao, unidade, precoUnitario, quantidade, FProduto->tot());
}

int TEcf::nfLinhaItem(const std::string& codigo, const std::string& descricao, const std::string& unidade,
                      Currency precoUnitario, double quantidade, Currency total) {
    const int W = FTamMaxLin;
    LinhaRecibo(pad(codigo, 14) + " " + pad(descricao, W - 15));
    std::string l2 = direita(FormatFloat("#####0.000", quantidade), 10) + " " + unidade + " X " +
                     direita(FormatFloat("######0.00", precoUnitario), 10) + " = " +
                     direita(FormatFloat("######0.00", total), 10);
    LinhaRecibo(l2 + espacos(W - tam(l2)));
    return 0;
}

int TEcf::nfCancelaItemVendido(int item, Currency total) {
    LinhaRecibo(" *** Cancelamento de Item : " + FormatFloat("000", double(item)) + " R$ " +
                FormatFloat("###,###,##0.00", total));
    return 0;
}

int TEcf::nfSubTotalizacupom(Currency des) {
    const int W = FTamMaxLin;
    LinhaRecibo(LinhaCheia('-'));
    std::string t = FormatFloat(kMascaraValor, FTCup);
    LinhaRecibo("T O T A L               R$" + espacos(W - tam(t) - 26) + t);
    if (des.IsZero()) return 0;
    std::string d = FormatFloat(kMascaraValor, des.Abs());
    LinhaRecibo("DESCONTO                R$" + espacos(W - tam(d) - 26) + d);
    // The adjusted total is printed only: the sale's total stays the items' total (the
    // discount is counted in the payments).
    t = FormatFloat(kMascaraValor, FTCup + des);
    LinhaRecibo(espacos(24) + "R$" + espacos(W - tam(t) - 26) + t);
    return 0;
}

int TEcf::nfEfetuaPagamento(const std::string& forma, Currency valor) {
    if (forma == "TROCO" || forma == "DESCONTO") return 0;
    const int W = FTamMaxLin;
    std::string v = FormatFloat(kMascaraValor, valor);
    LinhaRecibo(pad(forma, 20) + espacos(W - tam(v) - 20) + v);
    // Change: what was paid (this payment included, not yet in FTPag) above the total;
    // a difference under one cent is not change.
    const Currency g = FTPag + valor;
    if (FTCup < (g + Currency::FromRaw(80)).Trunc2() && g != FTCup) {
        std::string c = FormatFloat(kMascaraValor, (FTCup - g).Abs());
        LinhaRecibo("TROCO        R$" + espacos(W - tam(c) - 15) + c);
    }
    return 0;
}

int TEcf::nfFechaCupom(const std::string&) {
    int r = 0;
    r |= ImpNFis(LinhaCheia('='));
    r |= ImpNFis("SEM VALOR FISCAL, AO CONSOLIDAR A COMPRA ");
    r |= ImpNFis("EXIJA O DOCUMENTO FISCAL                 ");
    r |= ImpNFis(LinhaCheia('='));
    r |= ImpNFis("OPER: " + pad(FOper.nom, 15) + espacos(FTamMaxLin - 40) + dataHora(Agora()));
    return r ? -1 : 0;
}

int TEcf::nfFimCup() {
    int r = 0;
    for (int i = 0; i < FLinFimCup; ++i) r |= ImpNFis(" ");
    if (!CaminhoPos()) {
        std::string_view corte = seq::SequenciaCorte(FSubNFis);
        if (!corte.empty()) r |= SaidaRaw(std::string(corte));
        if (RetemRecibo() && !FCupPOSPRT.empty()) {
            // The held receipt as one job.
            std::string tudo;
            for (const auto& b : FCupPOSPRT) tudo += b;
            FCupPOSPRT.clear();
            r |= EnviaRaw(tudo);
        }
    } else {
        try {
            auto& p = PosAtivo();
            std::string texto;
            for (const auto& l : FCupPOSPRT) texto += l + "\n";
            p.ImprimirLiteral(texto);
            p.PularLinhas(FLinFimCup);
            p.CortarPapel(false);
            p.Desativar();
            FCupPOSPRT.clear();  // sent: a second end of receipt must not print it again
        } catch (const std::exception& e) {
            FalhaImpressao(e.what());
            r = -1;
        }
    }
    FFalhaAvisada = false;
    return r ? -1 : 0;
}

int TEcf::nfCancelaCupom() {
    LinhaRecibo("");
    LinhaRecibo("*** CUPOM CANCELADO");
    LinhaRecibo("");
    return nfFechaCupom("");
}

int TEcf::nfCupomVinculado(const std::string&, const std::string&, int,
                           const std::vector<std::string>& linhas, Currency valor, const std::string&) {
    LinhaRecibo(" ");
    LinhaRecibo(" ");
    LinhaRecibo("Valor deste Cupom :   R$ " + FormatFloat(kMascaraValor, valor));
    LinhaRecibo(" ");
    for (const auto& l : linhas) LinhaRecibo(l);
    // On the POSPRINTER path the voucher of a non-fiscal sale goes out with the receipt's end.
    if (!(TipoAtual() == TDispositivo::NaoFiscal && RetemRecibo())) {
        const int fecha = nfFechaCupom("");
        if (nfFimCup() != 0 || fecha != 0) return -1;
    }
    return 0;
}

int TEcf::nfRelatorioGerencial(const std::vector<std::string>& linhas, int copias) {
    for (int c = 0; c < copias; ++c) {
        if (nfAbreCupomNF() != 0) return -1;
        if (ImpNFis(" ") != 0 || ImpNFis(" ") != 0) return -1;
        for (const auto& l : linhas)
            if (ImpNFis(l) != 0) return -1;
        if (nfFechaCupom("") != 0) return -1;
        if (nfFimCup() != 0) return -1;
    }
    return 0;
}

int TEcf::nfAbreGaveta() {
    if (CaminhoPos()) {
        try {
            const bool jaAtiva = PosRecibo() && PosRecibo()->Ativo();
            auto& p = PosAtivo();
            p.AbrirGaveta(1);
            // In the middle of a receipt the pulse goes out with it; alone it goes now.
            if (!jaAtiva) p.Desativar();
        } catch (const std::exception& e) {
            FalhaImpressao(e.what());
        }
        return 0;
    }
    // The pulse of every drawer the brand may have: a drawer on the other pin is not an error.
    int r = -1;
    for (std::string_view s : seq::SequenciasGaveta(FSubNFis))
        if (EnviaRaw(std::string(s)) == 0) r = 0;
    return r;
}

// ---- receipts of cash operations ------------------------------------------------------------

int TEcf::ImpRecibo(const std::vector<std::string>& corpo, const std::string& tipo) {
    const bool rec = tipo == "R";
    const std::string& imprime = rec ? FRecibo.ImpREC : FRecibo.ImpPAG;
    const int indice = rec ? FRecibo.indREC : FRecibo.indPAG;
    const int copias = rec ? FRecibo.copREC : FRecibo.copPAG;
    if (imprime == "N") return 0;

    const std::string& fonte = FRecibo.fonte;
    if (fonte == "ECF") {
        if (!_ecf) return -1;
        try {
            _ecf->RelatorioGerencial(corpo, copias, indice);
        } catch (const std::exception&) {
            return -1;
        }
        return 0;
    }
    if (fonte == "NFISC") return nfRelatorioGerencial(corpo, copias) != 0 ? -1 : 0;
    if (fonte == "SAT") {
        // A receipt that did not print answers -1 on this path too, so the caller tells it.
        if (SATCfg.IMP.tipo == "W") return nfRelatorioGerencial(corpo, copias) != 0 ? -1 : 0;
        if (SATCfg.IMP.tipo == "D")
            return POSRelatorioGerencial(corpo, copias, SATCfg.IMP.Corte) != 0 ? -1 : 0;
    }
    return 0;
}

// ---- reports on the ESC/POS printer ---------------------------------------------------------

int TEcf::POSAbreCupom() {
    auto& p = PosAtivo();
    p.Zerar();
    for (int i = 1; i <= 5; ++i)
        if (!CabLi(i).empty()) p.ImprimirLiteral(CabLi(i) + "\n");
    p.ImprimirLiteral(LinhaCheia('-') + "\n");
    p.ImprimirLiteral(espacos(12) + espacos(FTamMaxLin - 31) + dataHora(Agora()) + "\n");
    p.ImprimirLiteral(LinhaCheia('=') + "\n");
    return 0;
}

int TEcf::POSFechaCupom(const std::string&) {
    auto& p = PosAtivo();
    p.ImprimirLiteral(LinhaCheia('=') + "\n");
    p.ImprimirLiteral("SEM VALOR FISCAL, AO CONSOLIDAR A COMPRA \n");
    p.ImprimirLiteral("EXIJA O DOCUMENTO FISCAL                 \n");
    p.ImprimirLiteral(LinhaCheia('=') + "\n");
    p.ImprimirLiteral("OPER: " + pad(FOper.nom, 15) + espacos(FTamMaxLin - 40) + dataHora(Agora()) + "\n");
    return 0;
}

int TEcf::POSFimCup(const std::string& corte) {
    auto& p = PosAtivo();
    if (FLinFimCup > 0) p.PularLinhas(FLinFimCup);
    if (corte != "N") p.CortarPapel(SATCfg.IMP.Corte == "T");
    p.Desativar();
    return 0;
}

int TEcf::POSRelatorioGerencial(const std::vector<std::string>& linhas, int copias,
                                const std::string& corte) {
    try {
        for (int c = 0; c < copias; ++c) {
            // These raise on a printer error (caught below); their answer is always 0.
            if (POSAbreCupom() != 0) return -1;
            std::string texto;
            for (const auto& l : linhas) texto += corta(l, FTamMaxLin) + "\n";
            PosAtivo().Imprimir(texto);
            if (POSFechaCupom("") != 0 || POSFimCup(corte) != 0) return -1;
        }
    } catch (const std::exception& e) {
        FalhaImpressao(e.what());
        return -1;
    }
    return 0;
}
