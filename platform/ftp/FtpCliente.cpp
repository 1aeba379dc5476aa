#include "platform/ftp/FtpCliente.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/curl/Curl.h"

namespace zorbal::ftp {

namespace {

struct Fecha {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// What the session heard: the server's reply lines (libcurl hands them to the header
// callback on FTP) and the caller's progress.
struct Sessao {
    std::string ultimaResposta;
    const TFtpProgresso* progresso = nullptr;
    bool abandonada = false;
};

size_t cabecalho(char* p, size_t tam, size_t n, void* ud) {
    auto* s = static_cast<Sessao*>(ud);
    std::string linha(p, tam * n);
    while (!linha.empty() && (linha.back() == '\r' || linha.back() == '\n')) linha.pop_back();
    if (!linha.empty()) s->ultimaResposta = linha;
    return tam * n;
}

size_t descarta(char*, size_t tam, size_t n, void*) { return tam * n; }

int progresso(void* ud, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
    auto* s = static_cast<Sessao*>(ud);
    if (s->progresso && *s->progresso && !(*s->progresso)(ulnow, ultotal)) {
        s->abandonada = true;
        return 1;
    }
    return 0;
}

bool segmentoValido(const std::string& s) {
    if (s.empty() || s == "." || s == "..") return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    return true;
}

}  // namespace

TFtpCliente::TFtpCliente(TFtpConfig cfg) : FCfg(std::move(cfg)) { zorbal::curl::IniciaGlobal(); }

std::string TFtpCliente::Url(const std::string& remoto) const {
    if (remoto.empty() || remoto[0] != '/')
        throw std::invalid_argument("caminho remoto não absoluto: " + remoto);
    std::unique_ptr<CURL, Fecha> h(curl_easy_init());
    std::string url = "ftp://" + FCfg.Host + ":" + std::to_string(FCfg.Porta) + "/";
    // "ftp://host/%2F..." would be the server's root; a single slash after the host is
    // the login folder. The servers we talk to chroot the account, so both are the same:
    // keep the plain form and send every segment relative to the login folder.
    size_t i = 1;
    bool primeiro = true;
    while (i <= remoto.size()) {
        size_t j = remoto.find('/', i);
        if (j == std::string::npos) j = remoto.size();
        std::string seg = remoto.substr(i, j - i);
        if (!segmentoValido(seg)) throw std::invalid_argument("caminho remoto inválido: " + remoto);
        char* esc = curl_easy_escape(h.get(), seg.data(), static_cast<int>(seg.size()));
        if (!primeiro) url += "/";
        url += esc;
        curl_free(esc);
        primeiro = false;
        i = j + 1;
    }
    return url;
}

namespace {

CURL* prepara(const TFtpConfig& c, Sessao& s) {
    CURL* h = curl_easy_init();
    if (!h) return nullptr;
    curl_easy_setopt(h, CURLOPT_USERNAME, c.Usuario.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, c.Senha.c_str());
    curl_easy_setopt(h, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Passive: no CURLOPT_FTPPORT. Binary: no CURLOPT_TRANSFERTEXT.
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(h, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(c.TimeoutConexaoSegundos));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(c.TimeoutSegundos));
    curl_easy_setopt(h, CURLOPT_FTP_RESPONSE_TIMEOUT, static_cast<long>(c.TimeoutConexaoSegundos));
    if (c.Tls) {
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, c.VerificaCertificado ? 1L : 0L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, c.VerificaCertificado ? 2L : 0L);
        if (!c.CaCertificados.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, c.CaCertificados.c_str());
    }
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, cabecalho);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &s);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, descarta);
    return h;
}

TFtpResultado resultado(CURLcode r, const Sessao& s) {
    TFtpResultado res;
    res.Ok = r == CURLE_OK;
    res.RespostaServidor = s.ultimaResposta;
    if (!res.Ok)
        res.Erro = s.abandonada ? std::string("transferência interrompida")
                                : std::string(curl_easy_strerror(r)) +
                                      (s.ultimaResposta.empty() ? "" : " (" + s.ultimaResposta + ")");
    return res;
}

}  // namespace

TFtpResultado TFtpCliente::Conecta() const {
    Sessao s;
    std::unique_ptr<CURL, Fecha> h(prepara(FCfg, s));
    if (!h) return {false, false, "curl_easy_init falhou", {}};
    std::string url = "ftp://" + FCfg.Host + ":" + std::to_string(FCfg.Porta) + "/";
    curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(h.get(), CURLOPT_NOBODY, 1L);
    return resultado(curl_easy_perform(h.get()), s);
}

TFtpResultado TFtpCliente::Envia(const std::string& local, const std::string& remoto,
                                 const TFtpProgresso& prog) const {
    std::string url;
    try {
        url = Url(remoto);
    } catch (const std::invalid_argument& e) {
        return {false, false, e.what(), {}};
    }
    std::unique_ptr<std::FILE, Fecha> f(std::fopen(local.c_str(), "rb"));
    if (!f) return {false, false, "não foi possível abrir " + local, {}};
    std::fseek(f.get(), 0, SEEK_END);
    const long tam = std::ftell(f.get());
    std::fseek(f.get(), 0, SEEK_SET);

    // The bytes go to a temporary name in the same folder and take the real name only
    // once the server has them all (RNFR/RNTO, run by libcurl on the same session after
    // the transfer succeeded): a link that drops mid-transfer leaves at most a partial
    // temporary file, never a truncated file under the real name. The old file, if any,
    // goes first ("*": its absence is no error) for servers that refuse to rename over one.
    const std::string nome = remoto.substr(remoto.rfind('/') + 1);
    const std::string temporario = nome + kSufixoTemporario;
    std::string urlTemp;
    try {
        urlTemp = Url(remoto.substr(0, remoto.rfind('/') + 1) + temporario);
    } catch (const std::invalid_argument& e) {
        return {false, false, e.what(), {}};
    }
    std::unique_ptr<curl_slist, Fecha> depois;
    for (const std::string& cmd : {"*DELE " + nome, "RNFR " + temporario, "RNTO " + nome}) {
        curl_slist* n = curl_slist_append(depois.get(), cmd.c_str());
        if (!n) return {false, false, "sem memória", {}};
        depois.release();
        depois.reset(n);
    }

    Sessao s;
    s.progresso = &prog;
    std::unique_ptr<CURL, Fecha> h(prepara(FCfg, s));
    if (!h) return {false, false, "curl_easy_init falhou", {}};
    curl_easy_setopt(h.get(), CURLOPT_URL, urlTemp.c_str());
    curl_easy_setopt(h.get(), CURLOPT_POSTQUOTE, depois.get());
    curl_easy_setopt(h.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h.get(), CURLOPT_READDATA, f.get());
    curl_easy_setopt(h.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(tam));
    curl_easy_setopt(h.get(), CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(h.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h.get(), CURLOPT_XFERINFOFUNCTION, progresso);
    curl_easy_setopt(h.get(), CURLOPT_XFERINFODATA, &s);
    return resultado(curl_easy_perform(h.get()), s);
}

TFtpResultado TFtpCliente::Exclui(const std::string& remoto) const {
    // DELE on the file's folder: log in, change to the folder, delete, no transfer.
    std::string pasta = remoto.substr(0, remoto.rfind('/') + 1);
    std::string nome = remoto.substr(remoto.rfind('/') + 1);
    std::string url;
    try {
        url = Url(remoto);  // validates every segment, the name included
        url = pasta.size() > 1 ? Url(pasta.substr(0, pasta.size() - 1)) + "/"
                               : "ftp://" + FCfg.Host + ":" + std::to_string(FCfg.Porta) + "/";
    } catch (const std::invalid_argument& e) {
        return {false, false, e.what(), {}};
    }
    Sessao s;
    std::unique_ptr<CURL, Fecha> h(prepara(FCfg, s));
    if (!h) return {false, false, "curl_easy_init falhou", {}};
    std::unique_ptr<curl_slist, Fecha> cmds(curl_slist_append(nullptr, ("DELE " + nome).c_str()));
    curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(h.get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(h.get(), CURLOPT_POSTQUOTE, cmds.get());
    TFtpResultado r = resultado(curl_easy_perform(h.get()), s);
    if (!r.Ok && r.RespostaServidor.rfind("550", 0) == 0) {
        // "550 No such file or directory." — the reply names the case.
        std::string up;
        for (char c : r.RespostaServidor)
            up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        r.NaoExiste = up.find("SUCH") != std::string::npos;
    }
    return r;
}

}  // namespace zorbal::ftp
