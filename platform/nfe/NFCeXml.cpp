#include "platform/nfe/NFCeXml.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "common/Estados.h"
#include "platform/nfe/ChaveAcesso.h"

namespace nfe {

std::string Dec(Currency v, int casas) {
    const Currency r = v.Round(casas);
    const int64_t raw = r.Raw();
    const int64_t abs = raw < 0 ? -raw : raw;
    int64_t inteiro = abs / 10000;
    int64_t frac = abs % 10000;
    for (int i = casas; i < 4; ++i) frac /= 10;
    std::string s = (raw < 0 ? "-" : "") + std::to_string(inteiro);
    if (casas > 0) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%0*lld", casas & 7, static_cast<long long>(frac % 10000));
        s += '.';
        s += buf;
    }
    return s;
}

std::string DecD(double v, int casas) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", casas, v);
    return buf;
}

namespace {

std::string digitos(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

// Text as the layout's TString accepts it: no control characters, no leading,
// trailing or doubled blanks, at most `max` characters (UTF-8 aware).
std::string texto(const std::string& s, size_t max = 60) {
    std::string r;
    bool branco = false;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f || c == ' ') {
            branco = true;
            continue;
        }
        if (branco && !r.empty()) r += ' ';
        branco = false;
        r += char(c);
    }
    // Cut at a character boundary.
    size_t n = 0, i = 0;
    while (i < r.size() && n < max) {
        unsigned char c = r[i];
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++n;
    }
    r.resize(std::min(i, r.size()));
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}

bool gtinValido(const std::string& g) {
    if (g.size() != 8 && g.size() != 12 && g.size() != 13 && g.size() != 14) return false;
    for (char c : g)
        if (c < '0' || c > '9') return false;
    // Prefix 2 marks codes of the shop's own (weighed goods): not a GTIN.
    if (g.size() == 13 && g[0] == '2') return false;
    int soma = 0;
    for (size_t i = 0; i + 1 < g.size(); ++i) {
        const int d = g[g.size() - 2 - i] - '0';
        soma += d * (i % 2 == 0 ? 3 : 1);
    }
    return (10 - soma % 10) % 10 == g.back() - '0';
}

std::string dataHora(TDateTime t, const std::string& fuso) {
    return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", t) + fuso;
}

class Construtor {
  public:
    Construtor() : doc_(xmlNewDoc(BAD_CAST "1.0")) {}
    ~Construtor() { xmlFreeDoc(doc_); }
    xmlDocPtr doc() { return doc_; }

    xmlNodePtr raiz(const char* nome, const char* ns) {
        xmlNodePtr n = xmlNewDocNode(doc_, nullptr, BAD_CAST nome, nullptr);
        xmlSetNs(n, xmlNewNs(n, BAD_CAST ns, nullptr));
        xmlDocSetRootElement(doc_, n);
        return n;
    }
    static xmlNodePtr el(xmlNodePtr pai, const char* nome) {
        return xmlNewChild(pai, nullptr, BAD_CAST nome, nullptr);
    }
    static xmlNodePtr tx(xmlNodePtr pai, const char* nome, const std::string& v) {
        return xmlNewTextChild(pai, nullptr, BAD_CAST nome, BAD_CAST v.c_str());
    }
    static void at(xmlNodePtr n, const char* nome, const std::string& v) {
        xmlSetProp(n, BAD_CAST nome, BAD_CAST v.c_str());
    }

    std::string serializa(xmlNodePtr n) {
        xmlBufferPtr buf = xmlBufferCreate();
        xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
        xmlSaveTree(ctx, n);
        xmlSaveClose(ctx);
        std::string r(reinterpret_cast<const char*>(xmlBufferContent(buf)), size_t(xmlBufferLength(buf)));
        xmlBufferFree(buf);
        return r;
    }

  private:
    xmlDocPtr doc_;
};

using C = Construtor;

void exige(bool ok, const char* campo, const std::string& msg) {
    if (!ok) throw ECampo(campo, msg);
}

// ICMS group of a line; adds what it wrote to the totals.
struct Totais {
    Currency vBC, vICMS, vProd, vDesc, vOutro, vPIS, vCOFINS, vTotTrib;
};

void icms(xmlNodePtr imposto, const TItemNFCe& it, const std::string& crt, int n, Totais& t) {
    xmlNodePtr g = C::el(imposto, "ICMS");
    const std::string cst = it.CST;
    const std::string onde = " do item " + std::to_string(n) + " (CupIcmCST)";
    auto comBase = [&](xmlNodePtr x) {
        C::tx(x, "modBC", "3");
        C::tx(x, "vBC", Dec(it.vBC));
        C::tx(x, "pICMS", DecD(it.pICMS, 2));
        C::tx(x, "vICMS", Dec(it.vICMS));
        t.vBC += it.vBC.Round(2);
        t.vICMS += it.vICMS.Round(2);
    };
    exige(it.orig.size() == 1 && it.orig[0] >= '0' && it.orig[0] <= '8', "orig",
          "Origem (CupOri) do item " + std::to_string(n) + " inválida: '" + it.orig + "'");
    if (crt == "1") {
        if (cst == "102" || cst == "103" || cst == "300" || cst == "400") {
            xmlNodePtr x = C::el(g, "ICMSSN102");
            C::tx(x, "orig", it.orig);
            C::tx(x, "CSOSN", cst);
        } else if (cst == "500") {
            xmlNodePtr x = C::el(g, "ICMSSN500");
            C::tx(x, "orig", it.orig);
            C::tx(x, "CSOSN", cst);
        } else if (cst == "900") {
            xmlNodePtr x = C::el(g, "ICMSSN900");
            C::tx(x, "orig", it.orig);
            C::tx(x, "CSOSN", cst);
            if (it.vBC.Sign() > 0) {
                C::tx(x, "modBC", "3");
                C::tx(x, "vBC", Dec(it.vBC));
                if (it.pRedBC > 0 && it.pRedBC < 100) C::tx(x, "pRedBC", DecD(it.pRedBC, 2));
                C::tx(x, "pICMS", DecD(it.pICMS, 2));
                C::tx(x, "vICMS", Dec(it.vICMS));
                t.vBC += it.vBC.Round(2);
                t.vICMS += it.vICMS.Round(2);
            }
        } else {
            throw ECampo("CSOSN", "CSOSN '" + cst + "' não aceito na NFC-e" + onde);
        }
        return;
    }
    if (cst == "00") {
        xmlNodePtr x = C::el(g, "ICMS00");
        C::tx(x, "orig", it.orig);
        C::tx(x, "CST", "00");
        comBase(x);
    } else if (cst == "20") {
        xmlNodePtr x = C::el(g, "ICMS20");
        C::tx(x, "orig", it.orig);
        C::tx(x, "CST", "20");
        exige(it.pRedBC > 0 && it.pRedBC < 100, "pRedBC",
              "Redução de base (CupIcmRed) do item " + std::to_string(n) +
                  " deve ficar entre 0 e 100 no CST 20");
        C::tx(x, "modBC", "3");
        C::tx(x, "pRedBC", DecD(it.pRedBC, 2));
        C::tx(x, "vBC", Dec(it.vBC));
        C::tx(x, "pICMS", DecD(it.pICMS, 2));
        C::tx(x, "vICMS", Dec(it.vICMS));
        t.vBC += it.vBC.Round(2);
        t.vICMS += it.vICMS.Round(2);
    } else if (cst == "40" || cst == "41" || cst == "50") {
        xmlNodePtr x = C::el(g, "ICMS40");
        C::tx(x, "orig", it.orig);
        C::tx(x, "CST", cst);
    } else if (cst == "60") {
        xmlNodePtr x = C::el(g, "ICMS60");
        C::tx(x, "orig", it.orig);
        C::tx(x, "CST", "60");
    } else if (cst == "90") {
        xmlNodePtr x = C::el(g, "ICMS90");
        C::tx(x, "orig", it.orig);
        C::tx(x, "CST", "90");
        if (it.vBC.Sign() > 0) {
            C::tx(x, "modBC", "3");
            C::tx(x, "vBC", Dec(it.vBC));
            if (it.pRedBC > 0 && it.pRedBC < 100) C::tx(x, "pRedBC", DecD(it.pRedBC, 2));
            C::tx(x, "pICMS", DecD(it.pICMS, 2));
            C::tx(x, "vICMS", Dec(it.vICMS));
            t.vBC += it.vBC.Round(2);
            t.vICMS += it.vICMS.Round(2);
        }
    } else {
        throw ECampo("CST", "CST de ICMS '" + cst + "' não aceito na NFC-e" + onde);
    }
}

// PIS or COFINS group by CST; adds the value written to `total`.
void pisCofins(xmlNodePtr imposto, bool pis, const std::string& cst, Currency bc, double aliq, Currency val,
               int n, Currency& total) {
    const std::string P = pis ? "PIS" : "COFINS";
    const std::string coluna = pis ? "CupPisCST" : "CupCofCST";
    xmlNodePtr g = C::el(imposto, P.c_str());
    const int c = (cst.size() == 2 && isdigit(cst[0]) && isdigit(cst[1])) ? std::stoi(cst) : -1;
    auto aliquota = [&](const std::string& grupo) {
        xmlNodePtr x = C::el(g, (P + grupo).c_str());
        C::tx(x, "CST", cst);
        C::tx(x, "vBC", Dec(bc));
        C::tx(x, ("p" + P).c_str(), DecD(aliq, 4));
        C::tx(x, ("v" + P).c_str(), Dec(val));
        total += val.Round(2);
    };
    if (c == 1 || c == 2) {
        aliquota("Aliq");
    } else if (c >= 4 && c <= 9) {
        xmlNodePtr x = C::el(g, (P + "NT").c_str());
        C::tx(x, "CST", cst);
    } else if (c >= 49 && c <= 99 && (c <= 56 || c >= 60) && c != 57 && c != 58 && c != 59) {
        aliquota("Outr");
    } else {
        throw ECampo(P + "CST", "CST de " + P + " '" + cst + "' não aceito do item " + std::to_string(n) +
                                    " (" + coluna + ")");
    }
}

// ---- the steps of a note -------------------------------------------------------------------

// What the emitter and the identification give the key and the groups, checked.
struct Conferido {
    std::string cnpj, uf, cMun, ie, cep;
    int cUF = 0;
    bool offline = false;
};

// Checks what the note cannot go without, in the order the operator is told about it.
Conferido ConfereNota(const TNFCe& nota) {
    const TIdeNFCe& ide = nota.ide;
    const TCli& e = nota.emitente;
    Conferido c;
    c.cnpj = digitos(e.CNJPPF);
    exige(c.cnpj.size() == 14, "CNPJ", "CNPJ do emitente (FilCGC) ausente ou inválido: '" + e.CNJPPF + "'");
    c.uf = e.mun.UF;
    c.cUF = CodigoUF(c.uf);
    exige(c.cUF != 0, "UF", "UF do emitente (FilUF) inválida: '" + c.uf + "'");
    c.cMun = digitos(e.mun.codIBGE);
    exige(c.cMun.size() == 7 && c.cMun.substr(0, 2) == std::to_string(c.cUF), "cMun",
          "Código do município do emitente (FilMunIBG) inválido: '" + e.mun.codIBGE + "'");
    c.ie = digitos(e.ins);
    exige(c.ie.size() >= 2 && c.ie.size() <= 14, "IE",
          "Inscrição estadual do emitente (FilIns) ausente ou inválida: '" + e.ins + "'");
    exige(e.CRT == "1" || e.CRT == "2" || e.CRT == "3", "CRT",
          "Regime tributário do emitente (FilCrt) inválido: '" + e.CRT + "'");
    exige(!texto(e.raz).empty(), "xNome", "Razão social do emitente (FilRaz) ausente");
    exige(texto(e.ender).size() >= 2, "xLgr", "Endereço do emitente (FilEnd) ausente");
    exige(!texto(e.bai).empty(), "xBairro", "Bairro do emitente (FilBai) ausente");
    exige(!texto(e.mun.nom).empty(), "xMun", "Município do emitente (FilMun) ausente");
    c.cep = digitos(e.cep);
    exige(c.cep.size() == 8, "CEP", "CEP do emitente (FilCep) inválido: '" + e.cep + "'");
    exige(ide.nNF >= 1 && ide.nNF <= 999999999, "nNF",
          "Número da NFC-e fora da faixa: " + std::to_string(ide.nNF));
    exige(ide.serie >= 0 && ide.serie <= 999, "serie",
          "Série (número do PDV) fora da faixa: " + std::to_string(ide.serie));
    exige(ide.cNF != ide.nNF % 100000000 && ide.cNF >= 0 && ide.cNF <= 99999999, "cNF",
          "Código numérico da NFC-e deve diferir do número");
    exige(!nota.itens.empty(), "det", "Venda sem itens");
    exige(!nota.pags.empty(), "detPag", "Venda sem pagamentos");
    c.offline = ide.tpEmis == TEmissao::Offline;
    if (c.offline)
        exige(ide.dhCont > 0 && texto(ide.xJust, 256).size() >= 15, "xJust",
              "Contingência sem data ou justificativa");
    return c;
}

// The access key of the note; then the emission's offset is checked.
std::string ChaveDaNota(const TIdeNFCe& ide, const Conferido& c) {
    int ano, mes, dia;
    DecodeDate(ide.dhEmi, ano, mes, dia);
    TPartesChave pk;
    pk.cUF = c.cUF;
    pk.ano = ano;
    pk.mes = mes;
    pk.cnpj = c.cnpj;
    pk.modelo = 65;
    pk.serie = ide.serie;
    pk.nNF = ide.nNF;
    pk.tpEmis = int(ide.tpEmis);
    pk.cNF = ide.cNF;
    const std::string chave = MontaChave(pk);
    // The offset of the emitter's legal time at emission (common/HoraLegal.h): "-03:00".
    const std::string& fuso = ide.fuso;
    exige(fuso.size() == 6 && (fuso[0] == '-' || fuso[0] == '+') && fuso[3] == ':', "fuso",
          "Fuso horário da emissão inválido: '" + fuso + "'");
    return chave;
}

void GrupoIde(xmlNodePtr inf, const TIdeNFCe& ide, const Conferido& c, const std::string& chave) {
    char cnf[16];
    std::snprintf(cnf, sizeof cnf, "%08d", ide.cNF);
    const std::string& fuso = ide.fuso;
    xmlNodePtr x = C::el(inf, "ide");
    C::tx(x, "cUF", std::to_string(c.cUF));
    C::tx(x, "cNF", cnf);
    C::tx(x, "natOp", texto(ide.natOp));
    C::tx(x, "mod", "65");
    C::tx(x, "serie", std::to_string(ide.serie));
    C::tx(x, "nNF", std::to_string(ide.nNF));
    C::tx(x, "dhEmi", dataHora(ide.dhEmi, fuso));
    C::tx(x, "tpNF", "1");
    C::tx(x, "idDest", "1");
    C::tx(x, "cMunFG", c.cMun);
    C::tx(x, "tpImp", "4");
    C::tx(x, "tpEmis", std::to_string(int(ide.tpEmis)));
    C::tx(x, "cDV", chave.substr(43));
    C::tx(x, "tpAmb", std::to_string(ide.tpAmb));
    C::tx(x, "finNFe", "1");
    C::tx(x, "indFinal", "1");
    C::tx(x, "indPres", "1");
    C::tx(x, "indIntermed", "0");
    C::tx(x, "procEmi", "0");
    C::tx(x, "verProc", texto(ide.verProc.empty() ? std::string("ZORBAL PDV") : ide.verProc, 20));
    if (c.offline) {
        C::tx(x, "dhCont", dataHora(ide.dhCont, fuso));
        C::tx(x, "xJust", texto(ide.xJust, 256));
    }
}

void GrupoEmit(xmlNodePtr inf, const TCli& e, const Conferido& c) {
    xmlNodePtr x = C::el(inf, "emit");
    C::tx(x, "CNPJ", c.cnpj);
    C::tx(x, "xNome", texto(e.raz));
    if (!texto(e.nom).empty()) C::tx(x, "xFant", texto(e.nom));
    xmlNodePtr end = C::el(x, "enderEmit");
    C::tx(end, "xLgr", texto(e.ender));
    C::tx(end, "nro", texto(e.endNum).empty() ? std::string("SN") : texto(e.endNum));
    C::tx(end, "xBairro", texto(e.bai));
    C::tx(end, "cMun", c.cMun);
    C::tx(end, "xMun", texto(e.mun.nom));
    C::tx(end, "UF", c.uf);
    C::tx(end, "CEP", c.cep);
    C::tx(end, "cPais", "1058");
    C::tx(end, "xPais", "BRASIL");
    const std::string fone = digitos(e.tel);
    if (fone.size() >= 6 && fone.size() <= 14) C::tx(end, "fone", fone);
    C::tx(x, "IE", c.ie);
    // The layout takes the CNAE only together with the municipal registration.
    const std::string im = texto(e.insMun, 15), cnae = digitos(e.CNAE);
    if (!im.empty() && cnae.size() == 7) {
        C::tx(x, "IM", im);
        C::tx(x, "CNAE", cnae);
    }
    C::tx(x, "CRT", e.CRT);
}

// dest (when the consumer is identified) and the authorised readers (autXML).
void GrupoDest(xmlNodePtr inf, const TNFCe& nota, bool homologacao) {
    const std::string doc = digitos(nota.destDoc);
    if (!doc.empty()) {
        exige(doc.size() == 11 || doc.size() == 14, "CPF",
              "CPF/CNPJ do consumidor inválido: '" + nota.destDoc + "'");
        xmlNodePtr x = C::el(inf, "dest");
        C::tx(x, doc.size() == 11 ? "CPF" : "CNPJ", doc);
        const std::string nome = homologacao ? std::string(kNomeHomologacao) : texto(nota.destNome);
        if (nome.size() >= 2) C::tx(x, "xNome", nome);
        C::tx(x, "indIEDest", "9");
    }
    for (const auto& a : nota.autXML) {
        const std::string d = digitos(a);
        if (d.size() != 14) continue;
        C::tx(C::el(inf, "autXML"), "CNPJ", d);
    }
}

// prod of item `n`; adds it to the totals.
void GrupoProd(xmlNodePtr det, const TItemNFCe& it, int n, bool homologacao, Totais& t) {
    const std::string num = std::to_string(n);
    xmlNodePtr p = C::el(det, "prod");
    exige(!texto(it.cProd).empty(), "cProd", "Código (CupInt) do item " + num + " ausente");
    C::tx(p, "cProd", texto(it.cProd));
    const std::string ean = digitos(it.cEAN);
    const std::string gtin = it.cEAN == ean && gtinValido(ean) ? ean : "SEM GTIN";
    C::tx(p, "cEAN", gtin);
    std::string xProd = texto(it.xProd, 120);
    if (homologacao && n == 1) xProd = kProdHomologacao;
    exige(!xProd.empty(), "xProd", "Descrição (CupDsc) do item " + num + " ausente");
    C::tx(p, "xProd", xProd);
    const std::string ncm = digitos(it.NCM);
    exige(it.NCM.size() == 8 && ncm.size() == 8, "NCM",
          "NCM (CupNCM) do item " + num + " ausente ou inválido: '" + it.NCM + "'");
    C::tx(p, "NCM", ncm);
    const std::string cest = digitos(it.CEST);
    if (cest.size() == 7) C::tx(p, "CEST", cest);
    const std::string cfop = digitos(it.CFOP);
    exige(cfop.size() == 4 && cfop[0] == '5', "CFOP",
          "CFOP (CupCFOP) do item " + num + " ausente ou inválido para a NFC-e: '" + it.CFOP + "'");
    C::tx(p, "CFOP", cfop);
    const std::string und = texto(it.uCom, 6);
    exige(!und.empty(), "uCom", "Unidade (CupUND) do item " + num + " ausente");
    exige(it.qCom > 0, "qCom", "Quantidade (CupQtd) do item " + num + " deve ser positiva");
    exige(it.vProd.Sign() > 0, "vProd", "Total (CupTot) do item " + num + " deve ser positivo");
    C::tx(p, "uCom", und);
    C::tx(p, "qCom", DecD(it.qCom, 4));
    C::tx(p, "vUnCom", Dec(it.vUnCom, 4));
    C::tx(p, "vProd", Dec(it.vProd));
    C::tx(p, "cEANTrib", gtin);
    C::tx(p, "uTrib", und);
    C::tx(p, "qTrib", DecD(it.qCom, 4));
    C::tx(p, "vUnTrib", Dec(it.vUnCom, 4));
    if (it.vDesc.Round(2).Sign() > 0) C::tx(p, "vDesc", Dec(it.vDesc));
    if (it.vOutro.Round(2).Sign() > 0) C::tx(p, "vOutro", Dec(it.vOutro));
    C::tx(p, "indTot", "1");
    t.vProd += it.vProd.Round(2);
    t.vDesc += it.vDesc.Round(2);
    t.vOutro += it.vOutro.Round(2);
}

// One det per item (prod and imposto); answers the totals.
Totais GruposDet(xmlNodePtr inf, const TNFCe& nota, bool homologacao) {
    Totais t;
    int n = 0;
    for (const auto& it : nota.itens) {
        ++n;
        xmlNodePtr det = C::el(inf, "det");
        C::at(det, "nItem", std::to_string(n));
        GrupoProd(det, it, n, homologacao, t);
        xmlNodePtr imp = C::el(det, "imposto");
        if (it.vTotTrib.Round(2).Sign() > 0) {
            C::tx(imp, "vTotTrib", Dec(it.vTotTrib));
            t.vTotTrib += it.vTotTrib.Round(2);
        }
        icms(imp, it, nota.emitente.CRT, n, t);
        pisCofins(imp, true, it.pisCST, it.pisBC, it.pPIS, it.vPIS, n, t.vPIS);
        pisCofins(imp, false, it.cofCST, it.cofBC, it.pCOFINS, it.vCOFINS, n, t.vCOFINS);
    }
    return t;
}

// total/ICMSTot; answers vNF.
Currency GrupoTotal(xmlNodePtr inf, const Totais& t) {
    const Currency vNF = t.vProd - t.vDesc + t.vOutro;
    exige(vNF.Sign() > 0, "vNF", "Total da NFC-e deve ser positivo");
    xmlNodePtr x = C::el(C::el(inf, "total"), "ICMSTot");
    C::tx(x, "vBC", Dec(t.vBC));
    C::tx(x, "vICMS", Dec(t.vICMS));
    C::tx(x, "vICMSDeson", "0.00");
    C::tx(x, "vFCP", "0.00");
    C::tx(x, "vBCST", "0.00");
    C::tx(x, "vST", "0.00");
    C::tx(x, "vFCPST", "0.00");
    C::tx(x, "vFCPSTRet", "0.00");
    C::tx(x, "vProd", Dec(t.vProd));
    C::tx(x, "vFrete", "0.00");
    C::tx(x, "vSeg", "0.00");
    C::tx(x, "vDesc", Dec(t.vDesc));
    C::tx(x, "vII", "0.00");
    C::tx(x, "vIPI", "0.00");
    C::tx(x, "vIPIDevol", "0.00");
    C::tx(x, "vPIS", Dec(t.vPIS));
    C::tx(x, "vCOFINS", Dec(t.vCOFINS));
    C::tx(x, "vOutro", Dec(t.vOutro));
    C::tx(x, "vNF", Dec(vNF));
    if (t.vTotTrib.Sign() > 0) C::tx(x, "vTotTrib", Dec(t.vTotTrib));
    return vNF;
}

// pag: one detPag per payment, the change; the payments less the change make vNF.
void GrupoPag(xmlNodePtr inf, const TNFCe& nota, Currency vNF) {
    xmlNodePtr pag = C::el(inf, "pag");
    Currency somaPag;
    for (const auto& pg : nota.pags) {
        exige(pg.vPag.Round(2).Sign() > 0, "vPag", "Pagamento de valor não positivo");
        xmlNodePtr d = C::el(pag, "detPag");
        C::tx(d, "indPag", "0");
        C::tx(d, "tPag", pg.tPag);
        if (pg.tPag == "99") C::tx(d, "xPag", texto(pg.xPag.empty() ? std::string("OUTROS") : pg.xPag));
        C::tx(d, "vPag", Dec(pg.vPag));
        somaPag += pg.vPag.Round(2);
        if (pg.cartao) {
            xmlNodePtr c = C::el(d, "card");
            C::tx(c, "tpIntegra", std::to_string(pg.tpIntegra));
            const std::string cc = digitos(pg.cnpjCredenciadora);
            if (cc.size() == 14) C::tx(c, "CNPJ", cc);
            if (pg.tBand.size() == 2) C::tx(c, "tBand", pg.tBand);
            const std::string aut = texto(pg.cAut, 128);
            if (!aut.empty()) C::tx(c, "cAut", aut);
        }
    }
    const Currency troco = nota.vTroco.Round(2);
    exige(somaPag - troco == vNF, "vPag",
          "Pagamentos (" + Dec(somaPag) + ") menos troco (" + Dec(troco) + ") diferem do total da NFC-e (" +
              Dec(vNF) + ")");
    if (troco.Sign() > 0) C::tx(pag, "vTroco", Dec(troco));
}

// The signature to be filled (enveloped, C14N, RSA-SHA1), referencing the note.
void ModeloAssinatura(xmlNodePtr nfe, const std::string& chave) {
    xmlNodePtr sig = xmlNewChild(nfe, nullptr, BAD_CAST "Signature", nullptr);
    xmlSetNs(sig, xmlNewNs(sig, BAD_CAST kNsDSig, nullptr));
    xmlNodePtr si = C::el(sig, "SignedInfo");
    C::at(C::el(si, "CanonicalizationMethod"), "Algorithm",
          "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    C::at(C::el(si, "SignatureMethod"), "Algorithm", "http://www.w3.org/2000/09/xmldsig#rsa-sha1");
    xmlNodePtr ref = C::el(si, "Reference");
    C::at(ref, "URI", "#NFe" + chave);
    xmlNodePtr trs = C::el(ref, "Transforms");
    C::at(C::el(trs, "Transform"), "Algorithm", "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
    C::at(C::el(trs, "Transform"), "Algorithm", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    C::at(C::el(ref, "DigestMethod"), "Algorithm", "http://www.w3.org/2000/09/xmldsig#sha1");
    C::tx(ref, "DigestValue", "");
    C::tx(sig, "SignatureValue", "");
    C::tx(C::el(C::el(sig, "KeyInfo"), "X509Data"), "X509Certificate", "");
}

}  // namespace

TNFCeGerada GeraNFCe(const TNFCe& nota) {
    const bool homologacao = nota.ide.tpAmb == 2;
    const Conferido c = ConfereNota(nota);
    const std::string chave = ChaveDaNota(nota.ide, c);

    Construtor b;
    xmlNodePtr nfe = b.raiz("NFe", kNsNFe);
    xmlNodePtr inf = C::el(nfe, "infNFe");
    C::at(inf, "versao", "4.00");
    C::at(inf, "Id", "NFe" + chave);
    GrupoIde(inf, nota.ide, c, chave);
    GrupoEmit(inf, nota.emitente, c);
    GrupoDest(inf, nota, homologacao);
    const Totais t = GruposDet(inf, nota, homologacao);
    const Currency vNF = GrupoTotal(inf, t);
    C::tx(C::el(inf, "transp"), "modFrete", "9");
    GrupoPag(inf, nota, vNF);
    const std::string cpl = texto(nota.infCpl, 5000);
    if (!cpl.empty()) C::tx(C::el(inf, "infAdic"), "infCpl", cpl);
    ModeloAssinatura(nfe, chave);
    return {b.serializa(nfe), chave, vNF};
}

}  // namespace nfe
