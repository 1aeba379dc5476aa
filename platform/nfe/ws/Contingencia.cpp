#include "platform/nfe/ws/Contingencia.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>

namespace nfe::ws {

namespace {

constexpr const char* kNsDs = "http://www.w3.org/2000/09/xmldsig#";

// Check digit of the first 43 digits of an access key: weights 2..9 from the rightmost,
// repeating; r = sum mod 11; 0 when r < 2, else 11 - r.
int DigitoVerificador(const std::string& chave43) {
    int soma = 0, peso = 2;
    for (auto it = chave43.rbegin(); it != chave43.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

bool Nome(xmlNodePtr n, const char* local) {
    return n && n->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(n->name), local) == 0;
}

xmlNodePtr Filho(xmlNodePtr pai, const char* local) {
    for (xmlNodePtr c = pai ? pai->children : nullptr; c; c = c->next)
        if (Nome(c, local)) return c;
    return nullptr;
}

xmlNodePtr Procura(xmlNodePtr raiz, const char* local) {
    for (xmlNodePtr c = raiz ? raiz->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (Nome(c, local)) return c;
        if (xmlNodePtr a = Procura(c, local)) return a;
    }
    return nullptr;
}

void DefineTexto(xmlNodePtr n, const std::string& texto) {
    if (!n) return;
    xmlChar* esc = xmlEncodeSpecialChars(n->doc, BAD_CAST texto.c_str());
    xmlNodeSetContent(n, esc);
    xmlFree(esc);
}

}  // namespace

TNotaContingencia NotaEmContingencia(const std::string& nota, const std::string& dhCont,
                                     const std::string& xJust) {
    TNotaContingencia r;
    xmlDocPtr doc = xmlReadMemory(nota.data(), int(nota.size()), "nfce.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        r.erro = "nota ilegível";
        return r;
    }
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    xmlNodePtr nfe = Nome(raiz, "NFe") ? raiz : Procura(raiz, "NFe");
    xmlNodePtr inf = Filho(nfe, "infNFe");
    xmlNodePtr ide = Filho(inf, "ide");
    xmlChar* idAttr = inf ? xmlGetProp(inf, BAD_CAST "Id") : nullptr;
    std::string id = idAttr ? reinterpret_cast<const char*>(idAttr) : "";
    xmlFree(idAttr);
    if (!ide || id.size() != 47 || id.compare(0, 3, "NFe") != 0) {
        xmlFreeDoc(doc);
        r.erro = "nota sem infNFe/ide ou sem chave de acesso";
        return r;
    }
    // Emission form 9, and the contingency's moment and reason right after verProc.
    DefineTexto(Filho(ide, "tpEmis"), "9");
    for (const char* velho : {"dhCont", "xJust"})
        if (xmlNodePtr n = Filho(ide, velho)) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        }
    xmlNodePtr verProc = Filho(ide, "verProc");
    if (!verProc) {
        xmlFreeDoc(doc);
        r.erro = "nota sem verProc";
        return r;
    }
    xmlNodePtr nJust = xmlNewDocNode(doc, ide->ns, BAD_CAST "xJust", nullptr);
    DefineTexto(nJust, xJust);
    xmlNodePtr nCont = xmlNewDocNode(doc, ide->ns, BAD_CAST "dhCont", nullptr);
    DefineTexto(nCont, dhCont);
    xmlAddNextSibling(verProc, nJust);
    xmlAddNextSibling(verProc, nCont);

    // The key: position 35 (index 34) is the emission form.
    std::string chave = id.substr(3);
    chave[34] = '9';
    chave[43] = char('0' + DigitoVerificador(chave.substr(0, 43)));
    DefineTexto(Filho(ide, "cDV"), std::string(1, chave[43]));
    xmlSetProp(inf, BAD_CAST "Id", BAD_CAST("NFe" + chave).c_str());

    // The old signature no longer matches: an empty template on the new Id.
    for (xmlNodePtr s = nfe->children; s; s = s->next) {
        if (!Nome(s, "Signature") || !s->ns ||
            std::strcmp(reinterpret_cast<const char*>(s->ns->href), kNsDs) != 0)
            continue;
        if (xmlNodePtr ref = Procura(s, "Reference"))
            xmlSetProp(ref, BAD_CAST "URI", BAD_CAST("#NFe" + chave).c_str());
        for (const char* campo : {"DigestValue", "SignatureValue", "X509Certificate"})
            if (xmlNodePtr n = Procura(s, campo)) xmlNodeSetContent(n, BAD_CAST "");
    }

    // Only the NFe element goes on (an nfeProc's protocol belonged to the old key), as a
    // document of its own with the namespaces it inherited declared on it.
    // (NFe declares its namespace itself in every form the layout allows.)
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, doc, nfe, 0, 0);
    r.xml.assign(reinterpret_cast<const char*>(xmlBufferContent(buf)), size_t(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    xmlFreeDoc(doc);
    r.chave = chave;
    return r;
}

}  // namespace nfe::ws
