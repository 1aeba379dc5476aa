#include "platform/mail/ClienteSmtp.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "platform/curl/Curl.h"

namespace zorbal::mail {

namespace {

struct Fecha {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// What the session heard: libcurl hands the server's reply lines to the header callback.
struct Sessao {
    std::string ultimaResposta;
    bool autenticado = false;  // "235" seen: the login went through
};

size_t cabecalho(char* p, size_t tam, size_t n, void* ud) {
    auto* s = static_cast<Sessao*>(ud);
    std::string linha(p, tam * n);
    while (!linha.empty() && (linha.back() == '\r' || linha.back() == '\n')) linha.pop_back();
    if (!linha.empty()) {
        s->ultimaResposta = linha;
        if (linha.rfind("235", 0) == 0) s->autenticado = true;
    }
    return tam * n;
}

std::string aparado(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// Control characters (a line break above all) would end the header and start another:
// a subject or a name never carries them.
std::string semControle(const std::string& s) {
    std::string r;
    for (unsigned char c : s) r += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
    return r;
}

bool enderecoValido(const std::string& e) {
    if (e.empty()) return false;
    for (unsigned char c : e)
        if (c <= 0x20 || c == 0x7F || c == '<' || c == '>' || c == ',' || c == ';' || c == '"') return false;
    return true;
}

std::string base64(const std::string& in) {
    static constexpr char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v =
            (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        r += k[v >> 18 & 63], r += k[v >> 12 & 63], r += k[v >> 6 & 63], r += k[v & 63];
    }
    if (i + 1 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16;
        r += k[v >> 18 & 63], r += k[v >> 12 & 63], r += "==";
    } else if (i + 2 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        r += k[v >> 18 & 63], r += k[v >> 12 & 63], r += k[v >> 6 & 63], r += '=';
    }
    return r;
}

// libcurl codes that mean the session never got as far as the login.
bool falhaDeConexao(CURLcode r) {
    switch (r) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
            return true;
        default:
            return false;
    }
}

// Reply codes of a refused or required login (RFC 4954: 530, 534, 535, 538).
bool respostaDeLogin(const std::string& linha) {
    for (const char* c : {"530", "534", "535", "538"})
        if (linha.rfind(c, 0) == 0) return true;
    return false;
}

[[noreturn]] void falha(CURLcode r, const char* detalhe, const Sessao& s) {
    std::string motivo = detalhe && *detalhe ? detalhe : curl_easy_strerror(r);
    if (!s.ultimaResposta.empty()) motivo += " (" + s.ultimaResposta + ")";
    if (r == CURLE_LOGIN_DENIED || (!s.autenticado && respostaDeLogin(s.ultimaResposta)))
        throw ESmtpAutenticacao(motivo);
    // Nothing heard from the server, or the TLS step failed: the session never opened.
    if (falhaDeConexao(r) || s.ultimaResposta.empty()) throw ESmtpConexao(motivo);
    if (r == CURLE_OPERATION_TIMEDOUT && !s.autenticado) throw ESmtpConexao(motivo);
    throw ESmtpEnvio(motivo);
}

const char* tipoDoArquivo(const std::string& nome) {
    auto ext = std::filesystem::path(nome).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".zip") return "application/zip";
    if (ext == ".xml") return "application/xml";
    if (ext == ".pdf") return "application/pdf";
    if (ext == ".txt" || ext == ".log") return "text/plain";
    return "application/octet-stream";
}

void checa(CURLcode r) {
    if (r != CURLE_OK) throw ESmtpEnvio(std::string("montagem da mensagem: ") + curl_easy_strerror(r));
}

}  // namespace

std::vector<std::string> SeparaDestinatarios(const std::string& texto) {
    std::vector<std::string> r;
    size_t i = 0;
    while (i <= texto.size()) {
        size_t j = texto.find(';', i);
        if (j == std::string::npos) j = texto.size();
        std::string p = aparado(texto.substr(i, j - i));
        if (!p.empty()) r.push_back(std::move(p));
        i = j + 1;
    }
    return r;
}

std::string IdMensagem(const std::string& remetente, std::time_t t) {
    // Unique without any state kept: random_device draws from the kernel's generator.
    std::random_device rd;
    char esquerda[64];
    std::snprintf(esquerda, sizeof esquerda, "%lld.%08x%08x%08x%08x", static_cast<long long>(t), rd(), rd(),
                  rd(), rd());
    std::string dominio;
    const size_t arroba = remetente.rfind('@');
    if (arroba != std::string::npos)
        for (char c : remetente.substr(arroba + 1))
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-') dominio += c;
    if (dominio.empty() || dominio.front() == '.' || dominio.back() == '.') dominio = "localhost";
    return "<" + std::string(esquerda) + "@" + dominio + ">";
}

std::string DataRfc5322(std::time_t t) {
    static constexpr const char* kDias[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMeses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&t, &tm);
    long off = tm.tm_gmtoff / 60;
    const char sinal = off < 0 ? '-' : '+';
    if (off < 0) off = -off;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDias[tm.tm_wday],
                  tm.tm_mday, kMeses[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, sinal,
                  off / 60, off % 60);
    return buf;
}

std::string CodificaCabecalho(const std::string& bruto) {
    const std::string texto = semControle(bruto);
    bool simples = true;
    for (unsigned char c : texto)
        if (c < 0x20 || c > 0x7E) simples = false;
    if (simples) return texto;
    // Encoded words of at most 75 characters: 45 bytes of text each, cut between
    // UTF-8 characters, never inside one.
    std::string r;
    size_t i = 0;
    while (i < texto.size()) {
        size_t n = std::min<size_t>(45, texto.size() - i);
        while (n > 0 && i + n < texto.size() && (static_cast<unsigned char>(texto[i + n]) & 0xC0) == 0x80)
            --n;
        if (n == 0) n = std::min<size_t>(45, texto.size() - i);
        if (!r.empty()) r += ' ';
        r += "=?UTF-8?B?" + base64(texto.substr(i, n)) + "?=";
        i += n;
    }
    return r;
}

TClienteSmtp::TClienteSmtp(TContaSmtp conta) : FConta(std::move(conta)) { zorbal::curl::IniciaGlobal(); }

void TClienteSmtp::Envia(const TMensagemEmail& m) const {
    if (m.Destinatarios.empty()) throw ESmtpEnvio("nenhum destinatário");
    for (const auto& d : m.Destinatarios)
        if (!enderecoValido(d)) throw ESmtpEnvio("destinatário inválido: " + semControle(d));
    if (!enderecoValido(FConta.Remetente))
        throw ESmtpEnvio("remetente inválido: " + semControle(FConta.Remetente));

    std::unique_ptr<CURL, Fecha> h(curl_easy_init());
    if (!h) throw ESmtpConexao("curl_easy_init falhou");
    CURL* c = h.get();
    Sessao s;
    char erro[CURL_ERROR_SIZE] = {};

    // ---- headers of the message ----
    std::string nome = semControle(m.NomeRemetente);
    std::string de;
    if (aparado(nome).empty()) {
        de = "<" + FConta.Remetente + ">";
    } else if (CodificaCabecalho(nome) != nome) {
        de = CodificaCabecalho(nome) + " <" + FConta.Remetente + ">";
    } else {
        std::string q;
        for (char ch : nome) {
            if (ch == '"' || ch == '\\') q += '\\';
            q += ch;
        }
        de = "\"" + q + "\" <" + FConta.Remetente + ">";
    }
    std::string para;
    for (const auto& d : m.Destinatarios) para += (para.empty() ? "" : ", ") + d;

    std::unique_ptr<curl_slist, Fecha> cab;
    auto poe = [&cab](const std::string& linha) {
        curl_slist* n = curl_slist_append(cab.get(), linha.c_str());
        if (!n) throw ESmtpEnvio("sem memória");
        cab.release();
        cab.reset(n);
    };
    poe("Date: " + DataRfc5322(m.Data));
    poe("From: " + de);
    poe("To: " + para);
    poe("Subject: " + CodificaCabecalho(m.Assunto));
    poe("Message-ID: " + IdMensagem(FConta.Remetente, m.Data));
    poe("X-Priority: 3");
    // The top-level part's type and disposition; libcurl adds the boundary.
    poe("Content-Type: multipart/alternative");
    poe("Content-Disposition: inline");

    std::unique_ptr<curl_slist, Fecha> rcpt;
    for (const auto& d : m.Destinatarios) {
        curl_slist* n = curl_slist_append(rcpt.get(), ("<" + d + ">").c_str());
        if (!n) throw ESmtpEnvio("sem memória");
        rcpt.release();
        rcpt.reset(n);
    }

    // ---- the parts ----
    std::unique_ptr<curl_mime, Fecha> raiz(curl_mime_init(c));
    curl_mimepart* texto = curl_mime_addpart(raiz.get());
    checa(curl_mime_data(texto, m.Html.data(), m.Html.size()));
    checa(curl_mime_type(texto, "text/plain; charset=UTF-8"));
    checa(curl_mime_encoder(texto, "quoted-printable"));

    std::unique_ptr<curl_mime, Fecha> relacionada(curl_mime_init(c));
    curl_mimepart* html = curl_mime_addpart(relacionada.get());
    checa(curl_mime_data(html, m.Html.data(), m.Html.size()));
    checa(curl_mime_type(html, "text/html; charset=UTF-8"));
    checa(curl_mime_encoder(html, "quoted-printable"));
    for (const auto& arq : m.Anexos) {
        std::error_code ec;
        if (arq.empty() || !std::filesystem::is_regular_file(arq, ec)) continue;  // sent without it
        curl_mimepart* a = curl_mime_addpart(relacionada.get());
        checa(curl_mime_filedata(a, arq.c_str()));
        checa(curl_mime_filename(a, std::filesystem::path(arq).filename().string().c_str()));
        checa(curl_mime_type(a, tipoDoArquivo(arq)));
        checa(curl_mime_encoder(a, "base64"));
    }
    curl_mimepart* rel = curl_mime_addpart(raiz.get());
    checa(curl_mime_subparts(rel, relacionada.get()));
    relacionada.release();  // owned by the root from here on
    checa(curl_mime_type(rel, "multipart/related"));

    // ---- the session ----
    const std::string url = "smtp://" + FConta.Host + ":" + std::to_string(FConta.Porta);
    const std::string from = "<" + FConta.Remetente + ">";
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, FConta.VerificaCertificado ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, FConta.VerificaCertificado ? 2L : 0L);
    if (!FConta.CaCertificados.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, FConta.CaCertificados.c_str());
    curl_easy_setopt(c, CURLOPT_USERNAME, FConta.Usuario.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, FConta.Senha.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cab.get());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, raiz.get());
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(FConta.TimeoutConexaoSegundos));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(FConta.TimeoutSegundos));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, cabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &s);

    const CURLcode r = curl_easy_perform(c);
    if (r != CURLE_OK) falha(r, erro, s);
}

}  // namespace zorbal::mail
