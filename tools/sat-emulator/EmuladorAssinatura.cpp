// The emulator's signatures: the CF-e (enveloped XMLDSig, C14N 1.0, RSA-SHA256 with a
// SHA-256 digest, as the SAT signs) and assinaturaQRCODE, with the test key and
// certificate that gera-certificado.sh makes at build time (never kept in the tree).
//
// The document is signed over its canonical form: the infCFe element canonicalised by
// libxml2 is what is digested and also what the signed document carries, so the document
// answered is exactly the one the digest covers (nothing re-indents it afterwards).
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>

#include "Emulador.h"

namespace sat_emulador {

namespace {

EVP_PKEY* gChave = nullptr;
X509* gCert = nullptr;
std::mutex gChaveMutex;

std::string pastaBiblioteca() {
    // The key and certificate travel beside the library (the pack installs them together).
    return PastaEstado();
}

FILE* abre(const char* env, const std::string& nome) {
    if (const char* c = std::getenv(env); c && *c) return std::fopen(c, "r");
    if (FILE* f = std::fopen((pastaBiblioteca() + nome).c_str(), "r")) return f;
    return nullptr;
}

std::string asn1Tempo(const ASN1_TIME* t) {
    std::tm tm{};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return "20000101000000";
    char b[32];
    std::strftime(b, sizeof b, "%Y%m%d%H%M%S", &tm);
    return b;
}

std::string c14n(xmlDocPtr d) {
    xmlChar* out = nullptr;
    int n = xmlC14NDocDumpMemory(d, nullptr, XML_C14N_1_0, nullptr, 0, &out);
    if (n < 0) return {};
    std::string s(reinterpret_cast<char*>(out), size_t(n));
    xmlFree(out);
    return s;
}

constexpr const char* kDsig = "http://www.w3.org/2000/09/xmldsig#";

}  // namespace

std::string Base64(const std::string& dados) {
    std::string saida(4 * ((dados.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                            reinterpret_cast<const unsigned char*>(dados.data()), int(dados.size()));
    saida.resize(size_t(n));
    return saida;
}

std::string Sha256Base64(const std::string& dados) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(dados.data(), dados.size(), md, &n, EVP_sha256(), nullptr);
    return Base64(std::string(reinterpret_cast<char*>(md), n));
}

bool CarregaChave(std::string& erro) {
    std::lock_guard<std::mutex> l(gChaveMutex);
    if (gChave && gCert) return true;
    FILE* fk = abre("SAT_EMULADOR_CHAVE", "emulador.key");
    FILE* fc = abre("SAT_EMULADOR_CERTIFICADO", "emulador.crt");
    if (!fk || !fc) {
        if (fk) std::fclose(fk);
        if (fc) std::fclose(fc);
        erro = "chave ou certificado do emulador não encontrados";
        return false;
    }
    gChave = PEM_read_PrivateKey(fk, nullptr, nullptr, nullptr);
    gCert = PEM_read_X509(fc, nullptr, nullptr, nullptr);
    std::fclose(fk);
    std::fclose(fc);
    if (!gChave || !gCert) {
        erro = "chave ou certificado do emulador ilegíveis";
        return false;
    }
    return true;
}

std::string AssinaBase64(const std::string& dados) {
    std::string erro;
    if (!CarregaChave(erro)) return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t n = 0;
    if (EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, gChave) != 1) return {};
    if (EVP_DigestSign(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(dados.data()),
                       dados.size()) != 1)
        return {};
    std::string sig(n, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &n,
                       reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) != 1)
        return {};
    sig.resize(n);
    return Base64(sig);
}

std::string CertificadoBase64() {
    std::string erro;
    if (!CarregaChave(erro)) return {};
    unsigned char* der = nullptr;
    int n = i2d_X509(gCert, &der);
    if (n <= 0) return {};
    std::string s(reinterpret_cast<char*>(der), size_t(n));
    OPENSSL_free(der);
    return Base64(s);
}

std::string CertificadoEmissao() {
    std::string erro;
    if (!CarregaChave(erro)) return "20000101000000";
    return asn1Tempo(X509_get0_notBefore(gCert));
}

std::string CertificadoVencimento() {
    std::string erro;
    if (!CarregaChave(erro)) return "20000101000000";
    return asn1Tempo(X509_get0_notAfter(gCert));
}

std::string AssinaCFe(const std::string& xml, std::string& erro) {
    if (!CarregaChave(erro)) return {};
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> d(
        xmlReadMemory(xml.data(), int(xml.size()), "cfe.xml", nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!d) {
        erro = "CF-e montado não é XML";
        return {};
    }
    xmlNodePtr raiz = xmlDocGetRootElement(d.get());
    xmlNodePtr inf = raiz ? raiz->children : nullptr;
    while (inf && inf->type != XML_ELEMENT_NODE) inf = inf->next;
    if (!inf) {
        erro = "CF-e sem infCFe";
        return {};
    }
    xmlChar* idc = xmlGetProp(inf, reinterpret_cast<const xmlChar*>("Id"));
    const std::string id = idc ? reinterpret_cast<char*>(idc) : "";
    xmlFree(idc);

    // infCFe alone (the document has no namespaces to inherit), canonicalised.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> so(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")),
                                                      xmlFreeDoc);
    xmlDocSetRootElement(so.get(), xmlDocCopyNode(inf, so.get(), 1));
    const std::string infC14n = c14n(so.get());
    if (infC14n.empty()) {
        erro = "falha na canonicalização";
        return {};
    }
    const std::string digest = Sha256Base64(infC14n);
    const std::string corpoSignedInfo =
        "<CanonicalizationMethod "
        "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></CanonicalizationMethod>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"></SignatureMethod>"
        "<Reference URI=\"#" +
        id +
        "\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></Transform></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"></DigestMethod>"
        "<DigestValue>" +
        digest + "</DigestValue></Reference>";
    // SignedInfo canonical inside Signature: it carries the inherited default namespace.
    const std::string signedInfoC14n =
        std::string("<SignedInfo xmlns=\"") + kDsig + "\">" + corpoSignedInfo + "</SignedInfo>";
    const std::string valor = AssinaBase64(signedInfoC14n);
    if (valor.empty()) {
        erro = "falha na assinatura";
        return {};
    }
    const std::string nomeRaiz = reinterpret_cast<const char*>(raiz->name);
    return "<" + nomeRaiz + ">" + infC14n + "<Signature xmlns=\"" + kDsig + "\"><SignedInfo>" +
           corpoSignedInfo + "</SignedInfo><SignatureValue>" + valor +
           "</SignatureValue><KeyInfo><X509Data><X509Certificate>" + CertificadoBase64() +
           "</X509Certificate></X509Data></KeyInfo></Signature></" + nomeRaiz + ">";
}

}  // namespace sat_emulador
