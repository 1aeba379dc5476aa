#include "platform/nfe/Assinador.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/nfe/ProvedoresOpenSsl.h"

namespace nfe {

namespace {

std::once_flag gIniciado;
bool gCriptoOk = false;

std::string erroOpenSSL() {
    std::string r;
    unsigned long e;
    char buf[256];
    while ((e = ERR_get_error()) != 0) {
        ERR_error_string_n(e, buf, sizeof buf);
        if (!r.empty()) r += "; ";
        r += buf;
    }
    return r.empty() ? "erro desconhecido" : r;
}

std::string maiusculo(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

std::string semZerosEsq(std::string s) {
    s = maiusculo(s);
    size_t i = s.find_first_not_of('0');
    return i == std::string::npos ? "0" : s.substr(i);
}

TDateTime tempoAsn1(const ASN1_TIME* t) {
    struct tm tm {};
    if (!ASN1_TIME_to_tm(t, &tm)) return 0;
    return DeTimePoint(std::chrono::system_clock::from_time_t(timegm(&tm)));
}

struct P12 {
    EVP_PKEY* pkey = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509) * ca = nullptr;
    ~P12() {
        EVP_PKEY_free(pkey);
        X509_free(cert);
        sk_X509_pop_free(ca, X509_free);
    }
};

bool abreP12(const std::string& arquivo, const std::string& senha, P12& p, std::string& erro) {
    IniciaCripto();
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) {
        erro = "certificado não encontrado: " + arquivo;
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string bytes = ss.str();
    const unsigned char* q = reinterpret_cast<const unsigned char*>(bytes.data());
    PKCS12* p12 = d2i_PKCS12(nullptr, &q, long(bytes.size()));
    if (!p12) {
        erro = "arquivo não é PKCS#12: " + arquivo + " (" + erroOpenSSL() + ")";
        return false;
    }
    const int ok = PKCS12_parse(p12, senha.c_str(), &p.pkey, &p.cert, &p.ca);
    PKCS12_free(p12);
    if (!ok || !p.pkey || !p.cert) {
        erro = "não foi possível abrir o certificado " + std::filesystem::path(arquivo).filename().string() +
               " (senha errada ou formato não suportado: " + erroOpenSSL() + ")";
        return false;
    }
    return true;
}

void preencheInfo(X509* cert, const std::string& arquivo, TCertInfo& info) {
    info = TCertInfo{};
    info.arquivo = arquivo;
    if (BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr)) {
        char* hex = BN_bn2hex(bn);
        info.serie = semZerosEsq(hex ? hex : "");
        OPENSSL_free(hex);
        BN_free(bn);
    }
    char cn[512] = {0};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, cn, sizeof cn);
    info.titular = cn;
    // ICP-Brasil e-CNPJ: "RAZAO SOCIAL:12345678000195".
    auto dois = info.titular.rfind(':');
    if (dois != std::string::npos) {
        std::string c = info.titular.substr(dois + 1);
        if (c.size() == 14 && std::all_of(c.begin(), c.end(), ::isdigit)) info.cnpj = c;
    }
    info.validade = tempoAsn1(X509_get0_notAfter(cert));
}

xmlNodePtr achaId(xmlNodePtr n, const std::string& id) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        xmlChar* v = xmlGetProp(n, BAD_CAST "Id");
        const bool achou = v && id == reinterpret_cast<const char*>(v);
        xmlFree(v);
        if (achou) return n;
        if (xmlNodePtr r = achaId(n->children, id)) return r;
    }
    return nullptr;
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

// The empty signature of an element, without white space between elements.
xmlNodePtr criaModelo(xmlNodePtr pai, const std::string& id) {
    auto el = [](xmlNodePtr p, const char* nome) { return xmlNewChild(p, nullptr, BAD_CAST nome, nullptr); };
    auto alg = [](xmlNodePtr n, const char* a) { xmlSetProp(n, BAD_CAST "Algorithm", BAD_CAST a); };
    xmlNodePtr sig = xmlNewChild(pai, nullptr, BAD_CAST "Signature", nullptr);
    xmlSetNs(sig, xmlNewNs(sig, BAD_CAST "http://www.w3.org/2000/09/xmldsig#", nullptr));
    xmlNodePtr si = el(sig, "SignedInfo");
    alg(el(si, "CanonicalizationMethod"), "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    alg(el(si, "SignatureMethod"), "http://www.w3.org/2000/09/xmldsig#rsa-sha1");
    xmlNodePtr ref = el(si, "Reference");
    xmlSetProp(ref, BAD_CAST "URI", BAD_CAST("#" + id).c_str());
    xmlNodePtr trs = el(ref, "Transforms");
    alg(el(trs, "Transform"), "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
    alg(el(trs, "Transform"), "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    alg(el(ref, "DigestMethod"), "http://www.w3.org/2000/09/xmldsig#sha1");
    xmlNewTextChild(ref, nullptr, BAD_CAST "DigestValue", BAD_CAST "");
    xmlNewTextChild(sig, nullptr, BAD_CAST "SignatureValue", BAD_CAST "");
    xmlNewTextChild(el(el(sig, "KeyInfo"), "X509Data"), nullptr, BAD_CAST "X509Certificate", BAD_CAST "");
    return sig;
}

}  // namespace

void IniciaCripto() {
    std::call_once(gIniciado, [] {
        CarregaProvedoresOpenSsl();
        xmlInitParser();
        if (xmlSecInit() < 0) return;
        if (xmlSecCryptoAppInit(nullptr) < 0) return;
        if (xmlSecCryptoInit() < 0) return;
        // Base64 values on one line: a line break inside a signed value is edited text
        // to the tax authorities.
        xmlSecBase64SetDefaultLineSize(1 << 24);
        gCriptoOk = true;
    });
}

struct TAssinador::Impl {
    std::mutex m;
    xmlSecKeyPtr chave = nullptr;
    EVP_PKEY* pkey = nullptr;
    ~Impl() {
        if (chave) xmlSecKeyDestroy(chave);
        EVP_PKEY_free(pkey);
    }
};

TAssinador::TAssinador() : d_(std::make_unique<Impl>()) { IniciaCripto(); }
TAssinador::~TAssinador() = default;

bool TAssinador::Carregado() const { return d_->chave != nullptr; }

bool TAssinador::LeInfo(const std::string& arquivo, const std::string& senha, TCertInfo& info,
                        std::string& erro) {
    P12 p;
    if (!abreP12(arquivo, senha, p, erro)) return false;
    preencheInfo(p.cert, arquivo, info);
    return true;
}

bool TAssinador::Carrega(const std::string& pasta, const std::string& serie, const std::string& senha) {
    namespace fs = std::filesystem;
    std::vector<std::string> arquivos;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pasta, ec)) {
        std::string ext = maiusculo(e.path().extension().string());
        if (ext == ".PFX" || ext == ".P12") arquivos.push_back(e.path().string());
    }
    std::sort(arquivos.begin(), arquivos.end());
    if (arquivos.empty()) {
        erro_ = "nenhum certificado (.pfx/.p12) em " + pasta;
        return false;
    }
    if (serie.empty()) {
        if (arquivos.size() > 1) {
            erro_ = "série do certificado não informada e há mais de um certificado em " + pasta;
            return false;
        }
        return CarregaArquivo(arquivos.front(), senha);
    }
    const std::string procurada = semZerosEsq(serie);
    std::string ultimoErro;
    for (const auto& a : arquivos) {
        TCertInfo i;
        std::string e;
        if (!LeInfo(a, senha, i, e)) {
            ultimoErro = e;
            continue;
        }
        if (i.serie == procurada) return CarregaArquivo(a, senha);
    }
    erro_ = "certificado de série " + procurada + " não encontrado em " + pasta +
            (ultimoErro.empty() ? std::string() : " (" + ultimoErro + ")");
    return false;
}

bool TAssinador::CarregaArquivo(const std::string& arquivo, const std::string& senha) {
    std::lock_guard<std::mutex> l(d_->m);
    if (!gCriptoOk) {
        erro_ = "xmlsec não iniciado";
        return false;
    }
    P12 p;
    if (!abreP12(arquivo, senha, p, erro_)) return false;
    TCertInfo info;
    preencheInfo(p.cert, arquivo, info);

    EVP_PKEY_up_ref(p.pkey);
    xmlSecKeyDataPtr dados = xmlSecOpenSSLEvpKeyAdopt(p.pkey);
    if (!dados) {
        EVP_PKEY_free(p.pkey);
        erro_ = "chave do certificado não suportada";
        return false;
    }
    xmlSecKeyPtr chave = xmlSecKeyCreate();
    if (!chave || xmlSecKeySetValue(chave, dados) < 0) {
        xmlSecKeyDataDestroy(dados);
        if (chave) xmlSecKeyDestroy(chave);
        erro_ = "chave do certificado não suportada";
        return false;
    }
    xmlSecKeyDataPtr x509 = xmlSecKeyEnsureData(chave, xmlSecOpenSSLKeyDataX509Id);
    X509* c1 = X509_dup(p.cert);
    X509* c2 = X509_dup(p.cert);
    if (!x509 || xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, c1) < 0) {
        X509_free(c1);
        X509_free(c2);
        xmlSecKeyDestroy(chave);
        erro_ = "certificado ilegível";
        return false;
    }
    if (xmlSecOpenSSLKeyDataX509AdoptCert(x509, c2) < 0) {
        X509_free(c2);
        xmlSecKeyDestroy(chave);
        erro_ = "certificado ilegível";
        return false;
    }
    if (d_->chave) xmlSecKeyDestroy(d_->chave);
    EVP_PKEY_free(d_->pkey);
    d_->chave = chave;
    d_->pkey = p.pkey;
    EVP_PKEY_up_ref(d_->pkey);
    info_ = info;
    erro_.clear();
    return true;
}

bool TAssinador::AssinaXml(std::string& xml, const std::string& id, bool comModelo) {
    if (!d_->chave) {
        erro_ = "certificado não carregado";
        return false;
    }
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "nota.xml", "UTF-8", XML_PARSE_NONET);
    if (!doc) {
        erro_ = "XML mal formado";
        return false;
    }
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> guarda(doc, xmlFreeDoc);
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    xmlNodePtr alvo = achaId(raiz, id);
    if (!alvo) {
        erro_ = "elemento " + id + " não encontrado";
        return false;
    }
    xmlAttrPtr atributo = xmlHasProp(alvo, BAD_CAST "Id");
    xmlAddID(nullptr, doc, BAD_CAST id.c_str(), atributo);
    xmlNodePtr sig = xmlSecFindNode(raiz, xmlSecNodeSignature, xmlSecDSigNs);
    if (!sig) {
        if (!comModelo) {
            erro_ = "documento sem a assinatura a preencher";
            return false;
        }
        sig = criaModelo(alvo->parent, id);
    }
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    if (!ctx) {
        erro_ = "xmlsec: contexto";
        return false;
    }
    int rc;
    {
        std::lock_guard<std::mutex> l(d_->m);
        ctx->signKey = xmlSecKeyDuplicate(d_->chave);
    }
    rc = ctx->signKey ? xmlSecDSigCtxSign(ctx, sig) : -1;
    xmlSecDSigCtxDestroy(ctx);
    if (rc < 0) {
        erro_ = "falha ao assinar (" + erroOpenSSL() + ")";
        return false;
    }
    xml = serializa(raiz);
    // xmlsec frames the certificate (and may frame the signature value) with line
    // breaks; neither is covered by the signature, and the tax authorities refuse
    // line breaks between tags.
    for (const char* tag : {"X509Certificate", "SignatureValue"}) {
        const std::string abre = std::string("<") + tag + ">", fecha = std::string("</") + tag + ">";
        for (size_t i = xml.find(abre); i != std::string::npos; i = xml.find(abre, i + 1)) {
            const size_t ini = i + abre.size(), fim = xml.find(fecha, ini);
            if (fim == std::string::npos) break;
            std::string v = xml.substr(ini, fim - ini);
            v.erase(
                std::remove_if(v.begin(), v.end(), [](char c) { return c == '\n' || c == '\r' || c == ' '; }),
                v.end());
            xml.replace(ini, fim - ini, v);
        }
    }
    return true;
}

bool TAssinador::AssinaTexto(const std::string& dados, std::string& base64) {
    if (!d_->pkey) {
        erro_ = "certificado não carregado";
        return false;
    }
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    size_t n = 0;
    bool ok = md && EVP_DigestSignInit(md, nullptr, EVP_sha1(), nullptr, d_->pkey) == 1 &&
              EVP_DigestSignUpdate(md, dados.data(), dados.size()) == 1 &&
              EVP_DigestSignFinal(md, nullptr, &n) == 1;
    std::string sig(n, '\0');
    ok = ok && EVP_DigestSignFinal(md, reinterpret_cast<unsigned char*>(sig.data()), &n) == 1;
    EVP_MD_CTX_free(md);
    if (!ok) {
        erro_ = "falha ao assinar (" + erroOpenSSL() + ")";
        return false;
    }
    sig.resize(n);
    std::string out(4 * ((n + 2) / 3) + 1, '\0');
    const int m = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(sig.data()), int(n));
    out.resize(size_t(m));
    base64 = out;
    return true;
}

}  // namespace nfe
