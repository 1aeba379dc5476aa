/*
 * Builds NF-e request documents (cancellation event, number inutilisation, proc wrappers) and
 * calls the authority's SOAP 1.2 services over HTTPS with a client certificate. TSefazWs loads the
 * PKCS#12 certificate once into PEM text held in Impl. Each service method then builds its payload
 * and runs ExecutaSoap under mutex_. ExecutaSoap keeps one curl handle in Impl, classifies how far
 * the request got as a TEnvio, and returns the payload element as standalone XML. Preenche and the
 * readers parse it with libxml2 to fill cStat, xMotivo and protocol fields. CarregaCertificado
 * must succeed before the first call, because the handle takes the PEM blobs only when it is
 * created.
 */
#include "platform/nfe/ws/SefazWs.h"

#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/Estados.h"
#include "platform/curl/Curl.h"
#include "platform/nfe/ProvedoresOpenSsl.h"

namespace nfe::ws {

namespace {

constexpr const char* kNsNFe = "http://www.portalfiscal.inf.br/nfe";
constexpr const char* kNsWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/";
constexpr const char* kNsSoap12 = "http://www.w3.org/2003/05/soap-envelope";

// An empty string is not accepted as digits.
bool SoDigitos(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// All five XML special characters are replaced, so the result fits both element text and quoted
// attributes; "A&B" becomes "A&amp;B".
std::string Escapa(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&':
                r += "&amp;";
                break;
            case '<':
                r += "&lt;";
                break;
            case '>':
                r += "&gt;";
                break;
            case '"':
                r += "&quot;";
                break;
            case '\'':
                r += "&#39;";
                break;
            default:
                r += c;
        }
    }
    return r;
}

// The certificate's algorithms and libcurl, once per process.
void CarregaProvedores() {
    nfe::CarregaProvedoresOpenSsl();
    zorbal::curl::IniciaGlobal();
}

// Only the first queued OpenSSL error is reported; the rest of the queue is cleared so later calls
// do not see stale errors.
std::string ErroOpenSSL() {
    unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e) return "erro desconhecido";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

// ---- answers (libxml2) -----------------------------------------------------------------

struct DocXml {
    xmlDocPtr doc = nullptr;
    // NONET keeps the parser from fetching anything over the network; NOERROR and NOWARNING
    // silence libxml2's output. A failed parse leaves doc null, which every caller checks.
    explicit DocXml(const std::string& texto) {
        doc = xmlReadMemory(texto.data(), int(texto.size()), "resposta.xml", nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    }
    ~DocXml() { xmlFreeDoc(doc); }
    DocXml(const DocXml&) = delete;
    DocXml& operator=(const DocXml&) = delete;
};

// Compares the local name only, ignoring the namespace, so "Fault" matches a soap:Fault and "Text"
// a soap:Text.
bool Nome(xmlNodePtr n, const char* local) {
    return n && n->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(n->name), local) == 0;
}

// Searches direct children only and returns the first match; a null parent gives null, which lets
// lookups chain through missing elements.
xmlNodePtr Filho(xmlNodePtr pai, const char* local) {
    if (!pai) return nullptr;
    for (xmlNodePtr c = pai->children; c; c = c->next)
        if (Nome(c, local)) return c;
    return nullptr;
}

// The first element named `local` anywhere below `raiz` (document order).
xmlNodePtr Procura(xmlNodePtr raiz, const char* local) {
    // Depth-first: a match deep inside an earlier sibling wins over a later sibling.
    for (xmlNodePtr c = raiz ? raiz->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (Nome(c, local)) return c;
        if (xmlNodePtr a = Procura(c, local)) return a;
    }
    return nullptr;
}

// Returns the concatenated text of every descendant, and empty for a null node.
std::string Texto(xmlNodePtr n) {
    if (!n) return {};
    xmlChar* t = xmlNodeGetContent(n);
    std::string r = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return r;
}

std::string TextoFilho(xmlNodePtr pai, const char* local) { return Texto(Filho(pai, local)); }

// Empty, non-numeric or out-of-range text yields 0; stoi stops at the first non-digit, so "100abc"
// yields 100.
int Inteiro(const std::string& s) {
    try {
        return s.empty() ? 0 : std::stoi(s);
    } catch (const std::exception&) {
        return 0;
    }
}

// An element as text of its own, with the namespaces it inherited declared on it.
std::string ComoDocumento(xmlNodePtr n) {
    xmlDocPtr novo = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr copia = xmlDocCopyNode(n, novo, 1);
    xmlDocSetRootElement(novo, copia);
    // Declares on the copy any namespace it uses that was declared on a dropped ancestor, such as
    // the default NF-e namespace, so the text parses on its own.
    xmlReconciliateNs(novo, copia);
    xmlBufferPtr buf = xmlBufferCreate();
    // Format 0 adds no indentation or line breaks, so the element's content is serialised as
    // parsed.
    xmlNodeDump(buf, novo, copia, 0, 0);
    std::string r(reinterpret_cast<const char*>(xmlBufferContent(buf)), size_t(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    xmlFreeDoc(novo);
    return r;
}

// A protNFe without infProt gives empty strings and cStat 0, since Filho and Texto accept null.
TProtocoloNFe LeProtocolo(xmlNodePtr prot) {
    TProtocoloNFe p;
    xmlNodePtr inf = Filho(prot, "infProt");
    p.cStat = Inteiro(TextoFilho(inf, "cStat"));
    p.xMotivo = TextoFilho(inf, "xMotivo");
    p.chNFe = TextoFilho(inf, "chNFe");
    p.nProt = TextoFilho(inf, "nProt");
    p.dhRecbto = TextoFilho(inf, "dhRecbto");
    p.digVal = TextoFilho(inf, "digVal");
    p.xml = ComoDocumento(prot);
    return p;
}

}  // namespace

// Answers an empty string for a value outside the enumeration.
const char* NomeEnvio(TEnvio e) {
    switch (e) {
        case TEnvio::Respondido:
            return "respondido";
        case TEnvio::NaoEnviado:
            return "nao enviado";
        case TEnvio::Incerto:
            return "sem resposta";
        case TEnvio::Recusado:
            return "recusado";
        case TEnvio::Certificado:
            return "certificado";
    }
    return "";
}

// For 204 the key is the protocol's chNFe. For 539 it is the run of digits right after "chNFe:" in
// xMotivo, kept only when it has exactly 44 digits. A space after the colon ends the run at once
// and gives empty, as does any other cStat.
std::string ChaveDaDuplicidade(const TProtocoloNFe& prot) {
    if (prot.cStat == 204) return prot.chNFe;
    if (prot.cStat != 539) return {};
    const auto i = prot.xMotivo.find("chNFe:");
    if (i == std::string::npos) return {};
    std::string chave;
    for (size_t j = i + 6;
         j < prot.xMotivo.size() && std::isdigit(static_cast<unsigned char>(prot.xMotivo[j])); ++j)
        chave += prot.xMotivo[j];
    return chave.size() == 44 ? chave : std::string();
}

// Removes leading whitespace, one leading XML declaration and trailing whitespace, so a document
// can be nested inside another. E.g. "  <?xml version=\"1.0\"?>\n<NFe/>\n" becomes "<NFe/>". A
// declaration without "?>" is left in place.
std::string SemDeclaracao(const std::string& xml) {
    size_t i = 0;
    while (i < xml.size() && std::isspace(static_cast<unsigned char>(xml[i]))) ++i;
    if (xml.compare(i, 5, "<?xml") == 0) {
        const auto fim = xml.find("?>", i);
        if (fim != std::string::npos) i = fim + 2;
    }
    while (i < xml.size() && std::isspace(static_cast<unsigned char>(xml[i]))) ++i;
    size_t j = xml.size();
    while (j > i && std::isspace(static_cast<unsigned char>(xml[j - 1]))) --j;
    return xml.substr(i, j - i);
}

// The sequence is padded to two digits, so nSeqEvento 1 with a 44-digit key gives "ID110111" + key
// + "01", 54 characters.
std::string IdEventoCancelamento(const std::string& chave, int nSeqEvento) {
    char seq[8];
    std::snprintf(seq, sizeof seq, "%02d", nSeqEvento);
    return "ID110111" + chave + seq;
}

// Element order and the fixed values tpEvento 110111 and descEvento Cancelamento are written as
// is. String fields are escaped; the numeric ones are written unescaped. The result carries no
// signature.
std::string MontaEventoCancelamento(const TEventoCancelamento& e) {
    std::ostringstream o;
    o << "<evento versao=\"1.00\" xmlns=\"" << kNsNFe << "\"><infEvento Id=\""
      << IdEventoCancelamento(e.chNFe, e.nSeqEvento) << "\"><cOrgao>" << e.cOrgao << "</cOrgao><tpAmb>"
      << e.tpAmb << "</tpAmb><CNPJ>" << Escapa(e.cnpj) << "</CNPJ><chNFe>" << Escapa(e.chNFe)
      << "</chNFe><dhEvento>" << Escapa(e.dhEvento) << "</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>"
      << e.nSeqEvento
      << "</nSeqEvento><verEvento>1.00</verEvento><detEvento "
         "versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
      << "<nProt>" << Escapa(e.nProt) << "</nProt><xJust>" << Escapa(e.xJust)
      << "</xJust></detEvento></infEvento>"
      << "</evento>";
    return o.str();
}

// Collects every failing rule, one message per line, with the last newline removed; empty means
// the request passed. The length test short-circuits before front() and back(), so an empty
// justification is never indexed.
std::string ErrosInutilizacao(const TPedidoInutilizacao& p) {
    std::string e;
    auto erro = [&e](const std::string& m) { e += m + "\n"; };
    if (p.cUF < 11 || p.cUF > 53) erro("cUF inválido: " + std::to_string(p.cUF));
    if (p.tpAmb != 1 && p.tpAmb != 2) erro("tpAmb inválido: " + std::to_string(p.tpAmb));
    if (p.ano < 0 || p.ano > 99) erro("ano inválido: " + std::to_string(p.ano));
    if (p.cnpj.size() != 14 || !SoDigitos(p.cnpj)) erro("CNPJ inválido");
    if (p.mod != 55 && p.mod != 65) erro("modelo inválido: " + std::to_string(p.mod));
    if (p.serie < 0 || p.serie > 999) erro("série inválida: " + std::to_string(p.serie));
    if (p.nNFIni < 1 || p.nNFIni > 999999999 || p.nNFFin < 1 || p.nNFFin > 999999999 || p.nNFIni > p.nNFFin)
        erro("faixa inválida: " + std::to_string(p.nNFIni) + " a " + std::to_string(p.nNFFin));
    const auto branco = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    if (p.xJust.size() < 15 || p.xJust.size() > 255 || branco(p.xJust.front()) || branco(p.xJust.back()))
        erro("justificativa deve ter de 15 a 255 caracteres, sem brancos nas pontas");
    if (!e.empty()) e.pop_back();
    return e;
}

// Fields are zero-padded to fixed widths: cUF 35, ano 5, mod 65, serie 1 and range 10 to 12 give
// "ID3505" + CNPJ + "65001000000010000000012". With a 14-digit CNPJ that is 43 characters.
std::string IdInutilizacao(const TPedidoInutilizacao& p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "ID%02d%02d%s%02d%03d%09d%09d", p.cUF, p.ano, p.cnpj.c_str(), p.mod,
                  p.serie, p.nNFIni, p.nNFFin);
    return buf;
}

std::string MontaInutilizacao(const TPedidoInutilizacao& p) {
    // Validation runs first, so the fixed buffers below only see ranges already checked; all
    // messages travel in one invalid_argument.
    if (std::string e = ErrosInutilizacao(p); !e.empty()) throw std::invalid_argument(e);
    char ano[4];
    std::snprintf(ano, sizeof ano, "%02d", p.ano);
    std::ostringstream o;
    o << "<inutNFe versao=\"4.00\" xmlns=\"" << kNsNFe << "\"><infInut Id=\"" << IdInutilizacao(p)
      << "\"><tpAmb>" << p.tpAmb << "</tpAmb><xServ>INUTILIZAR</xServ><cUF>" << p.cUF << "</cUF><ano>" << ano
      << "</ano><CNPJ>" << p.cnpj << "</CNPJ><mod>" << p.mod << "</mod><serie>" << p.serie
      << "</serie><nNFIni>" << p.nNFIni << "</nNFIni><nNFFin>" << p.nNFFin << "</nNFFin><xJust>"
      << Escapa(p.xJust) << "</xJust></infInut></inutNFe>";
    return o.str();
}

// The wrappers below join the signed document and the authority's answer under one root. Each part
// loses its XML declaration, which is not allowed inside another element.
std::string MontaProcInut(const std::string& inutAssinado, const std::string& retInut) {
    return std::string("<ProcInutNFe versao=\"4.00\" xmlns=\"") + kNsNFe + "\">" +
           SemDeclaracao(inutAssinado) + SemDeclaracao(retInut) + "</ProcInutNFe>";
}

std::string MontaProcNFe(const std::string& nfeAssinada, const std::string& protNFe) {
    return std::string("<nfeProc versao=\"4.00\" xmlns=\"") + kNsNFe + "\">" + SemDeclaracao(nfeAssinada) +
           SemDeclaracao(protNFe) + "</nfeProc>";
}

std::string MontaProcEvento(const std::string& eventoAssinado, const std::string& retEvento) {
    return std::string("<procEventoNFe versao=\"1.00\" xmlns=\"") + kNsNFe + "\">" +
           SemDeclaracao(eventoAssinado) + SemDeclaracao(retEvento) + "</procEventoNFe>";
}

// ---- the client --------------------------------------------------------------------------

struct TSefazWs::Impl {
    // Created on first use by ExecutaSoap and reset there after an uncertain failure; released
    // when Impl is destroyed.
    CURL* h = nullptr;
    std::string certPem;   // certificate and its chain
    std::string chavePem;  // private key, in memory only; wiped at the end
    // Set only after a successful load; a failed load stays false, so the next call reads the file
    // again.
    bool carregado = false;
    std::string erroCert;

    ~Impl() {
        if (h) curl_easy_cleanup(h);
        // The key text is overwritten before the string's memory is released.
        if (!chavePem.empty()) OPENSSL_cleanse(chavePem.data(), chavePem.size());
    }
};

TSefazWs::TSefazWs(TSefazCfg cfg) : cfg_(std::move(cfg)), impl_(std::make_unique<Impl>()) {
    CarregaProvedores();
}

TSefazWs::~TSefazWs() = default;

// Takes mutex_ itself, so callers must call it before locking mutex_, which is not recursive. It
// returns empty once loaded, or the error text, also kept in erroCert.
std::string TSefazWs::CarregaCertificado() {
    std::lock_guard<std::mutex> trava(mutex_);
    if (impl_->carregado) return {};
    std::ifstream in(cfg_.certificado, std::ios::binary);
    if (!in) return impl_->erroCert = "certificado não encontrado: " + cfg_.certificado;
    std::string bruto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bruto.data());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, long(bruto.size()));
    if (!p12) return impl_->erroCert = "certificado ilegível (não é PKCS#12): " + ErroOpenSSL();
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* cadeia = nullptr;
    std::string erro;
    // The MAC is checked separately so a wrong password gets its own message rather than a generic
    // parse error.
    if (!PKCS12_verify_mac(p12, cfg_.senha.c_str(), int(cfg_.senha.size()))) {
        erro = "senha do certificado não confere";
        ERR_clear_error();
    } else if (!PKCS12_parse(p12, cfg_.senha.c_str(), &chave, &cert, &cadeia) || !chave || !cert) {
        erro = "certificado não pôde ser aberto: " + ErroOpenSSL();
    }
    PKCS12_free(p12);
    // Certificate and chain go into one PEM text in file order, leaf first; the key goes into
    // another.
    if (erro.empty()) {
        BIO* bc = BIO_new(BIO_s_mem());
        BIO* bk = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bc, cert);
        for (int i = 0; cadeia && i < sk_X509_num(cadeia); ++i)
            PEM_write_bio_X509(bc, sk_X509_value(cadeia, i));
        PEM_write_bio_PrivateKey(bk, chave, nullptr, nullptr, 0, nullptr, nullptr);
        char* d = nullptr;
        long n = BIO_get_mem_data(bc, &d);
        impl_->certPem.assign(d, size_t(n));
        n = BIO_get_mem_data(bk, &d);
        impl_->chavePem.assign(d, size_t(n));
        // The key BIO's buffer is wiped before it is freed, leaving chavePem as the only copy.
        OPENSSL_cleanse(d, size_t(n));
        BIO_free(bc);
        BIO_free(bk);
        impl_->carregado = true;
    }
    // OpenSSL's free functions accept null, so this cleanup runs on the success and failure paths
    // alike.
    EVP_PKEY_free(chave);
    X509_free(cert);
    sk_X509_pop_free(cadeia, X509_free);
    impl_->erroCert = erro;
    return erro;
}

namespace {

// libcurl write callback appending to the std::string set as WRITEDATA; returning n tells libcurl
// every byte was taken.
size_t Junta(char* p, size_t, size_t n, void* ud) {
    static_cast<std::string*>(ud)->append(p, n);
    return n;
}

// One SOAP 1.2 call. Fills envio/erro/http and answers the payload element's text (the first
// element inside the Body's result element), empty when there is none.
struct Chamada {
    // Starts as NaoEnviado so an early return reports a request that never left.
    TEnvio envio = TEnvio::NaoEnviado;
    std::string erro;
    long http = 0;
    std::string carga;  // the answer payload
};

}  // namespace

// The handle is passed by reference so this function can create it and discard it. Its TLS, client
// certificate and callback options are set only at creation; URL, headers, body and timeouts are
// set on every call.
static Chamada ExecutaSoap(CURL*& h, const TSefazCfg& cfg, const std::string& certPem,
                           const std::string& chavePem, TServicoSefaz servico, const std::string& payload,
                           int timeoutMs) {
    Chamada c;
    const std::string url = cfg.enderecos.Url(cfg.uf, cfg.ambiente, servico);
    // A service missing from the endpoint table stops here, before any connection.
    if (url.empty()) {
        c.erro = std::string("endereço do serviço ") + NomeServico(servico) + " não configurado para " +
                 cfg.uf + " ambiente " + std::to_string(cfg.ambiente);
        return c;
    }
    if (!h) {
        h = curl_easy_init();
        if (!h) {
            c.erro = "curl_easy_init";
            return c;
        }
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        // An empty proxy turns off proxy use, including proxies named in environment variables.
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
        // TLS 1.2 exactly, as the authorities require: with 1.3 a refused client certificate is only
        // reported after the request went out, and a refusal would look like a lost answer.
        curl_easy_setopt(h, CURLOPT_SSLVERSION,
                         long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, cfg.verificaServidor ? 1L : 0L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, cfg.verificaServidor ? 2L : 0L);
        if (!cfg.caBundle.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, cfg.caBundle.c_str());
        // CURL_BLOB_COPY makes libcurl copy the bytes, so these local structs may go out of scope
        // after setopt.
        curl_blob bc{const_cast<char*>(certPem.data()), certPem.size(), CURL_BLOB_COPY};
        curl_blob bk{const_cast<char*>(chavePem.data()), chavePem.size(), CURL_BLOB_COPY};
        curl_easy_setopt(h, CURLOPT_SSLCERT_BLOB, &bc);
        curl_easy_setopt(h, CURLOPT_SSLCERTTYPE, "PEM");
        curl_easy_setopt(h, CURLOPT_SSLKEY_BLOB, &bk);
        curl_easy_setopt(h, CURLOPT_SSLKEYTYPE, "PEM");
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Junta);
        curl_easy_setopt(h, CURLOPT_USERAGENT, "ZORBAL PDV");
    }
    // The service's WSDL namespace is both the nfeDadosMsg namespace and the prefix of the SOAP
    // action, followed by "/" and the method name.
    const std::string ns = std::string(kNsWsdl) + NomeServico(servico);
    const std::string corpo =
        std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"") + kNsSoap12 +
        "\"><soap:Header/><soap:Body><nfeDadosMsg xmlns=\"" + ns + "\">" + payload +
        "</nfeDadosMsg></soap:Body></soap:Envelope>";
    const std::string tipo = "Content-Type: application/soap+xml; charset=utf-8; action=\"" + ns + "/" +
                             MetodoServico(servico) + "\"";
    curl_slist* cab = curl_slist_append(nullptr, tipo.c_str());
    // An empty Expect header keeps libcurl from waiting for a 100-continue before sending the
    // body.
    cab = curl_slist_append(cab, "Expect:");
    std::string resposta;
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cab);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, corpo.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &resposta);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    // Values of zero or less become 1 ms, since 0 means no limit to libcurl.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, cfg.timeoutConexaoMs)));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(std::max(1, timeoutMs)));
    const CURLcode rc = curl_easy_perform(h);
    // The header list is detached before it is freed, so the reused handle never points at freed
    // memory.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(cab);
    // http stays 0 when no response status was received.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &c.http);
    if (rc != CURLE_OK) {
        c.erro = std::string(curl_easy_strerror(rc)) + (errbuf[0] ? std::string(": ") + errbuf : "");
        // Did the request leave? Bytes of it written, or the transfer started, means the
        // authority may have it.
        long enviados = 0;
        curl_off_t pre = 0;
        curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &enviados);
        curl_easy_getinfo(h, CURLINFO_PRETRANSFER_TIME_T, &pre);
        // The listed codes fail before any request byte leaves, so they count as not sent. For any
        // other code, a non-zero request size or pre-transfer time makes it Incerto; e.g. a
        // timeout after the headers were written is Incerto.
        switch (rc) {
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_CONNECT:
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CACERT_BADFILE:
            case CURLE_SSL_CIPHER:
            case CURLE_SSL_ENGINE_NOTFOUND:
            case CURLE_UNSUPPORTED_PROTOCOL:
            case CURLE_URL_MALFORMAT:
                c.envio = TEnvio::NaoEnviado;
                break;
            default:
                c.envio = (enviados > 0 || pre > 0) ? TEnvio::Incerto : TEnvio::NaoEnviado;
        }
        if (c.envio == TEnvio::Incerto) {
            // A broken connection is not reused.
            curl_easy_cleanup(h);
            h = nullptr;
        }
        return c;
    }
    DocXml doc(resposta);
    xmlNodePtr raiz = doc.doc ? xmlDocGetRootElement(doc.doc) : nullptr;
    xmlNodePtr falha = raiz ? Procura(raiz, "Fault") : nullptr;
    // HTTP 300 or above, or a SOAP Fault even under HTTP 200, is a refusal. Its reason comes from
    // the SOAP 1.2 Text or, failing that, the SOAP 1.1 faultstring, e.g. "HTTP 500: reason".
    if (c.http >= 300 || falha) {
        c.envio = TEnvio::Recusado;
        std::string motivo = falha ? Texto(Procura(falha, "Text")) : std::string();
        if (motivo.empty() && falha) motivo = Texto(Procura(falha, "faultstring"));
        c.erro = "HTTP " + std::to_string(c.http) + (motivo.empty() ? "" : ": " + motivo);
        return c;
    }
    // The payload is the first element child of nfeResultMsg; text and comments before it are
    // skipped.
    xmlNodePtr result = raiz ? Procura(raiz, "nfeResultMsg") : nullptr;
    xmlNodePtr carga = nullptr;
    for (xmlNodePtr n = result ? result->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE) {
            carga = n;
            break;
        }
    if (!carga) {
        // The request was taken and the answer is unusable: as good as lost.
        c.envio = TEnvio::Incerto;
        c.erro = "resposta sem conteúdo reconhecível (HTTP " + std::to_string(c.http) + ")";
        return c;
    }
    c.envio = TEnvio::Respondido;
    // The payload becomes standalone text that each service method parses again with its own
    // DocXml.
    c.carga = ComoDocumento(carga);
    return c;
}

namespace {

// The fields every answer has, filled from its payload.
template <class R>
bool Preenche(R& r, const Chamada& c, xmlNodePtr& raiz, DocXml& doc) {
    r.envio = c.envio;
    r.erro = c.erro;
    r.http = c.http;
    r.xml = c.carga;
    // Copies the transport outcome into the answer; only an answered call goes on to read fields.
    if (c.envio != TEnvio::Respondido) return false;
    raiz = doc.doc ? xmlDocGetRootElement(doc.doc) : nullptr;
    // A payload that does not parse again downgrades the call to Incerto, as if the answer were
    // lost.
    if (!raiz) {
        r.envio = TEnvio::Incerto;
        r.erro = "resposta ilegível";
        return false;
    }
    r.cStat = Inteiro(TextoFilho(raiz, "cStat"));
    r.xMotivo = TextoFilho(raiz, "xMotivo");
    return true;
}

}  // namespace

// The certificate is loaded before mutex_ is taken, because CarregaCertificado locks it too.
// idLote below 1 is sent as 1, and indSinc 1 asks for the synchronous answer.
TAutorizacao TSefazWs::Autoriza(const std::string& nfeAssinada, std::int64_t idLote) {
    TAutorizacao r;
    if (std::string e = CarregaCertificado(); !e.empty()) {
        r.envio = TEnvio::Certificado;
        r.erro = e;
        return r;
    }
    std::lock_guard<std::mutex> trava(mutex_);
    const std::string payload = std::string("<enviNFe versao=\"4.00\" xmlns=\"") + kNsNFe + "\"><idLote>" +
                                std::to_string(idLote < 1 ? 1 : idLote) + "</idLote><indSinc>1</indSinc>" +
                                SemDeclaracao(nfeAssinada) + "</enviNFe>";
    const Chamada c = ExecutaSoap(impl_->h, cfg_, impl_->certPem, impl_->chavePem, TServicoSefaz::Autorizacao,
                                  payload, cfg_.timeoutAutorizacaoMs);
    DocXml doc(c.carga);
    xmlNodePtr raiz = nullptr;
    if (!Preenche(r, c, raiz, doc)) return r;
    // Without protNFe, r.prot stays empty and the caller falls back to the batch status.
    if (xmlNodePtr prot = Filho(raiz, "protNFe")) r.prot = LeProtocolo(prot);
    return r;
}

TConsultaProtocolo TSefazWs::ConsultaProtocolo(const std::string& chave) {
    TConsultaProtocolo r;
    r.chNFe = chave;
    // A malformed key fails before the certificate is touched, with envio left as NaoEnviado.
    if (chave.size() != 44 || !SoDigitos(chave)) {
        r.erro = "chave de acesso inválida";
        return r;
    }
    if (std::string e = CarregaCertificado(); !e.empty()) {
        r.envio = TEnvio::Certificado;
        r.erro = e;
        return r;
    }
    std::lock_guard<std::mutex> trava(mutex_);
    const std::string payload = std::string("<consSitNFe versao=\"4.00\" xmlns=\"") + kNsNFe + "\"><tpAmb>" +
                                std::to_string(cfg_.ambiente) + "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" +
                                chave + "</chNFe></consSitNFe>";
    const Chamada c = ExecutaSoap(impl_->h, cfg_, impl_->certPem, impl_->chavePem,
                                  TServicoSefaz::ConsultaProtocolo, payload, cfg_.timeoutConsultaMs);
    DocXml doc(c.carga);
    xmlNodePtr raiz = nullptr;
    if (!Preenche(r, c, raiz, doc)) return r;
    if (xmlNodePtr prot = Filho(raiz, "protNFe")) r.prot = LeProtocolo(prot);
    // Each procEventoNFe directly under the root is kept as standalone XML, in document order.
    for (xmlNodePtr n = raiz->children; n; n = n->next)
        if (Nome(n, "procEventoNFe")) r.procEventos.push_back(ComoDocumento(n));
    return r;
}

TStatusServico TSefazWs::StatusServico() {
    TStatusServico r;
    const int cuf = CodigoUF(cfg_.uf);
    // CodigoUF answering 0 means the configured UF is unknown, so nothing is sent.
    if (cuf == 0) {
        r.erro = "UF desconhecida: " + cfg_.uf;
        return r;
    }
    if (std::string e = CarregaCertificado(); !e.empty()) {
        r.envio = TEnvio::Certificado;
        r.erro = e;
        return r;
    }
    std::lock_guard<std::mutex> trava(mutex_);
    const std::string payload = std::string("<consStatServ versao=\"4.00\" xmlns=\"") + kNsNFe +
                                "\"><tpAmb>" + std::to_string(cfg_.ambiente) + "</tpAmb><cUF>" +
                                std::to_string(cuf) + "</cUF><xServ>STATUS</xServ></consStatServ>";
    const Chamada c = ExecutaSoap(impl_->h, cfg_, impl_->certPem, impl_->chavePem,
                                  TServicoSefaz::StatusServico, payload, cfg_.timeoutConsultaMs);
    DocXml doc(c.carga);
    xmlNodePtr raiz = nullptr;
    if (!Preenche(r, c, raiz, doc)) return r;
    r.tMed = Inteiro(TextoFilho(raiz, "tMed"));
    return r;
}

// Event calls use the query timeout, not the authorisation one.
TRetornoEvento TSefazWs::EnviaEvento(const std::string& eventoAssinado, std::int64_t idLote) {
    TRetornoEvento r;
    if (std::string e = CarregaCertificado(); !e.empty()) {
        r.envio = TEnvio::Certificado;
        r.erro = e;
        return r;
    }
    std::lock_guard<std::mutex> trava(mutex_);
    const std::string payload = std::string("<envEvento versao=\"1.00\" xmlns=\"") + kNsNFe + "\"><idLote>" +
                                std::to_string(idLote < 1 ? 1 : idLote) + "</idLote>" +
                                SemDeclaracao(eventoAssinado) + "</envEvento>";
    const Chamada c = ExecutaSoap(impl_->h, cfg_, impl_->certPem, impl_->chavePem,
                                  TServicoSefaz::RecepcaoEvento, payload, cfg_.timeoutConsultaMs);
    DocXml doc(c.carga);
    xmlNodePtr raiz = nullptr;
    if (!Preenche(r, c, raiz, doc)) return r;
    // Without retEvento the event fields keep their defaults and only the batch cStat and xMotivo
    // are filled.
    if (xmlNodePtr ret = Filho(raiz, "retEvento")) {
        xmlNodePtr inf = Filho(ret, "infEvento");
        r.cStatEvento = Inteiro(TextoFilho(inf, "cStat"));
        r.xMotivoEvento = TextoFilho(inf, "xMotivo");
        r.nProtEvento = TextoFilho(inf, "nProt");
        r.retEventoXml = ComoDocumento(ret);
    }
    return r;
}

TRetornoInutilizacao TSefazWs::Inutiliza(const std::string& inutAssinado) {
    TRetornoInutilizacao r;
    if (std::string e = CarregaCertificado(); !e.empty()) {
        r.envio = TEnvio::Certificado;
        r.erro = e;
        return r;
    }
    std::lock_guard<std::mutex> trava(mutex_);
    // Unlike the other services, the signed document is the whole payload, with no wrapping
    // element added.
    const Chamada c =
        ExecutaSoap(impl_->h, cfg_, impl_->certPem, impl_->chavePem, TServicoSefaz::Inutilizacao,
                    SemDeclaracao(inutAssinado), cfg_.timeoutConsultaMs);
    DocXml doc(c.carga);
    xmlNodePtr raiz = nullptr;
    if (!Preenche(r, c, raiz, doc)) return r;
    // The answer's status is infInut's, not the root's.
    xmlNodePtr inf = Filho(raiz, "infInut");
    // Without infInut only the root's cStat and xMotivo are filled.
    if (!inf) return r;
    r.cStat = Inteiro(TextoFilho(inf, "cStat"));
    r.xMotivo = TextoFilho(inf, "xMotivo");
    r.nProt = TextoFilho(inf, "nProt");
    r.dhRecbto = TextoFilho(inf, "dhRecbto");
    // retInutXml is the whole answer root, not just infInut.
    r.retInutXml = ComoDocumento(raiz);
    return r;
}

}  // namespace nfe::ws
