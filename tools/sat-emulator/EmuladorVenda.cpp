// The emulator's sale and cancellation: the checks of the SAT requirements applied to the
// data received (groups and fields required, codes of each table, totals recomputed, the
// AC's signature against the software house's and the emitter's CNPJ), then the CF-e
// completed (numbering, key, values computed), signed and remembered as the last sale.
//
// Rule codes (CCCC of a 06010 answer) are this emulator's; README.md lists them.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <random>
#include <set>

#include "Emulador.h"

namespace sat_emulador {

namespace {

using Doc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;
const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

xmlNodePtr acha(xmlNodePtr pai, const char* nome) {
    if (!pai) return nullptr;
    for (xmlNodePtr n = pai->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, X(nome)) == 0) return n;
    return nullptr;
}
std::string texto(xmlNodePtr n) {
    if (!n) return {};
    xmlChar* c = xmlNodeGetContent(n);
    std::string s = c ? reinterpret_cast<char*>(c) : "";
    xmlFree(c);
    return s;
}
std::string texto(xmlNodePtr pai, const char* nome) { return texto(acha(pai, nome)); }
std::string atributo(xmlNodePtr n, const char* nome) {
    xmlChar* c = xmlGetProp(n, X(nome));
    std::string s = c ? reinterpret_cast<char*>(c) : "";
    xmlFree(c);
    return s;
}
bool digitos(const std::string& s, size_t n) {
    if (s.size() != n) return false;
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    return true;
}
void remove(xmlNodePtr n) {
    if (!n) return;
    xmlUnlinkNode(n);
    xmlFreeNode(n);
}
xmlNodePtr novo(xmlNodePtr pai, const char* nome, const std::string& t) {
    return xmlNewTextChild(pai, nullptr, X(nome), X(t.c_str()));
}

// Money in cents. Layout values: "12.50", "12.5", "12"; -1 when malformed.
long long centavos(const std::string& t, int casasMax = 2) {
    if (t.empty()) return -1;
    long long inteiro = 0, frac = 0;
    int casas = 0;
    bool ponto = false;
    for (char c : t) {
        if (c == '.' && !ponto) {
            ponto = true;
            continue;
        }
        if (c < '0' || c > '9') return -1;
        if (!ponto)
            inteiro = inteiro * 10 + (c - '0');
        else {
            if (++casas > casasMax) return -1;
            frac = frac * 10 + (c - '0');
        }
        if (inteiro > 1000000000LL) return -1;
    }
    while (casas < casasMax) {
        frac *= 10;
        ++casas;
    }
    long long escala = 1;
    for (int i = 0; i < casasMax; ++i) escala *= 10;
    return inteiro * escala + frac;
}
std::string valor(long long c) {
    char b[64];
    std::snprintf(b, sizeof b, "%s%lld.%02lld", c < 0 ? "-" : "", (c < 0 ? -c : c) / 100,
                  (c < 0 ? -c : c) % 100);
    return b;
}
// a * b / div rounded half up (or truncated), for non-negative values.
long long multiplica(long long a, long long b, long long div, bool arredonda) {
    __int128 p = __int128(a) * b;
    if (arredonda) p += div / 2;
    return (long long)(p / div);
}

int dvChave(const std::string& k43) {
    int soma = 0, peso = 2;
    for (int i = int(k43.size()) - 1; i >= 0; --i) {
        soma += (k43[size_t(i)] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// What the unit signs into assinaturaQRCODE: the extract's QR code fields before the
// signature, "|"-separated -- key (44 digits), dEmi+hEmi, vCFe, buyer's CPF/CNPJ or empty.
std::string TextoQRCode(const std::string& chave, const std::string& agora, const std::string& vCFe,
                        const std::string& documento) {
    return chave + "|" + agora.substr(0, 14) + "|" + vCFe + "|" + documento;
}

struct Falha {
    int codigo;
    std::string cccc, mensagem;
};

ResultadoVenda recusa(int codigo, const std::string& cccc, const std::string& msg) {
    ResultadoVenda r;
    r.codigo = codigo;
    r.cccc = cccc;
    r.mensagem = msg;
    return r;
}

std::string aleatorio6() {
    static thread_local std::mt19937 g{std::random_device{}()};
    char b[16];
    std::snprintf(b, sizeof b, "%06d", int(std::uniform_int_distribution<int>(0, 999999)(g)));
    return b;
}

// ide and the AC's signature: shared by sale and cancellation. Empty when right.
std::string confereIde(const Estado& e, xmlNodePtr ide, std::string& cccc) {
    const std::string cnpj = texto(ide, "CNPJ"), sign = texto(ide, "signAC"),
                      caixa = texto(ide, "numeroCaixa");
    if (!ide) return cccc = "1200", "Rejeição: grupo ide ausente";
    if (!digitos(cnpj, 14) || !CnpjValido(cnpj))
        return cccc = "1221", "Rejeição: CNPJ da Software House inválido";
    if (sign.empty()) return cccc = "1222", "Rejeição: assinatura do Aplicativo Comercial ausente";
    if (!e.assinaturaAC.empty()) {
        if (cnpj != e.cnpjSwHouse)
            return cccc = "1221", "Rejeição: CNPJ da Software House difere do vinculado ao SAT";
        if (sign != e.assinaturaAC)
            return cccc = "1222",
                   "Rejeição: assinatura do Aplicativo Comercial não confere com os CNPJs vinculados";
    }
    if (!digitos(caixa, 3)) return cccc = "1230", "Rejeição: numeroCaixa inválido";
    return {};
}

// The cancellation's ide has no tpAmb (layout of CFeCanc).
void completaIde(Estado& e, xmlNodePtr inf, xmlNodePtr ideEntrada, const std::string& cNF,
                 const std::string& nCFe, const std::string& agora, const std::string& dv,
                 const std::string& assinaturaQR, bool cancelamento) {
    xmlNodePtr ide = xmlNewNode(nullptr, X("ide"));
    novo(ide, "cUF", e.cUF);
    novo(ide, "cNF", cNF);
    novo(ide, "mod", "59");
    novo(ide, "nserieSAT", e.serie);
    novo(ide, "nCFe", nCFe);
    novo(ide, "dEmi", agora.substr(0, 8));
    novo(ide, "hEmi", agora.substr(8, 6));
    novo(ide, "cDV", dv);
    if (!cancelamento) novo(ide, "tpAmb", std::to_string(e.tpAmb));
    novo(ide, "CNPJ", texto(ideEntrada, "CNPJ"));
    novo(ide, "signAC", texto(ideEntrada, "signAC"));
    novo(ide, "assinaturaQRCODE", assinaturaQR);
    novo(ide, "numeroCaixa", texto(ideEntrada, "numeroCaixa"));
    if (inf->children)
        xmlAddPrevSibling(inf->children, ide);
    else
        xmlAddChild(inf, ide);
    remove(ideEntrada);
}

void completaEmit(Estado& e, xmlNodePtr inf, xmlNodePtr emitEntrada, bool cancelamento) {
    xmlNodePtr emit = xmlNewNode(nullptr, X("emit"));
    novo(emit, "CNPJ", e.cnpjEmitente);
    novo(emit, "xNome", e.nomeEmitente);
    novo(emit, "xFant", e.fantasiaEmitente);
    xmlNodePtr end = xmlNewChild(emit, nullptr, X("enderEmit"), nullptr);
    novo(end, "xLgr", e.lgr);
    novo(end, "nro", e.nro);
    novo(end, "xBairro", e.bairro);
    novo(end, "xMun", e.mun);
    novo(end, "CEP", e.cep);
    novo(emit, "IE", e.ieEmitente);
    if (!cancelamento) {
        if (!texto(emitEntrada, "IM").empty()) novo(emit, "IM", texto(emitEntrada, "IM"));
        novo(emit, "cRegTrib", "1");
        if (!texto(emitEntrada, "cRegTribISSQN").empty())
            novo(emit, "cRegTribISSQN", texto(emitEntrada, "cRegTribISSQN"));
        novo(emit, "indRatISSQN", texto(emitEntrada, "indRatISSQN"));
    }
    if (emitEntrada) {
        xmlAddNextSibling(emitEntrada, emit);
        remove(emitEntrada);
    }
}

std::string serializa(xmlDocPtr d) {
    xmlChar* buf = nullptr;
    int n = 0;
    xmlDocDumpMemoryEnc(d, &buf, &n, "UTF-8");
    std::string s(reinterpret_cast<char*>(buf), size_t(n));
    xmlFree(buf);
    return s;
}

}  // namespace

bool CnpjValido(const std::string& c) {
    if (!digitos(c, 14)) return false;
    const int p1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const int p2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int s = 0;
    for (int i = 0; i < 12; ++i) s += (c[size_t(i)] - '0') * p1[i];
    int d1 = s % 11 < 2 ? 0 : 11 - s % 11;
    s = 0;
    for (int i = 0; i < 12; ++i) s += (c[size_t(i)] - '0') * p2[i];
    s += d1 * p2[12];
    int d2 = s % 11 < 2 ? 0 : 11 - s % 11;
    return d1 == c[12] - '0' && d2 == c[13] - '0';
}

bool CpfValido(const std::string& c) {
    if (!digitos(c, 11)) return false;
    if (c.find_first_not_of(c[0]) == std::string::npos) return false;
    int s = 0;
    for (int i = 0; i < 9; ++i) s += (c[size_t(i)] - '0') * (10 - i);
    int d1 = (s * 10) % 11 % 10;
    s = 0;
    for (int i = 0; i < 10; ++i) s += (c[size_t(i)] - '0') * (11 - i);
    int d2 = (s * 10) % 11 % 10;
    return d1 == c[9] - '0' && d2 == c[10] - '0';
}

ResultadoVenda ProcessaVenda(Estado& e, const std::string& dados) {
    Doc d(xmlReadMemory(dados.data(), int(dados.size()), "venda.xml", nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOBLANKS),
          xmlFreeDoc);
    if (!d) return recusa(6010, "1010", "Rejeição: dados da venda não são um XML bem formado");
    xmlNodePtr raiz = xmlDocGetRootElement(d.get());
    if (!raiz || xmlStrcmp(raiz->name, X("CFe")) != 0)
        return recusa(6010, "1010", "Rejeição: elemento CFe ausente");
    xmlNodePtr inf = acha(raiz, "infCFe");
    if (!inf) return recusa(6010, "1010", "Rejeição: grupo infCFe ausente");
    const std::string versao = atributo(inf, "versaoDadosEnt");
    if (versao != "0.07" && versao != "0.08")
        return recusa(6010, "1011", "Rejeição: versão do leiaute dos dados não suportada (" + versao + ")");

    std::string cccc;
    xmlNodePtr ide = acha(inf, "ide");
    if (std::string m = confereIde(e, ide, cccc); !m.empty()) return recusa(6010, cccc, m);

    xmlNodePtr emit = acha(inf, "emit");
    if (!emit) return recusa(6010, "1223", "Rejeição: grupo emit ausente");
    if (texto(emit, "CNPJ") != e.cnpjEmitente)
        return recusa(6010, "1223", "Rejeição: CNPJ do emitente difere do CNPJ de ativação do SAT");
    if (texto(emit, "IE") != e.ieEmitente)
        return recusa(6010, "1224", "Rejeição: IE do emitente difere da cadastrada");
    const std::string rat = texto(emit, "indRatISSQN");
    if (rat != "S" && rat != "N") return recusa(6010, "1225", "Rejeição: indRatISSQN inválido");

    xmlNodePtr dest = acha(inf, "dest");
    if (!dest) return recusa(6010, "1240", "Rejeição: grupo dest ausente");
    std::string documento = texto(dest, "CNPJ");
    if (!documento.empty() && !CnpjValido(documento))
        return recusa(6010, "1240", "Rejeição: CNPJ do destinatário inválido");
    if (documento.empty()) {
        documento = texto(dest, "CPF");
        if (!documento.empty() && !CpfValido(documento))
            return recusa(6010, "1241", "Rejeição: CPF do destinatário inválido");
    }
    if (texto(dest, "xNome").size() > 60)
        return recusa(6010, "1242", "Rejeição: nome do destinatário longo demais");

    // Items.
    struct Item {
        xmlNodePtr det, prod, vUnComNo;
        long long vProd, vDesc, vOutro, vItem, vRat = 0;
        xmlNodePtr icmsGrupo;
        double pICMS;
        bool temIcmsValor;
    };
    std::vector<Item> itens;
    long long tProd = 0, tDesc = 0, tOutro = 0, tLei = 0;
    int esperado = 1;
    for (xmlNodePtr det = inf->children; det; det = det->next) {
        if (det->type != XML_ELEMENT_NODE || xmlStrcmp(det->name, X("det")) != 0) continue;
        const std::string n = std::to_string(esperado);
        if (atributo(det, "nItem") != n)
            return recusa(6010, "1300", "Rejeição: nItem fora de sequência no item " + n);
        ++esperado;
        xmlNodePtr prod = acha(det, "prod");
        xmlNodePtr imp = acha(det, "imposto");
        if (!prod || !imp)
            return recusa(6010, "1301", "Rejeição: grupo prod ou imposto ausente no item " + n);
        for (const char* campo : {"cProd", "xProd", "CFOP", "uCom", "qCom", "vUnCom", "indRegra"})
            if (texto(prod, campo).empty())
                return recusa(6010, "1302",
                              std::string("Rejeição: campo ") + campo + " ausente no item " + n);
        if (!digitos(texto(prod, "CFOP"), 4))
            return recusa(6010, "1302", "Rejeição: CFOP inválido no item " + n);
        if (xmlNodePtr ean = acha(prod, "cEAN")) {
            std::string v = texto(ean);
            if (!(digitos(v, 8) || digitos(v, 12) || digitos(v, 13) || digitos(v, 14)))
                return recusa(6010, "1306", "Rejeição: GTIN (cEAN) inválido no item " + n);
        }
        if (xmlNodePtr ncm = acha(prod, "NCM")) {
            std::string v = texto(ncm);
            if (!(digitos(v, 8) || digitos(v, 2)))
                return recusa(6010, "1305", "Rejeição: NCM inválido no item " + n);
        }
        int notas = 0;
        for (xmlNodePtr o = prod->children; o; o = o->next) {
            if (o->type != XML_ELEMENT_NODE || xmlStrcmp(o->name, X("obsFiscoDet")) != 0) continue;
            const std::string campo = atributo(o, "xCampoDet"), t = texto(o, "xTextoDet");
            if (++notas > 10 || campo.empty() || campo.size() > 20 || t.empty() || t.size() > 60)
                return recusa(6010, "1309",
                              "Rejeição: observação do fisco (obsFiscoDet) inválida no item " + n);
        }
        const std::string regra = texto(prod, "indRegra");
        if (regra != "A" && regra != "T")
            return recusa(6010, "1302", "Rejeição: indRegra inválido no item " + n);
        const long long q = centavos(texto(prod, "qCom"), 4);
        const long long un = centavos(texto(prod, "vUnCom"), 3);
        if (q <= 0 || un < 0)
            return recusa(6010, "1303", "Rejeição: quantidade ou valor unitário inválido no item " + n);
        Item it{};
        it.det = det;
        it.prod = prod;
        it.vUnComNo = acha(prod, "vUnCom");
        // qCom has 4 places and vUnCom 3: the product in cents is q*un / 10^5.
        it.vProd = multiplica(q, un, 100000, regra == "A");
        it.vDesc = acha(prod, "vDesc") ? centavos(texto(prod, "vDesc")) : 0;
        it.vOutro = acha(prod, "vOutro") ? centavos(texto(prod, "vOutro")) : 0;
        if (it.vDesc < 0 || it.vOutro < 0 || it.vDesc > it.vProd)
            return recusa(6010, "1303", "Rejeição: desconto ou acréscimo inválido no item " + n);
        it.vItem = it.vProd - it.vDesc + it.vOutro;
        if (xmlNodePtr lei = acha(imp, "vItem12741")) {
            long long v = centavos(texto(lei));
            if (v < 0) return recusa(6010, "1308", "Rejeição: vItem12741 inválido no item " + n);
            tLei += v;
        }
        // ICMS: exactly one group of the table, with a code it allows.
        xmlNodePtr icms = acha(imp, "ICMS");
        xmlNodePtr g = nullptr;
        if (icms)
            for (xmlNodePtr c = icms->children; c; c = c->next)
                if (c->type == XML_ELEMENT_NODE) g = c;
        if (!g) return recusa(6010, "1304", "Rejeição: grupo de ICMS ausente no item " + n);
        const std::string gn = reinterpret_cast<const char*>(g->name);
        const std::string cst = texto(g, "CST"), csosn = texto(g, "CSOSN");
        bool ok = false;
        if (gn == "ICMS00")
            ok = cst == "00" || cst == "20" || cst == "90";
        else if (gn == "ICMS40")
            ok = cst == "40" || cst == "41" || cst == "50" || cst == "60";
        else if (gn == "ICMSSN102")
            ok = csosn == "102" || csosn == "300" || csosn == "400" || csosn == "500";
        else if (gn == "ICMSSN900")
            ok = csosn == "900";
        if (!ok)
            return recusa(
                6010, "1304",
                "Rejeição: CST/CSOSN " + cst + csosn + " inválido no grupo " + gn + " do item " + n);
        const std::string orig = texto(g, "Orig");
        if (orig.size() != 1 || orig[0] < '0' || orig[0] > '8')
            return recusa(6010, "1304", "Rejeição: origem da mercadoria inválida no item " + n);
        it.icmsGrupo = g;
        it.temIcmsValor = gn == "ICMS00" || gn == "ICMSSN900";
        it.pICMS = it.temIcmsValor ? std::atof(texto(g, "pICMS").c_str()) : 0;
        if (!acha(imp, "PIS") || !acha(imp, "COFINS"))
            return recusa(6010, "1307", "Rejeição: grupo de PIS ou COFINS ausente no item " + n);
        tProd += it.vProd;
        tDesc += it.vDesc;
        tOutro += it.vOutro;
        itens.push_back(it);
    }
    if (itens.empty()) return recusa(6010, "1300", "Rejeição: CF-e sem itens");
    if (itens.size() > 500) return recusa(6010, "1300", "Rejeição: CF-e com mais de 500 itens");

    // Totals.
    xmlNodePtr total = acha(inf, "total");
    if (!total) return recusa(6010, "1403", "Rejeição: grupo total ausente");
    xmlNodePtr da = acha(total, "DescAcrEntr");
    const long long descSub = da && acha(da, "vDescSubtot") ? centavos(texto(da, "vDescSubtot")) : 0;
    const long long acrSub = da && acha(da, "vAcresSubtot") ? centavos(texto(da, "vAcresSubtot")) : 0;
    if (descSub < 0 || acrSub < 0)
        return recusa(6010, "1403", "Rejeição: desconto ou acréscimo sobre o subtotal inválido");
    const long long somaItens = tProd - tDesc + tOutro;
    if (descSub >= somaItens)
        return recusa(6010, "1403", "Rejeição: desconto sobre o subtotal maior ou igual ao total");
    const long long vCFe = somaItens - descSub + acrSub;
    long long leiTotal = tLei;
    if (xmlNodePtr lei = acha(total, "vCFeLei12741")) {
        leiTotal = centavos(texto(lei));
        if (leiTotal < 0) return recusa(6010, "1308", "Rejeição: vCFeLei12741 inválido");
    }
    // Apportion the subtotal discount (or surcharge) over the items; the last takes the rest.
    const long long rateio = descSub > 0 ? descSub : acrSub;
    if (rateio > 0) {
        long long feito = 0;
        for (size_t i = 0; i < itens.size(); ++i) {
            itens[i].vRat =
                i + 1 == itens.size() ? rateio - feito : multiplica(rateio, itens[i].vItem, somaItens, true);
            feito += itens[i].vRat;
        }
    }

    // Payments.
    xmlNodePtr pgto = acha(inf, "pgto");
    if (!pgto) return recusa(6010, "1400", "Rejeição: grupo pgto ausente");
    static const std::set<std::string> kMeios{"01", "02", "03", "04", "05", "10", "11", "12", "13", "99"};
    long long pago = 0;
    int meios = 0;
    for (xmlNodePtr mp = pgto->children; mp; mp = mp->next) {
        if (mp->type != XML_ELEMENT_NODE || xmlStrcmp(mp->name, X("MP")) != 0) continue;
        ++meios;
        const std::string c = texto(mp, "cMP");
        if (!kMeios.count(c)) return recusa(6010, "1401", "Rejeição: meio de pagamento (cMP) inválido: " + c);
        if ((c == "03" || c == "04") && !digitos(texto(mp, "cAdmC"), 3))
            return recusa(6010, "1402", "Rejeição: credenciadora do cartão (cAdmC) ausente ou inválida");
        long long v = centavos(texto(mp, "vMP"));
        if (v <= 0) return recusa(6010, "1401", "Rejeição: valor do meio de pagamento inválido");
        pago += v;
    }
    if (meios == 0) return recusa(6010, "1400", "Rejeição: CF-e sem meio de pagamento");
    if (meios > 10) return recusa(6010, "1400", "Rejeição: mais de 10 meios de pagamento");
    if (pago < vCFe)
        return recusa(
            6010, "1404",
            "Rejeição: total pago (" + valor(pago) + ") menor que o total do CF-e (" + valor(vCFe) + ")");

    // ---- complete ----
    const std::string agora = Agora(e);
    const int numero = e.ultimoCFe >= 999999 ? 1 : e.ultimoCFe + 1;
    char nCFe[16];
    std::snprintf(nCFe, sizeof nCFe, "%06d", numero);
    const std::string cNF = aleatorio6();
    const std::string k43 = e.cUF + agora.substr(2, 4) + e.cnpjEmitente + "59" + e.serie + nCFe + cNF;
    const std::string dv = std::to_string(dvChave(k43));
    const std::string chave = k43 + dv;
    const std::string vCFeTxt = valor(vCFe);
    const std::string assinaturaQR = AssinaBase64(TextoQRCode(chave, agora, vCFeTxt, documento));
    if (assinaturaQR.empty())
        return recusa(6099, "0000", "Erro desconhecido: chave de assinatura do SAT indisponível");

    xmlSetProp(inf, X("Id"), X(("CFe" + chave).c_str()));
    xmlSetProp(inf, X("versao"), X(versao.c_str()));
    xmlSetProp(inf, X("versaoSB"), X("010000"));
    completaIde(e, inf, ide, cNF, nCFe, agora, dv, assinaturaQR, false);
    completaEmit(e, inf, emit, false);

    long long tICMS = 0, tPIS = 0, tCOFINS = 0;
    for (Item& it : itens) {
        // PIS and COFINS by rate (base x fraction) or by quantity (quantity x amount).
        for (const char* tributo : {"PIS", "COFINS"}) {
            const std::string t = tributo;
            xmlNodePtr g = acha(acha(it.det, "imposto"), tributo);
            g = g ? g->children : nullptr;
            while (g && g->type != XML_ELEMENT_NODE) g = g->next;
            if (!g) continue;
            const std::string aliq = texto(g, ("p" + t).c_str());
            long long v = -1;
            if (acha(g, "vBC") && !aliq.empty())
                v = multiplica(centavos(texto(g, "vBC")), centavos(aliq, 4), 10000, true);
            else if (acha(g, "qBCProd"))
                v = multiplica(centavos(texto(g, "qBCProd"), 4), centavos(texto(g, "vAliqProd"), 4), 1000000,
                               true);
            if (v < 0) continue;
            novo(g, ("v" + t).c_str(), valor(v));
            (t == "PIS" ? tPIS : tCOFINS) += v;
        }
        xmlNodePtr vp = xmlNewNode(nullptr, X("vProd"));
        xmlNodeSetContent(vp, X(valor(it.vProd).c_str()));
        xmlAddNextSibling(it.vUnComNo, vp);
        // vItem and the apportioned share come before the item's fiscal notes (obsFiscoDet).
        xmlNodePtr obs = acha(it.prod, "obsFiscoDet");
        auto poe = [&](const char* nome, const std::string& t) {
            if (!obs) return novo(it.prod, nome, t);
            xmlNodePtr n = xmlNewNode(nullptr, X(nome));
            xmlNodeSetContent(n, X(t.c_str()));
            return xmlAddPrevSibling(obs, n);
        };
        poe("vItem", valor(it.vItem));
        if (it.vRat > 0) poe(descSub > 0 ? "vRatDesc" : "vRatAcr", valor(it.vRat));
        if (it.temIcmsValor) {
            const long long base = descSub > 0 ? it.vItem - it.vRat : it.vItem + it.vRat;
            const long long v = (long long)(double(base) * it.pICMS / 100.0 + 0.5);
            tICMS += v;
            novo(it.icmsGrupo, "vICMS", valor(v));
        }
    }
    // The totals group as the unit writes it.
    xmlNodePtr novoTotal = xmlNewNode(nullptr, X("total"));
    xmlNodePtr icmsTot = xmlNewChild(novoTotal, nullptr, X("ICMSTot"), nullptr);
    novo(icmsTot, "vICMS", valor(tICMS));
    novo(icmsTot, "vProd", valor(tProd));
    novo(icmsTot, "vDesc", valor(tDesc));
    novo(icmsTot, "vPIS", valor(tPIS));
    novo(icmsTot, "vCOFINS", valor(tCOFINS));
    novo(icmsTot, "vPISST", "0.00");
    novo(icmsTot, "vCOFINSST", "0.00");
    novo(icmsTot, "vOutro", valor(tOutro));
    novo(novoTotal, "vCFe", vCFeTxt);
    if (da) xmlAddChild(novoTotal, xmlCopyNode(da, 1));
    novo(novoTotal, "vCFeLei12741", valor(leiTotal));
    xmlAddNextSibling(total, novoTotal);
    remove(total);
    novo(pgto, "vTroco", valor(pago - vCFe));

    std::string erro;
    const std::string assinado = AssinaCFe(serializa(d.get()), erro);
    if (assinado.empty()) return recusa(6099, "0000", "Erro desconhecido: " + erro);

    e.ultimoCFe = numero;
    if (e.primeiroCFe == 0) e.primeiroCFe = numero;
    e.dhUltimoCFe = agora;
    e.chaveUltimaVenda = "CFe" + chave;
    e.dhUltimaVenda = agora;
    e.docUltimaVenda = documento;
    e.vCFeUltimaVenda = vCFeTxt;
    e.ultimaVendaCancelada = false;

    ResultadoVenda r;
    r.codigo = 6000;
    r.cfe = assinado;
    r.chave = "CFe" + chave;
    r.timeStamp = agora;
    r.valorTotal = vCFeTxt;
    r.documento = documento;
    r.assinaturaQR = assinaturaQR;
    return r;
}

ResultadoVenda ProcessaCancelamento(Estado& e, const std::string& chave, const std::string& dados) {
    if (e.chaveUltimaVenda.empty() || chave != e.chaveUltimaVenda)
        return recusa(7002, "0000", "Cupom inválido: a chave não é a do último CF-e de venda emitido");
    if (e.ultimaVendaCancelada) return recusa(7002, "0000", "Cupom inválido: o último CF-e já foi cancelado");
    const std::string agora = Agora(e);
    if (SegundosEntre(e.dhUltimaVenda, agora) > 30 * 60)
        return recusa(7007, "0000", "Tempo limite para cancelamento excedido (30 minutos)");
    Doc d(xmlReadMemory(dados.data(), int(dados.size()), "canc.xml", nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOBLANKS),
          xmlFreeDoc);
    if (!d) return recusa(7010, "0000", "Rejeição: dados do cancelamento não são um XML bem formado");
    xmlNodePtr raiz = xmlDocGetRootElement(d.get());
    xmlNodePtr inf = raiz && xmlStrcmp(raiz->name, X("CFeCanc")) == 0 ? acha(raiz, "infCFe") : nullptr;
    if (!inf) return recusa(7010, "0000", "Rejeição: grupo CFeCanc/infCFe ausente");
    if (atributo(inf, "chCanc") != chave)
        return recusa(7010, "0000", "Rejeição: chCanc difere da chave informada");
    std::string cccc;
    xmlNodePtr ide = acha(inf, "ide");
    if (std::string m = confereIde(e, ide, cccc); !m.empty()) return recusa(7010, cccc, m);
    xmlNodePtr dest = acha(inf, "dest");
    std::string doc = texto(dest, "CNPJ");
    if (doc.empty()) doc = texto(dest, "CPF");
    if (doc != e.docUltimaVenda)
        return recusa(7010, "0000", "Rejeição: destinatário difere do CF-e a cancelar");

    const int numero = e.ultimoCFe >= 999999 ? 1 : e.ultimoCFe + 1;
    char nCFe[16];
    std::snprintf(nCFe, sizeof nCFe, "%06d", numero);
    const std::string cNF = aleatorio6();
    const std::string k43 = e.cUF + agora.substr(2, 4) + e.cnpjEmitente + "59" + e.serie + nCFe + cNF;
    const std::string dv = std::to_string(dvChave(k43));
    const std::string nova = k43 + dv;
    const std::string assinaturaQR = AssinaBase64(TextoQRCode(nova, agora, e.vCFeUltimaVenda, doc));
    if (assinaturaQR.empty())
        return recusa(7099, "0000", "Erro desconhecido: chave de assinatura do SAT indisponível");

    xmlSetProp(inf, X("Id"), X(("CFe" + nova).c_str()));
    xmlSetProp(inf, X("versao"), X("0.08"));
    // The emission of the CF-e cancelled comes first.
    xmlNodePtr dEmi = xmlNewNode(nullptr, X("dEmi"));
    xmlNodeSetContent(dEmi, X(e.dhUltimaVenda.substr(0, 8).c_str()));
    xmlNodePtr hEmi = xmlNewNode(nullptr, X("hEmi"));
    xmlNodeSetContent(hEmi, X(e.dhUltimaVenda.substr(8, 6).c_str()));
    xmlAddPrevSibling(ide, dEmi);
    xmlAddPrevSibling(ide, hEmi);
    xmlNodePtr antes = ide->prev;
    xmlNodePtr novaIde = nullptr;
    {
        // completaIde puts ide first; move it back after hEmi.
        completaIde(e, inf, ide, cNF, nCFe, agora, dv, assinaturaQR, true);
        novaIde = acha(inf, "ide");
        xmlUnlinkNode(novaIde);
        xmlAddNextSibling(antes, novaIde);
    }
    completaEmit(e, inf, acha(inf, "emit"), true);
    xmlNodePtr total = acha(inf, "total");
    if (total) novo(total, "vCFe", e.vCFeUltimaVenda);

    std::string erro;
    const std::string assinado = AssinaCFe(serializa(d.get()), erro);
    if (assinado.empty()) return recusa(7099, "0000", "Erro desconhecido: " + erro);
    e.ultimoCFe = numero;
    e.dhUltimoCFe = agora;
    e.ultimaVendaCancelada = true;

    ResultadoVenda r;
    r.codigo = 7000;
    r.cfe = assinado;
    r.chave = "CFe" + nova;
    r.timeStamp = agora;
    r.valorTotal = e.vCFeUltimaVenda;
    r.documento = doc;
    r.assinaturaQR = assinaturaQR;
    return r;
}

}  // namespace sat_emulador
