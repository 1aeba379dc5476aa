// The CF-e extracts on the ESC/POS printer of the SAT (PosPrinterDANFE): the sale's
// extract and the cancellation's, laid out as the SAT requirements' extract model asks
// (emitter, "Extrato No.", "CUPOM FISCAL ELETRÔNICO - SAT", the homologation marks,
// consumer, items, totals, payments and change, approximate taxes, SAT serial and date,
// the key in groups of four, the key as a Code 128 bar code, the QR code).
#include "common/FormatFloat.h"
#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "platform/escpos/PosPrinter.h"

using zorbal::sat::TCFeLido;

namespace {

std::string dinheiro(Currency v) { return FormatFloat("#,##0.00", v); }

std::string quantidade(double q) {
    // Whole quantities print without decimals, weighed ones with three.
    if (q == double(int64_t(q))) return std::to_string(int64_t(q));
    return FormatFloat("0.000", q);
}

std::string cnpjFormatado(const std::string& c) {
    if (c.size() != 14) return c;
    return c.substr(0, 2) + "." + c.substr(2, 3) + "." + c.substr(5, 3) + "/" + c.substr(8, 4) + "-" +
           c.substr(12, 2);
}

std::string cpfFormatado(const std::string& c) {
    if (c.size() == 14) return cnpjFormatado(c);
    if (c.size() != 11) return c;
    return c.substr(0, 3) + "." + c.substr(3, 3) + "." + c.substr(6, 3) + "-" + c.substr(9, 2);
}

std::string chaveEmGrupos(const std::string& k) {
    std::string r;
    for (size_t i = 0; i < k.size(); i += 4) {
        if (!r.empty()) r += ' ';
        r += k.substr(i, 4);
    }
    return r;
}

std::string dataHoraEmissao(const TCFeLido& c) {
    if (c.dEmi.size() != 8 || c.hEmi.size() != 6) return c.dEmi + " " + c.hEmi;
    return c.dEmi.substr(6, 2) + "/" + c.dEmi.substr(4, 2) + "/" + c.dEmi.substr(0, 4) + " - " +
           c.hEmi.substr(0, 2) + ":" + c.hEmi.substr(2, 2) + ":" + c.hEmi.substr(4, 2);
}

// Characters (not bytes) of a UTF-8 text.
size_t largura(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// A text broken at spaces into lines of at most `colunas` characters (a word longer than a
// line is cut): the extract never relies on the printer wrapping a line mid-word.
std::vector<std::string> quebra(const std::string& texto, int colunas) {
    std::vector<std::string> r;
    std::string linha, palavra;
    auto poe = [&](std::string p) {
        while (int(largura(p)) > colunas) {
            if (!linha.empty()) r.push_back(linha), linha.clear();
            // Cut at a character boundary.
            size_t i = 0, n = 0;
            while (i < p.size() && int(n) < colunas) {
                ++i;
                while (i < p.size() && (static_cast<unsigned char>(p[i]) & 0xC0) == 0x80) ++i;
                ++n;
            }
            r.push_back(p.substr(0, i));
            p = p.substr(i);
        }
        if (p.empty()) return;
        if (linha.empty())
            linha = p;
        else if (int(largura(linha) + 1 + largura(p)) <= colunas)
            linha += " " + p;
        else
            r.push_back(linha), linha = p;
    };
    for (char ch : texto) {
        if (ch == ' ') {
            poe(palavra);
            palavra.clear();
        } else {
            palavra += ch;
        }
    }
    poe(palavra);
    if (!linha.empty()) r.push_back(linha);
    return r;
}

// Label on the left, value on the right, in `colunas`.
std::string ladoALado(const std::string& esq, const std::string& dir, int colunas) {
    const int usados = int(largura(esq) + largura(dir));
    return esq + std::string(size_t(std::max(1, colunas - usados)), ' ') + dir;
}

void cabecalhoEmitente(std::vector<std::string>& l, const TCFeLido& c) {
    l.push_back("<ce><n>" + (c.emitFant.empty() ? c.emitNome : c.emitFant) + "</n>");
    if (!c.emitFant.empty()) l.push_back("<ce>" + c.emitNome);
    std::string end = c.emitLgr + ", " + c.emitNro;
    if (!c.emitCpl.empty()) end += " " + c.emitCpl;
    l.push_back("<ce>" + end);
    l.push_back("<ce>" + c.emitBairro + " - " + c.emitMun + " - CEP " + c.emitCEP);
    std::string ids = "CNPJ " + cnpjFormatado(c.emitCNPJ) + " IE " + c.emitIE;
    if (!c.emitIM.empty()) ids += " IM " + c.emitIM;
    l.push_back("<ce>" + ids);
    l.push_back("<linha>");
}

void marcasTeste(std::vector<std::string>& l, const TCFeLido& c, int colunas) {
    if (c.tpAmb != "2") return;
    l.push_back("<ce><n>= T E S T E =</n>");
    for (int i = 0; i < 3; ++i) l.push_back(std::string(size_t(colunas), '>'));
}

void rodapeSat(std::vector<std::string>& l, const TCFeLido& c, const std::string& qr) {
    l.push_back("<ce><n>SAT No. " + c.nserieSAT + "</n>");
    l.push_back("<ce>" + dataHoraEmissao(c));
    l.push_back("<ce><c>" + chaveEmGrupos(c.chave) + "</c>");
    l.push_back("<code128>" + c.chave + "</code128>");
    l.push_back("<qrcode>" + qr + "</qrcode>");
}

}  // namespace

std::vector<std::string> TEcf::LinhasExtratoSAT(const TCFeLido& c) const {
    const int colunas = ColunasExtratoSAT();
    std::vector<std::string> l;
    cabecalhoEmitente(l, c);
    l.push_back("<ce><n>Extrato No. " + c.nCFe + "</n>");
    l.push_back("<ce><n>CUPOM FISCAL ELETRÔNICO - SAT</n>");
    marcasTeste(l, c, colunas);
    l.push_back("<linha>");
    if (!c.destDoc.empty()) l.push_back("CPF/CNPJ do Consumidor: " + cpfFormatado(c.destDoc));
    if (!c.destNome.empty())
        for (auto& x : quebra("Razão Social/Nome: " + c.destNome, colunas)) l.push_back(x);
    if (!c.destDoc.empty() || !c.destNome.empty()) l.push_back("<linha>");
    l.push_back("# | COD | DESC | QTD | UN | VL UN R$ | VL ITEM R$");
    l.push_back("<linha>");
    const bool umaLinha = SATParametros.extrato.imprimeEmUmaLinha;
    for (const auto& it : c.itens) {
        char num[8];
        std::snprintf(num, sizeof num, "%03d", it.nItem);
        const std::string desc = std::string(num) + " " + it.cProd + " " + it.xProd;
        const std::string conta = quantidade(it.qCom) + " " + it.uCom + " X " + dinheiro(it.vUnCom);
        const std::string valor = dinheiro(it.vProd);
        if (umaLinha && int(largura(desc + " " + conta) + 1 + largura(valor)) <= colunas) {
            l.push_back(ladoALado(desc + " " + conta, valor, colunas));
        } else {
            // Too long for one line of the paper: the description on its own lines.
            for (auto& x : quebra(desc, colunas)) l.push_back(x);
            l.push_back(ladoALado("    " + conta, valor, colunas));
        }
        if (!it.vItem12741.IsZero())
            l.push_back("<c>    (Lei 12.741/12: R$ " + dinheiro(it.vItem12741) + ")</c>");
        if (!it.vDesc.IsZero())
            l.push_back(ladoALado("    desconto sobre item", "-" + dinheiro(it.vDesc), colunas));
        if (!it.vOutro.IsZero())
            l.push_back(ladoALado("    acréscimo sobre item", "+" + dinheiro(it.vOutro), colunas));
    }
    l.push_back("<linha>");
    l.push_back(ladoALado("Total bruto de itens", dinheiro(c.vProd), colunas));
    if (!c.vDesc.IsZero())
        l.push_back(ladoALado("Total de descontos sobre item", "-" + dinheiro(c.vDesc), colunas));
    if (!c.vDescSubtot.IsZero())
        l.push_back(ladoALado("Desconto sobre subtotal", "-" + dinheiro(c.vDescSubtot), colunas));
    if (!c.vAcresSubtot.IsZero())
        l.push_back(ladoALado("Acréscimo sobre subtotal", "+" + dinheiro(c.vAcresSubtot), colunas));
    l.push_back("<n>" + ladoALado("TOTAL R$", dinheiro(c.vCFe), colunas) + "</n>");
    for (const auto& p : c.pagamentos)
        l.push_back(ladoALado(zorbal::sat::NomeMeioPagamento(p.cMP), dinheiro(p.vMP), colunas));
    l.push_back(ladoALado("Troco R$", dinheiro(c.vTroco), colunas));
    l.push_back("<linha>");
    l.push_back("OBSERVAÇÕES DO CONTRIBUINTE");
    if (!c.infCpl.empty()) l.push_back(c.infCpl);
    l.push_back("Valor aproximado dos tributos deste cupom");
    l.push_back(ladoALado("(conforme Lei Fed. 12.741/2012) R$", dinheiro(c.vCFeLei12741), colunas));
    l.push_back("<linha>");
    rodapeSat(l, c, zorbal::sat::QrCodeExtrato(c));
    l.push_back("<ce><c>Consulte o QR Code pelo aplicativo \"De olho na nota\",</c>");
    l.push_back("<ce><c>disponível na AppStore (Apple) e PlayStore (Android)</c>");
    l.push_back("<linha>");
    l.push_back("<ce><c>" + SATParametros.extrato.sistema + "</c>");
    if (!SATParametros.extrato.site.empty()) l.push_back("<ce><c>" + SATParametros.extrato.site + "</c>");
    return l;
}

std::vector<std::string> TEcf::LinhasExtratoCancelamentoSAT(const TCFeLido& venda,
                                                            const TCFeLido& canc) const {
    const int colunas = ColunasExtratoSAT();
    std::vector<std::string> l;
    cabecalhoEmitente(l, canc.emitNome.empty() ? venda : canc);
    l.push_back("<ce><n>Extrato No. " + canc.nCFe + "</n>");
    l.push_back("<ce><n>CUPOM FISCAL ELETRÔNICO - SAT</n>");
    l.push_back("<ce><n>CANCELAMENTO</n>");
    marcasTeste(l, canc, colunas);
    l.push_back("<linha>");
    l.push_back("<n>DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO</n>");
    if (!venda.destDoc.empty()) l.push_back("CPF/CNPJ do Consumidor: " + cpfFormatado(venda.destDoc));
    l.push_back("<n>" + ladoALado("TOTAL R$", dinheiro(venda.vCFe), colunas) + "</n>");
    rodapeSat(l, venda, zorbal::sat::QrCodeExtrato(venda));
    l.push_back("<linha>");
    l.push_back("<n>DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO</n>");
    // The cancellation's QR code carries the total of the sale it cancels.
    TCFeLido c = canc;
    c.vCFe = venda.vCFe;
    c.destDoc = venda.destDoc;
    rodapeSat(l, c, zorbal::sat::QrCodeExtrato(c));
    l.push_back("<linha>");
    l.push_back("<ce><c>" + SATParametros.extrato.sistema + "</c>");
    return l;
}

int TEcf::ImprimeLinhasSAT(const std::vector<std::string>& linhas) {
    if (!PosPrinterDANFE) return SATParametros.extrato.direto ? -1 : ImprimeExtratoPdfSAT(linhas);
    auto& p = *PosPrinterDANFE;
    try {
        p.Ativar();
        for (const auto& l : linhas) {
            if (l.rfind("<code128>", 0) == 0) {
                p.ImprimirCodBarras128(l.substr(9, l.size() - 9 - 10));
                continue;
            }
            p.ImprimirLinha(l);
        }
        if (SATCfg.IMP.Corte != "N") p.CortarPapel(SATCfg.IMP.Corte == "T");
        p.Desativar();
        return 0;
    } catch (const std::exception& e) {
        try {
            p.Desativar();
        } catch (...) {
        }
        Op().TfMessQPara("ERRO NA IMPRESSÃO DO EXTRATO", e.what());
        return -1;
    }
}

int TEcf::ImprimeExtratoSAT(const TCFeLido& c) { return ImprimeLinhasSAT(LinhasExtratoSAT(c)); }

int TEcf::ImprimeExtratoCancelamentoSAT(const TCFeLido& venda, const TCFeLido& canc) {
    return ImprimeLinhasSAT(LinhasExtratoCancelamentoSAT(venda, canc));
}
