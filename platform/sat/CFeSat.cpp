#include "platform/sat/CFeSat.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/sat/SatResposta.h"

namespace zorbal::sat {

namespace {

using DocPtr = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// The field name of the item's fiscal note that carries the CEST.
constexpr const char* kCampoCest = "Cod. CEST";

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

xmlNodePtr filho(xmlNodePtr pai, const char* nome, const std::string& texto) {
    // xmlNewTextChild escapes the text ("&", "<" in a product name).
    return xmlNewTextChild(pai, nullptr, X(nome), X(texto.c_str()));
}
xmlNodePtr grupo(xmlNodePtr pai, const char* nome) { return xmlNewChild(pai, nullptr, X(nome), nullptr); }

std::string quantidade(double q) {
    char b[64];
    std::snprintf(b, sizeof b, "%.4f", q);
    return b;
}

std::string precoUnitario(Currency v) {
    // Two places, or three when the price has a third (weighed goods priced per gram).
    const int64_t raw = v.Raw();
    char b[64];
    const int64_t a = raw < 0 ? -raw : raw;
    if (a % 100 == 0)
        std::snprintf(b, sizeof b, "%s%lld.%02lld", raw < 0 ? "-" : "", (long long)(a / 10000),
                      (long long)(a % 10000 / 100));
    else
        std::snprintf(b, sizeof b, "%s%lld.%03lld", raw < 0 ? "-" : "", (long long)(a / 10000),
                      (long long)(a % 10000 / 10));
    return b;
}

std::string fracao(double percentual) {
    char b[64];
    std::snprintf(b, sizeof b, "%.4f", percentual / 100.0);
    return b;
}

std::string percentual(double p) {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", p);
    return b;
}

std::string doc(DocPtr& d) {
    xmlChar* buf = nullptr;
    int n = 0;
    xmlDocDumpFormatMemoryEnc(d.get(), &buf, &n, "UTF-8", 0);
    std::string s(reinterpret_cast<char*>(buf), size_t(n));
    xmlFree(buf);
    // The unit takes the element itself.
    if (s.rfind("<?xml", 0) == 0) s.erase(0, s.find("?>") + 2);
    while (!s.empty() && (s.front() == '\n' || s.front() == '\r')) s.erase(0, 1);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

void destinatario(xmlNodePtr inf, const std::string& documento, const std::string& nome) {
    xmlNodePtr dest = grupo(inf, "dest");
    if (documento.size() == 14)
        filho(dest, "CNPJ", documento);
    else if (!documento.empty())
        filho(dest, "CPF", documento);
    if (!nome.empty()) filho(dest, "xNome", nome);
}

void icms(xmlNodePtr imp, const TIcmsSat& i) {
    if (i.grupo == TGrupoIcms::Nenhum) return;
    xmlNodePtr g = grupo(imp, "ICMS");
    switch (i.grupo) {
        case TGrupoIcms::ICMS00: {
            xmlNodePtr s = grupo(g, "ICMS00");
            filho(s, "Orig", i.orig);
            filho(s, "CST", i.cst);
            filho(s, "pICMS", percentual(i.pICMS));
            break;
        }
        case TGrupoIcms::ICMS40: {
            xmlNodePtr s = grupo(g, "ICMS40");
            filho(s, "Orig", i.orig);
            filho(s, "CST", i.cst);
            break;
        }
        case TGrupoIcms::ICMSSN102: {
            xmlNodePtr s = grupo(g, "ICMSSN102");
            filho(s, "Orig", i.orig);
            filho(s, "CSOSN", i.cst);
            break;
        }
        case TGrupoIcms::ICMSSN900: {
            xmlNodePtr s = grupo(g, "ICMSSN900");
            filho(s, "Orig", i.orig);
            filho(s, "CSOSN", i.cst);
            filho(s, "pICMS", percentual(i.pICMS));
            break;
        }
        case TGrupoIcms::Nenhum:
            break;
    }
}

void pis(xmlNodePtr imp, const char* nome, const char* sufixoAliq, const TPisSat& p, double qCom) {
    if (p.grupo == TGrupoPis::Nenhum) return;
    xmlNodePtr g = grupo(imp, nome);
    const std::string n(nome);
    switch (p.grupo) {
        case TGrupoPis::Aliq: {
            xmlNodePtr s = grupo(g, (n + "Aliq").c_str());
            filho(s, "CST", p.cst);
            filho(s, "vBC", ValorSat(p.vBC));
            filho(s, sufixoAliq, fracao(p.aliquota));
            break;
        }
        case TGrupoPis::Qtde: {
            xmlNodePtr s = grupo(g, (n + "Qtde").c_str());
            filho(s, "CST", p.cst);
            filho(s, "qBCProd", quantidade(qCom));
            filho(s, "vAliqProd", quantidade(p.aliquota));
            break;
        }
        case TGrupoPis::NT: {
            xmlNodePtr s = grupo(g, (n + "NT").c_str());
            filho(s, "CST", p.cst);
            break;
        }
        case TGrupoPis::SN: {
            xmlNodePtr s = grupo(g, (n + "SN").c_str());
            filho(s, "CST", p.cst);
            break;
        }
        case TGrupoPis::Outr: {
            xmlNodePtr s = grupo(g, (n + "Outr").c_str());
            filho(s, "CST", p.cst);
            filho(s, "vBC", ValorSat(p.vBC));
            filho(s, sufixoAliq, fracao(p.aliquota));
            break;
        }
        case TGrupoPis::Nenhum:
            break;
    }
}

// ---- reading ---------------------------------------------------------------------------------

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

// The first element below `pai` (any depth) with this name.
xmlNodePtr achaFundo(xmlNodePtr pai, const char* nome) {
    if (!pai) return nullptr;
    for (xmlNodePtr n = pai->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (xmlStrcmp(n->name, X(nome)) == 0) return n;
        if (xmlNodePtr r = achaFundo(n, nome)) return r;
    }
    return nullptr;
}

}  // namespace

std::string ValorSat(Currency v) {
    const int64_t c = v.Round2().Cents();
    const int64_t a = c < 0 ? -c : c;
    char b[64];
    std::snprintf(b, sizeof b, "%s%lld.%02lld", c < 0 ? "-" : "", (long long)(a / 100), (long long)(a % 100));
    return b;
}

Currency LeValorSat(const std::string& t) {
    if (t.empty()) return Currency();
    bool neg = t[0] == '-';
    size_t i = neg ? 1 : 0;
    int64_t inteiro = 0, frac = 0;
    int casas = 0;
    bool ponto = false, algum = false;
    for (; i < t.size(); ++i) {
        char ch = t[i];
        if (ch == '.' && !ponto) {
            ponto = true;
            continue;
        }
        if (ch < '0' || ch > '9') return Currency();
        algum = true;
        if (!ponto) {
            if (inteiro > 100000000000LL) return Currency();
            inteiro = inteiro * 10 + (ch - '0');
        } else if (casas < 4) {
            frac = frac * 10 + (ch - '0');
            ++casas;
        }
    }
    if (!algum) return Currency();
    while (casas < 4) {
        frac *= 10;
        ++casas;
    }
    const int64_t raw = inteiro * 10000 + frac;
    return Currency::FromRaw(neg ? -raw : raw);
}

std::string XmlVenda(const TCFeVenda& v) {
    DocPtr d(xmlNewDoc(X("1.0")), xmlFreeDoc);
    xmlNodePtr cfe = xmlNewNode(nullptr, X("CFe"));
    xmlDocSetRootElement(d.get(), cfe);
    xmlNodePtr inf = grupo(cfe, "infCFe");
    xmlNewProp(inf, X("versaoDadosEnt"), X(v.versaoDadosEnt.c_str()));

    xmlNodePtr ide = grupo(inf, "ide");
    filho(ide, "CNPJ", v.cnpjSwHouse);
    filho(ide, "signAC", v.signAC);
    char caixa[16];
    std::snprintf(caixa, sizeof caixa, "%03d", v.numeroCaixa);
    filho(ide, "numeroCaixa", caixa);

    xmlNodePtr emit = grupo(inf, "emit");
    filho(emit, "CNPJ", v.emitCNPJ);
    filho(emit, "IE", v.emitIE);
    if (!v.emitIM.empty()) {
        filho(emit, "IM", v.emitIM);
        if (!v.cRegTribISSQN.empty()) filho(emit, "cRegTribISSQN", v.cRegTribISSQN);
    }
    filho(emit, "indRatISSQN", v.indRatISSQN ? "S" : "N");

    destinatario(inf, v.destDoc, v.destNome);

    if (!(v.entLgr + v.entNro + v.entCpl + v.entBairro + v.entMun + v.entUF).empty()) {
        xmlNodePtr e = grupo(inf, "entrega");
        filho(e, "xLgr", v.entLgr);
        filho(e, "nro", v.entNro);
        if (!v.entCpl.empty()) filho(e, "xCpl", v.entCpl);
        filho(e, "xBairro", v.entBairro);
        filho(e, "xMun", v.entMun);
        filho(e, "UF", v.entUF);
    }

    for (const TCFeItem& it : v.itens) {
        xmlNodePtr det = grupo(inf, "det");
        xmlNewProp(det, X("nItem"), X(std::to_string(it.nItem).c_str()));
        xmlNodePtr prod = grupo(det, "prod");
        filho(prod, "cProd", it.cProd);
        if (!it.cEAN.empty()) filho(prod, "cEAN", it.cEAN);
        filho(prod, "xProd", it.xProd);
        if (!it.NCM.empty()) filho(prod, "NCM", it.NCM);
        filho(prod, "CFOP", it.CFOP);
        filho(prod, "uCom", it.uCom);
        filho(prod, "qCom", quantidade(it.qCom));
        filho(prod, "vUnCom", precoUnitario(it.vUnCom));
        filho(prod, "indRegra", it.arredonda ? "A" : "T");
        if (it.vDesc > Currency()) filho(prod, "vDesc", ValorSat(it.vDesc));
        if (it.vOutro > Currency()) filho(prod, "vOutro", ValorSat(it.vOutro));
        if (!it.CEST.empty()) {
            xmlNodePtr obs = grupo(prod, "obsFiscoDet");
            xmlNewProp(obs, X("xCampoDet"), X(kCampoCest));
            filho(obs, "xTextoDet", it.CEST);
        }
        xmlNodePtr imp = grupo(det, "imposto");
        filho(imp, "vItem12741", ValorSat(it.vItem12741));
        icms(imp, it.icms);
        pis(imp, "PIS", "pPIS", it.pis, it.qCom);
        pis(imp, "COFINS", "pCOFINS", it.cofins, it.qCom);
    }

    xmlNodePtr total = grupo(inf, "total");
    if (v.vDescSubtot > Currency() || v.vAcresSubtot > Currency()) {
        xmlNodePtr da = grupo(total, "DescAcrEntr");
        if (v.vDescSubtot > Currency())
            filho(da, "vDescSubtot", ValorSat(v.vDescSubtot));
        else
            filho(da, "vAcresSubtot", ValorSat(v.vAcresSubtot));
    }
    filho(total, "vCFeLei12741", ValorSat(v.vCFeLei12741));

    xmlNodePtr pgto = grupo(inf, "pgto");
    for (const TCFePagamento& p : v.pagamentos) {
        xmlNodePtr mp = grupo(pgto, "MP");
        filho(mp, "cMP", p.cMP);
        filho(mp, "vMP", ValorSat(p.vMP));
        if (!p.cAdmC.empty()) filho(mp, "cAdmC", p.cAdmC);
    }
    if (!v.infCpl.empty()) filho(grupo(inf, "infAdic"), "infCpl", v.infCpl);
    return doc(d);
}

std::string XmlCancelamento(const TCFeCancelamento& c) {
    DocPtr d(xmlNewDoc(X("1.0")), xmlFreeDoc);
    xmlNodePtr raiz = xmlNewNode(nullptr, X("CFeCanc"));
    xmlDocSetRootElement(d.get(), raiz);
    xmlNodePtr inf = grupo(raiz, "infCFe");
    xmlNewProp(inf, X("chCanc"), X(c.chCanc.c_str()));
    xmlNodePtr ide = grupo(inf, "ide");
    filho(ide, "CNPJ", c.cnpjSwHouse);
    filho(ide, "signAC", c.signAC);
    char caixa[16];
    std::snprintf(caixa, sizeof caixa, "%03d", c.numeroCaixa);
    filho(ide, "numeroCaixa", caixa);
    grupo(inf, "emit");
    destinatario(inf, c.destDoc, "");
    grupo(inf, "total");
    grupo(inf, "infAdic");
    return doc(d);
}

namespace {

// ide, emit and the emitter's address.
void leIdentificacao(xmlNodePtr inf, TCFeLido& c) {
    xmlNodePtr ide = acha(inf, "ide");
    c.cUF = texto(ide, "cUF");
    c.cNF = texto(ide, "cNF");
    c.nserieSAT = texto(ide, "nserieSAT");
    c.nCFe = texto(ide, "nCFe");
    c.dEmi = texto(ide, "dEmi");
    c.hEmi = texto(ide, "hEmi");
    c.tpAmb = texto(ide, "tpAmb");
    c.numeroCaixa = texto(ide, "numeroCaixa");
    c.signAC = texto(ide, "signAC");
    c.assinaturaQRCODE = texto(ide, "assinaturaQRCODE");

    xmlNodePtr emit = acha(inf, "emit");
    c.emitCNPJ = texto(emit, "CNPJ");
    c.emitIE = texto(emit, "IE");
    c.emitIM = texto(emit, "IM");
    c.emitNome = texto(emit, "xNome");
    c.emitFant = texto(emit, "xFant");
    xmlNodePtr end = acha(emit, "enderEmit");
    c.emitLgr = texto(end, "xLgr");
    c.emitNro = texto(end, "nro");
    c.emitCpl = texto(end, "xCpl");
    c.emitBairro = texto(end, "xBairro");
    c.emitMun = texto(end, "xMun");
    c.emitCEP = texto(end, "CEP");
}

void leDestinatario(xmlNodePtr inf, TCFeLido& c) {
    xmlNodePtr dest = acha(inf, "dest");
    c.destDoc = texto(dest, "CNPJ");
    if (c.destDoc.empty()) c.destDoc = texto(dest, "CPF");
    c.destNome = texto(dest, "xNome");
}

// One item per det, in document order.
void leItens(xmlNodePtr inf, TCFeLido& c) {
    for (xmlNodePtr n = inf->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || xmlStrcmp(n->name, X("det")) != 0) continue;
        TCFeLido::Item it;
        it.nItem = std::atoi(atributo(n, "nItem").c_str());
        xmlNodePtr prod = acha(n, "prod");
        it.cProd = texto(prod, "cProd");
        it.xProd = texto(prod, "xProd");
        it.uCom = texto(prod, "uCom");
        it.qCom = std::atof(texto(prod, "qCom").c_str());
        it.vUnCom = LeValorSat(texto(prod, "vUnCom"));
        it.vProd = LeValorSat(texto(prod, "vProd"));
        it.vDesc = LeValorSat(texto(prod, "vDesc"));
        it.vOutro = LeValorSat(texto(prod, "vOutro"));
        it.vItem = LeValorSat(texto(prod, "vItem"));
        it.vRatDesc = LeValorSat(texto(prod, "vRatDesc"));
        it.vItem12741 = LeValorSat(texto(acha(n, "imposto"), "vItem12741"));
        c.itens.push_back(std::move(it));
    }
}

void leTotais(xmlNodePtr inf, TCFeLido& c) {
    xmlNodePtr total = acha(inf, "total");
    xmlNodePtr tot = acha(total, "ICMSTot");
    c.vICMS = LeValorSat(texto(tot, "vICMS"));
    c.vProd = LeValorSat(texto(tot, "vProd"));
    c.vDesc = LeValorSat(texto(tot, "vDesc"));
    c.vPIS = LeValorSat(texto(tot, "vPIS"));
    c.vCOFINS = LeValorSat(texto(tot, "vCOFINS"));
    c.vOutro = LeValorSat(texto(tot, "vOutro"));
    c.vCFe = LeValorSat(texto(total, "vCFe"));
    xmlNodePtr da = acha(total, "DescAcrEntr");
    c.vDescSubtot = LeValorSat(texto(da, "vDescSubtot"));
    c.vAcresSubtot = LeValorSat(texto(da, "vAcresSubtot"));
    c.vCFeLei12741 = LeValorSat(texto(total, "vCFeLei12741"));
}

// The means of payment and the change.
void lePagamentos(xmlNodePtr inf, TCFeLido& c) {
    xmlNodePtr pgto = acha(inf, "pgto");
    if (pgto)
        for (xmlNodePtr n = pgto->children; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE || xmlStrcmp(n->name, X("MP")) != 0) continue;
            c.pagamentos.push_back({texto(n, "cMP"), LeValorSat(texto(n, "vMP"))});
        }
    c.vTroco = LeValorSat(texto(pgto, "vTroco"));
}

}  // namespace

std::optional<TCFeLido> LeCFe(const std::string& xml, std::string* erro) {
    auto falha = [&](const std::string& e) -> std::optional<TCFeLido> {
        if (erro) *erro = e;
        return std::nullopt;
    };
    if (xml.empty() || xml.size() > 16 * 1024 * 1024) return falha("CF-e vazio ou grande demais");
    DocPtr d(
        xmlReadMemory(xml.data(), int(xml.size()), "cfe.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS),
        xmlFreeDoc);
    if (!d) return falha("CF-e não é XML");
    xmlNodePtr raiz = xmlDocGetRootElement(d.get());
    if (!raiz) return falha("CF-e sem elemento");
    TCFeLido c;
    if (xmlStrcmp(raiz->name, X("CFeCanc")) == 0)
        c.cancelamento = true;
    else if (xmlStrcmp(raiz->name, X("CFe")) != 0)
        return falha("elemento raiz não é CFe");
    xmlNodePtr inf = acha(raiz, "infCFe");
    if (!inf) return falha("CF-e sem infCFe");
    c.id = atributo(inf, "Id");
    c.versao = atributo(inf, "versao");
    c.chCanc = atributo(inf, "chCanc");
    if (c.id.size() != 47 || c.id.rfind("CFe", 0) != 0) return falha("CF-e sem chave");
    c.chave = c.id.substr(3);
    xmlNodePtr assinatura = acha(raiz, "Signature");
    c.assinado = assinatura != nullptr;
    c.certificado = texto(acha(acha(acha(assinatura, "KeyInfo"), "X509Data"), "X509Certificate"));

    leIdentificacao(inf, c);
    leDestinatario(inf, c);
    leItens(inf, c);
    leTotais(inf, c);
    lePagamentos(inf, c);
    c.infCpl = texto(acha(inf, "infAdic"), "infCpl");
    (void)achaFundo;
    return c;
}

std::string TextoAssinadoQRCode(const TCFeLido& c) {
    return c.chave + "|" + c.dEmi + c.hEmi + "|" + ValorSat(c.vCFe) + "|" + c.destDoc;
}

std::string QrCodeExtrato(const TCFeLido& c) { return TextoAssinadoQRCode(c) + "|" + c.assinaturaQRCODE; }

bool AssinaturaQRCodeConfere(const std::string& qrCode, const std::string& certificadoBase64) {
    const auto barra = qrCode.rfind('|');
    if (barra == std::string::npos) return false;
    const std::string assinado = qrCode.substr(0, barra);
    const auto assinatura = DecodificaBase64(qrCode.substr(barra + 1));
    std::string limpo;
    for (char ch : certificadoBase64)
        if (!std::isspace(static_cast<unsigned char>(ch))) limpo += ch;
    const auto der = DecodificaBase64(limpo);
    if (!assinatura || !der || assinatura->empty()) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der->data());
    std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, long(der->size())), X509_free);
    if (!cert) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave(X509_get_pubkey(cert.get()), EVP_PKEY_free);
    if (!chave) return false;
    const auto* sig = reinterpret_cast<const unsigned char*>(assinatura->data());
    const auto* msg = reinterpret_cast<const unsigned char*>(assinado.data());
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        if (ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, chave.get()) == 1 &&
            EVP_DigestVerify(ctx.get(), sig, assinatura->size(), msg, assinado.size()) == 1)
            return true;
    }
    // The bare digest under PKCS#1 v1.5 padding (no DigestInfo), as one maker's units sign.
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(msg, assinado.size(), md, &n, EVP_sha256(), nullptr) != 1) return false;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> pctx(EVP_PKEY_CTX_new(chave.get(), nullptr),
                                                                     EVP_PKEY_CTX_free);
    return pctx && EVP_PKEY_verify_init(pctx.get()) == 1 &&
           EVP_PKEY_CTX_set_rsa_padding(pctx.get(), RSA_PKCS1_PADDING) == 1 &&
           EVP_PKEY_verify(pctx.get(), sig, assinatura->size(), md, n) == 1;
}

std::string NomeMeioPagamento(const std::string& cMP) {
    if (cMP == "01") return "Dinheiro";
    if (cMP == "02") return "Cheque";
    if (cMP == "03") return "Cartão de Crédito";
    if (cMP == "04") return "Cartão de Débito";
    if (cMP == "05") return "Crédito Loja";
    if (cMP == "10") return "Vale Alimentação";
    if (cMP == "11") return "Vale Refeição";
    if (cMP == "12") return "Vale Presente";
    if (cMP == "13") return "Vale Combustível";
    return "Outros";
}

}  // namespace zorbal::sat
