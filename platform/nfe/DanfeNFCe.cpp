#include "platform/nfe/DanfeNFCe.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace nfe {

namespace {

xmlNodePtr filho(xmlNodePtr n, const char* nome) {
    for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST nome)) return c;
    return nullptr;
}

xmlNodePtr desce(xmlNodePtr n, std::initializer_list<const char*> caminho) {
    for (const char* p : caminho) n = filho(n, p);
    return n;
}

std::string txt(xmlNodePtr n) {
    if (!n) return {};
    xmlChar* c = xmlNodeGetContent(n);
    std::string r = c ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return r;
}

std::string txt(xmlNodePtr n, std::initializer_list<const char*> caminho) { return txt(desce(n, caminho)); }

// "1234.5" -> "1.234,50"
std::string valor(const std::string& v) {
    const double d = std::atof(v.c_str());
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", d < 0 ? -d : d);
    std::string s = b;
    auto ponto = s.find('.');
    std::string inteiro = s.substr(0, ponto), frac = s.substr(ponto + 1);
    std::string r;
    for (size_t i = 0; i < inteiro.size(); ++i) {
        if (i > 0 && (inteiro.size() - i) % 3 == 0) r += '.';
        r += inteiro[i];
    }
    return (d < 0 ? "-" : "") + r + "," + frac;
}

std::string qtd(const std::string& v) {
    double d = std::atof(v.c_str());
    char b[64];
    if (d == static_cast<long long>(d))
        std::snprintf(b, sizeof b, "%lld", static_cast<long long>(d));
    else
        std::snprintf(b, sizeof b, "%.3f", d);
    std::string s = b;
    for (auto& c : s)
        if (c == '.') c = ',';
    return s;
}

size_t largura(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string corta(const std::string& s, size_t max) {
    size_t n = 0, i = 0;
    while (i < s.size() && n < max) {
        unsigned char c = s[i];
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++n;
    }
    return s.substr(0, i);
}

// Left text and right text on one line of `cols`.
std::string lado(const std::string& esq, const std::string& dir, int cols) {
    const size_t w = size_t(cols);
    std::string e = corta(esq, w > largura(dir) + 1 ? w - largura(dir) - 1 : 0);
    return e + std::string(w - largura(e) - largura(dir), ' ') + dir;
}

std::string tPagTexto(const std::string& t) {
    if (t == "01") return "Dinheiro";
    if (t == "02") return "Cheque";
    if (t == "03") return "Cartão de Crédito";
    if (t == "04") return "Cartão de Débito";
    if (t == "05") return "Crédito Loja";
    if (t == "10") return "Vale Alimentação";
    if (t == "11") return "Vale Refeição";
    if (t == "12") return "Vale Presente";
    if (t == "15") return "Boleto Bancário";
    if (t == "17") return "PIX";
    return "Outros";
}

std::string dataBr(const std::string& dh) {
    // "2026-03-05T14:30:15-03:00" -> "05/03/2026 14:30:15"
    if (dh.size() < 19) return dh;
    return dh.substr(8, 2) + "/" + dh.substr(5, 2) + "/" + dh.substr(0, 4) + " " + dh.substr(11, 8);
}

std::string cnpjFmt(const std::string& c) {
    if (c.size() != 14) return c;
    return c.substr(0, 2) + "." + c.substr(2, 3) + "." + c.substr(5, 3) + "/" + c.substr(8, 4) + "-" +
           c.substr(12);
}

std::string cpfFmt(const std::string& c) {
    if (c.size() != 11) return c;
    return c.substr(0, 3) + "." + c.substr(3, 3) + "." + c.substr(6, 3) + "-" + c.substr(9);
}

}  // namespace

std::string ChaveEmGrupos(const std::string& chave) {
    std::string r;
    for (size_t i = 0; i < chave.size(); i += 4) {
        if (!r.empty()) r += ' ';
        r += chave.substr(i, 4);
    }
    return r;
}

bool EmContingencia(const std::string& xml) { return xml.find("<tpEmis>9</tpEmis>") != std::string::npos; }

std::string MontaNfeProc(const std::string& nfeAssinada, const std::string& protNFe) {
    return "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" + nfeAssinada + protNFe +
           "</nfeProc>";
}

namespace {

// The parts of the note the DANFE reads.
struct Partes {
    xmlNodePtr nfe = nullptr, prot = nullptr, inf = nullptr, ide = nullptr, emit = nullptr, tot = nullptr;
    bool homolog = false, conting = false;
};

using Linhas = std::vector<std::string>;

void avisoHomologacao(Linhas& l) {
    // Two lines: as one (53 characters) it would pass a 48-column paper.
    l.push_back("<ce><n>EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO</n>");
    l.push_back("<ce><n>SEM VALOR FISCAL</n>");
}

// I - emitter
void secaoEmitente(Linhas& l, const Partes& p) {
    l.push_back("<ce><n>" + txt(p.emit, {"xNome"}) + "</n>");
    l.push_back("<ce>CNPJ: " + cnpjFmt(txt(p.emit, {"CNPJ"})) + "  IE: " + txt(p.emit, {"IE"}));
    xmlNodePtr end = filho(p.emit, "enderEmit");
    l.push_back("<ce>" + txt(end, {"xLgr"}) + ", " + txt(end, {"nro"}) + " - " + txt(end, {"xBairro"}));
    l.push_back("<ce>" + txt(end, {"xMun"}) + " - " + txt(end, {"UF"}));
    l.push_back("<linha>");
    l.push_back("<ce><c>Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica</c>");
    l.push_back("<linha>");
    if (p.homolog) avisoHomologacao(l);
}

// II - items, one per line; answers how many.
int secaoItens(Linhas& l, const Partes& p, int c) {
    l.push_back("<c>" + lado("CÓDIGO DESCRIÇÃO", "QTDE UN  VL UNIT  VL TOTAL", c * 4 / 3) + "</c>");
    int nItens = 0;
    for (xmlNodePtr det = p.inf->children; det; det = det->next) {
        if (det->type != XML_ELEMENT_NODE || !xmlStrEqual(det->name, BAD_CAST "det")) continue;
        ++nItens;
        xmlNodePtr pr = filho(det, "prod");
        const std::string dir = qtd(txt(pr, {"qCom"})) + " " + txt(pr, {"uCom"}) + " x " +
                                valor(txt(pr, {"vUnCom"})) + " " + valor(txt(pr, {"vProd"}));
        l.push_back("<c>" + lado(txt(pr, {"cProd"}) + " " + txt(pr, {"xProd"}), dir, c * 4 / 3) + "</c>");
    }
    l.push_back("<linha>");
    return nItens;
}

// III - totals and payments
void secaoTotais(Linhas& l, const Partes& p, int c, int nItens) {
    xmlNodePtr tot = p.tot;
    l.push_back(lado("QTD. TOTAL DE ITENS", std::to_string(nItens), c));
    l.push_back(lado("VALOR TOTAL R$", valor(txt(tot, {"vProd"})), c));
    if (std::atof(txt(tot, {"vDesc"}).c_str()) > 0)
        l.push_back(lado("Descontos R$", valor(txt(tot, {"vDesc"})), c));
    if (std::atof(txt(tot, {"vOutro"}).c_str()) > 0)
        l.push_back(lado("Acréscimos R$", valor(txt(tot, {"vOutro"})), c));
    l.push_back("<n>" + lado("VALOR A PAGAR R$", valor(txt(tot, {"vNF"})), c) + "</n>");
    l.push_back(lado("FORMA DE PAGAMENTO", "VALOR PAGO R$", c));
    xmlNodePtr pag = filho(p.inf, "pag");
    for (xmlNodePtr d = pag ? pag->children : nullptr; d; d = d->next) {
        if (d->type != XML_ELEMENT_NODE || !xmlStrEqual(d->name, BAD_CAST "detPag")) continue;
        std::string nome = txt(d, {"tPag"}) == "99" && !txt(d, {"xPag"}).empty()
                               ? txt(d, {"xPag"})
                               : tPagTexto(txt(d, {"tPag"}));
        l.push_back(lado(nome, valor(txt(d, {"vPag"})), c));
    }
    if (std::atof(txt(pag, {"vTroco"}).c_str()) > 0)
        l.push_back(lado("Troco R$", valor(txt(pag, {"vTroco"})), c));
    l.push_back("<linha>");
}

// IV - key lookup
void secaoChave(Linhas& l, const Partes& p) {
    const std::string id = [&] {
        xmlChar* v = xmlGetProp(p.inf, BAD_CAST "Id");
        std::string s = v ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s.size() > 3 ? s.substr(3) : s;
    }();
    xmlNodePtr supl = filho(p.nfe, "infNFeSupl");
    l.push_back("<ce><n>Consulte pela Chave de Acesso em</n>");
    l.push_back("<ce><c>" + txt(supl, {"urlChave"}) + "</c>");
    l.push_back("<ce><c>" + ChaveEmGrupos(id) + "</c>");
    l.push_back("<linha>");
}

// V - consumer
void secaoConsumidor(Linhas& l, const Partes& p) {
    xmlNodePtr dest = filho(p.inf, "dest");
    if (!dest) {
        l.push_back("<ce>CONSUMIDOR NÃO IDENTIFICADO");
    } else {
        const std::string cpf = txt(dest, {"CPF"}), cnpj = txt(dest, {"CNPJ"});
        l.push_back("<ce>CONSUMIDOR " + (cpf.empty() ? "CNPJ: " + cnpjFmt(cnpj) : "CPF: " + cpfFmt(cpf)));
        if (!txt(dest, {"xNome"}).empty()) l.push_back("<ce><c>" + txt(dest, {"xNome"}) + "</c>");
    }
    l.push_back("<linha>");
}

// VI - identification and protocol, or the contingency warning
void secaoIdentificacao(Linhas& l, const Partes& p, const TOpcoesDanfe& o) {
    char num[64];
    std::snprintf(num, sizeof num, "NFC-e nº %09d Série %03d", std::atoi(txt(p.ide, {"nNF"}).c_str()),
                  std::atoi(txt(p.ide, {"serie"}).c_str()));
    l.push_back("<ce><n>" + std::string(num) + "</n>");
    l.push_back("<ce>" + dataBr(txt(p.ide, {"dhEmi"})));
    if (p.conting) l.push_back("<ce><n>EMITIDA EM CONTINGÊNCIA</n>");
    if (p.conting && !p.prot) {
        l.push_back("<ce>Pendente de autorização");
        if (!o.via.empty()) l.push_back("<ce><n>" + o.via + "</n>");
    } else if (p.prot) {
        // Authorised (a contingency note too, once the authority took it): its protocol.
        l.push_back("<ce>Protocolo de Autorização: " + txt(p.prot, {"nProt"}));
        l.push_back("<ce>Data de Autorização: " + dataBr(txt(p.prot, {"dhRecbto"})));
    }
    if (p.homolog) avisoHomologacao(l);
}

// VII - QR code; VIII - approximate taxes (Law 12,741/2012) and the additional information
void secaoQrETributos(Linhas& l, const Partes& p) {
    const std::string qr = txt(filho(p.nfe, "infNFeSupl"), {"qrCode"});
    if (!qr.empty()) l.push_back("<ce><qrcode>" + qr + "</qrcode>");
    const std::string trib = txt(p.tot, {"vTotTrib"});
    if (std::atof(trib.c_str()) > 0) {
        l.push_back("<c>Tributos Totais Incidentes (Lei Federal 12.741/2012): R$ " + valor(trib) + "</c>");
    }
    const std::string cpl = txt(p.inf, {"infAdic", "infCpl"});
    if (!cpl.empty()) l.push_back("<c>" + cpl + "</c>");
}

}  // namespace

std::vector<std::string> LinhasDanfe(const std::string& xml, const TOpcoesDanfe& o) {
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "nota.xml", "UTF-8", XML_PARSE_NONET);
    if (!doc) throw std::runtime_error("NFC-e ilegível");
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> guarda(doc, xmlFreeDoc);
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    Partes p;
    const bool proc = xmlStrEqual(raiz->name, BAD_CAST "nfeProc");
    p.nfe = proc ? filho(raiz, "NFe") : raiz;
    p.prot = proc ? desce(raiz, {"protNFe", "infProt"}) : nullptr;
    p.inf = filho(p.nfe, "infNFe");
    if (!p.inf) throw std::runtime_error("XML não é uma NFC-e");
    p.ide = filho(p.inf, "ide");
    p.emit = filho(p.inf, "emit");
    p.tot = desce(p.inf, {"total", "ICMSTot"});
    p.homolog = txt(p.ide, {"tpAmb"}) == "2";
    p.conting = txt(p.ide, {"tpEmis"}) == "9";

    Linhas l;
    secaoEmitente(l, p);
    const int nItens = secaoItens(l, p, o.colunas);
    secaoTotais(l, p, o.colunas, nItens);
    secaoChave(l, p);
    secaoConsumidor(l, p);
    secaoIdentificacao(l, p, o);
    secaoQrETributos(l, p);
    return l;
}

}  // namespace nfe
