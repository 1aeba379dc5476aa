#include "platform/rest/TRESTClientPooler.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "common/LogRotativo.h"
#include "common/ports/IOperador.h"
#include "platform/curl/Curl.h"

namespace rest {

using nlohmann::json;

namespace {

// Largest error body kept for the message of a refused call.
constexpr size_t kMaxCorpoErro = 4096;
// How often the screen gets to paint while a call waits.
constexpr auto kIntervaloMensagens = std::chrono::milliseconds(50);

std::string Minusculas(std::string s) {
    for (auto& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

// ---------------------------------------------------------------------------
// The body of the answer as a pull source, driven by curl's multi interface on
// the calling thread.
class CorpoHttp {
  public:
    explicit CorpoHttp(CURL* easy) : easy_(easy) {
        multi_ = curl_multi_init();
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CorpoHttp::Escreve);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CorpoHttp::Cabecalho);
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        curl_multi_add_handle(multi_, easy_);
        ultimaPintura_ = std::chrono::steady_clock::now();
    }
    ~CorpoHttp() {
        curl_multi_remove_handle(multi_, easy_);
        curl_multi_cleanup(multi_);
    }
    CorpoHttp(const CorpoHttp&) = delete;
    CorpoHttp& operator=(const CorpoHttp&) = delete;

    // True when no byte is left; refills from the network first.
    bool NoFim() {
        if (pos_ < buf_.size()) return false;
        return !Encher();
    }
    char Atual() const { return buf_[pos_]; }
    void Avanca() { ++pos_; }

    // Runs the transfer until the status line is known (or the call ended).
    void EsperaStatus() {
        while (statusLinha_.empty() && !fim_) Passo();
    }

    bool Fim() const { return fim_; }
    CURLcode Resultado() const { return resultado_; }
    long Status() const { return status_; }
    const std::string& StatusLinha() const { return statusLinha_; }
    const std::string& CorpoErro() const { return corpoErro_; }
    size_t Bytes() const { return bytes_; }

  private:
    bool Encher() {
        buf_.clear();
        pos_ = 0;
        while (buf_.empty() && !fim_) Passo();
        return !buf_.empty();
    }

    void Passo() {
        int rodando = 0;
        curl_multi_perform(multi_, &rodando);
        int fila = 0;
        while (CURLMsg* m = curl_multi_info_read(multi_, &fila)) {
            if (m->msg == CURLMSG_DONE) {
                fim_ = true;
                resultado_ = m->data.result;
            }
        }
        if (!buf_.empty() || fim_) return;
        curl_multi_poll(multi_, nullptr, 0, int(kIntervaloMensagens.count()), nullptr);
        auto agora = std::chrono::steady_clock::now();
        if (agora - ultimaPintura_ >= kIntervaloMensagens) {
            ultimaPintura_ = agora;
            Operador().ProcessMessages();
        }
    }

    static size_t Escreve(char* p, size_t, size_t n, void* ud) {
        auto* self = static_cast<CorpoHttp*>(ud);
        self->bytes_ += n;
        if (self->status_ == 0) curl_easy_getinfo(self->easy_, CURLINFO_RESPONSE_CODE, &self->status_);
        if (self->status_ >= 300) {
            size_t cabe = std::min(n, kMaxCorpoErro - std::min(kMaxCorpoErro, self->corpoErro_.size()));
            self->corpoErro_.append(p, cabe);
        } else {
            self->buf_.append(p, n);
        }
        return n;
    }

    static size_t Cabecalho(char* p, size_t, size_t n, void* ud) {
        auto* self = static_cast<CorpoHttp*>(ud);
        std::string linha(p, n);
        if (linha.rfind("HTTP/", 0) == 0) {
            while (!linha.empty() && (linha.back() == '\r' || linha.back() == '\n')) linha.pop_back();
            self->statusLinha_ = linha;
            self->status_ = 0;
            if (auto sp = linha.find(' '); sp != std::string::npos)
                self->status_ = std::atol(linha.c_str() + sp + 1);
        }
        return n;
    }

    CURL* easy_;
    CURLM* multi_;
    std::string buf_;
    size_t pos_ = 0;
    bool fim_ = false;
    CURLcode resultado_ = CURLE_OK;
    long status_ = 0;
    std::string statusLinha_;
    std::string corpoErro_;
    size_t bytes_ = 0;
    std::chrono::steady_clock::time_point ultimaPintura_;
};

// Input iterator over CorpoHttp for nlohmann's SAX reader.
class IterCorpo {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    explicit IterCorpo(CorpoHttp* c = nullptr) : c_(c) {}
    char operator*() const { return c_->Atual(); }
    IterCorpo& operator++() {
        c_->Avanca();
        return *this;
    }
    IterCorpo operator++(int) {
        IterCorpo t = *this;
        c_->Avanca();
        return t;
    }
    // Only ever compared with the end iterator (c_ == nullptr).
    bool operator==(const IterCorpo& o) const {
        bool fimA = !c_ || c_->NoFim();
        bool fimB = !o.c_ || o.c_->NoFim();
        return fimA == fimB;
    }
    bool operator!=(const IterCorpo& o) const { return !(*this == o); }

  private:
    CorpoHttp* c_;
};

// ---------------------------------------------------------------------------
// Reads the answer object:
//   {"result": ..., "params": [{"name": ..., "kind": ..., "value": ...}, ...]}
// A dataset value is {"fields": [...], "count": n, "rows": [[...], ...]}.
class LeitorResposta {
  public:
    using json_t = json;
    explicit LeitorResposta(TDWParams& p) : params_(p) {}

    bool temResult = false;
    std::string result;
    std::string erro;                // malformed answer
    bool parou = false;              // stopped on purpose (AntesDosDados)
    std::exception_ptr excecaoSink;  // raised by a sink

    bool null() { return Valor(TValor::Tipo::Nulo, {}); }
    bool boolean(bool v) { return Valor(TValor::Tipo::Logico, v ? "true" : "false"); }
    bool number_integer(json::number_integer_t v) { return Valor(TValor::Tipo::Numero, std::to_string(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return Valor(TValor::Tipo::Numero, std::to_string(v)); }
    bool number_float(json::number_float_t, const json::string_t& s) {
        return Valor(TValor::Tipo::Numero, s);
    }
    bool string(json::string_t& s) { return Valor(TValor::Tipo::Texto, std::move(s)); }
    bool binary(json::binary_t&) { return Valor(TValor::Tipo::Nulo, {}); }

    bool key(json::string_t& k) {
        chave_ = std::move(k);
        return true;
    }

    bool start_object(std::size_t) {
        if (pilha_.empty()) {
            pilha_.push_back(F::Raiz);
            return true;
        }
        switch (pilha_.back()) {
            case F::Params:
                nomeParam_.clear();
                param_ = nullptr;
                pilha_.push_back(F::Param);
                return true;
            case F::Param:
                if (chave_ == "value" && param_ && param_->Saida() && param_->Tipo() == TTipoValor::DataSet) {
                    if (!Portao()) return false;
                    defs_.clear();
                    campos_.reset();
                    total_ = -1;
                    pilha_.push_back(F::Ds);
                    return true;
                }
                break;
            case F::Fields:
                campo_ = TCampoDef{};
                pilha_.push_back(F::Campo);
                return true;
            case F::Rows:
            case F::Linha:
                return Falha("célula ou linha de dados inválida no conjunto \"" + nomeParam_ + "\"");
            default:
                break;
        }
        pilha_.push_back(F::Pula);
        return true;
    }

    bool end_object() {
        F f = pilha_.back();
        pilha_.pop_back();
        if (f == F::Campo) {
            if (campo_.nome.empty()) return Falha("campo sem nome no conjunto \"" + nomeParam_ + "\"");
            defs_.push_back(std::move(campo_));
        } else if (f == F::Ds) {
            if (!campos_ && !IniciaDs()) return false;
            try {
                param_->Sink().Fim();
            } catch (...) {
                excecaoSink = std::current_exception();
                return false;
            }
            param_->MarcaRecebido();
        }
        return true;
    }

    bool start_array(std::size_t) {
        if (pilha_.empty()) return Falha("a resposta não é um objeto");
        switch (pilha_.back()) {
            case F::Raiz:
                if (chave_ == "params") {
                    pilha_.push_back(F::Params);
                    return true;
                }
                break;
            case F::Ds:
                if (chave_ == "fields") {
                    pilha_.push_back(F::Fields);
                    return true;
                }
                if (chave_ == "rows") {
                    if (!campos_ && !IniciaDs()) return false;
                    pilha_.push_back(F::Rows);
                    return true;
                }
                break;
            case F::Param:
                if (chave_ == "value" && param_ && param_->Saida())
                    return Falha("valor inválido para o parâmetro \"" + nomeParam_ + "\"");
                break;
            case F::Rows:
                linha_.clear();
                pilha_.push_back(F::Linha);
                return true;
            case F::Linha:
                return Falha("célula inválida no conjunto \"" + nomeParam_ + "\"");
            default:
                break;
        }
        pilha_.push_back(F::Pula);
        return true;
    }

    bool end_array() {
        F f = pilha_.back();
        pilha_.pop_back();
        if (f == F::Linha) {
            if (linha_.size() != campos_->Count())
                return Falha("linha com " + std::to_string(linha_.size()) + " valores para " +
                             std::to_string(campos_->Count()) + " campos no conjunto \"" + nomeParam_ + "\"");
            try {
                param_->Sink().Linha(TLinha(*campos_, linha_));
            } catch (...) {
                excecaoSink = std::current_exception();
                return false;
            }
        }
        return true;
    }

    bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception& e) {
        if (erro.empty()) erro = "Resposta inválida do servidor (posição " + std::to_string(pos) + ")";
        return false;
    }

  private:
    enum class F { Raiz, Params, Param, Ds, Fields, Campo, Rows, Linha, Pula };

    bool Falha(std::string msg) {
        erro = "Resposta inválida do servidor: " + std::move(msg);
        return false;
    }

    // A whole number the format itself needs (a dataset's row count, a field's size);
    // nullopt for any other number, which makes the answer malformed. Nothing may be
    // thrown out of the reader's callbacks.
    static std::optional<int64_t> Inteiro(TValor::Tipo t, const std::string& txt) {
        try {
            return TValor(t, txt).AsLargeInt();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    bool Valor(TValor::Tipo t, std::string txt) {
        if (pilha_.empty()) return Falha("a resposta não é um objeto");
        switch (pilha_.back()) {
            case F::Raiz:
                if (chave_ == "result") {
                    result = std::move(txt);
                    temResult = true;
                }
                return true;
            case F::Param:
                if (chave_ == "name") {
                    nomeParam_ = txt;
                    param_ = params_.ItemsString(txt);
                } else if (chave_ == "value" && param_ && param_->Saida()) {
                    if (param_->Tipo() == TTipoValor::DataSet) {
                        if (t == TValor::Tipo::Nulo) return true;
                        return Falha("conjunto de dados esperado no parâmetro \"" + nomeParam_ + "\"");
                    }
                    if (t == TValor::Tipo::Nulo)
                        param_->SetRecebido({}, false);
                    else
                        param_->SetRecebido(txt, t == TValor::Tipo::Numero);
                }
                return true;
            case F::Ds:
                if (chave_ == "count" && t == TValor::Tipo::Numero) {
                    const auto n = Inteiro(t, txt);
                    if (!n) return Falha("contagem inválida no conjunto \"" + nomeParam_ + "\"");
                    total_ = *n;
                }
                return true;
            case F::Campo:
                if (chave_ == "name")
                    campo_.nome = txt;
                else if (chave_ == "type")
                    campo_.tipo = Minusculas(txt);
                else if (chave_ == "size" && t == TValor::Tipo::Numero) {
                    const auto n = Inteiro(t, txt);
                    if (!n || *n < 0 || *n > std::numeric_limits<int>::max())
                        return Falha("tamanho inválido do campo \"" + campo_.nome + "\" no conjunto \"" +
                                     nomeParam_ + "\"");
                    campo_.tamanho = int(*n);
                }
                return true;
            case F::Rows:
                return Falha("linha inválida no conjunto \"" + nomeParam_ + "\"");
            case F::Linha:
                linha_.emplace_back(t, std::move(txt));
                return true;
            default:
                return true;
        }
    }

    bool Portao() {
        if (portaoVisto_ || !params_.AntesDosDados) return true;
        portaoVisto_ = true;
        switch (params_.AntesDosDados()) {
            case TAntesDosDados::Segue:
                return true;
            case TAntesDosDados::Para:
                parou = true;
                return false;
            case TAntesDosDados::Erro:
                return Falha("o resultado deve vir antes dos dados");
        }
        return true;
    }

    bool IniciaDs() {
        campos_ = std::make_shared<TCampos>(std::move(defs_));
        defs_.clear();
        try {
            param_->Sink().Inicio(campos_, total_);
        } catch (...) {
            excecaoSink = std::current_exception();
            return false;
        }
        return true;
    }

    TDWParams& params_;
    std::vector<F> pilha_;
    std::string chave_;
    std::string nomeParam_;
    TJSONParam* param_ = nullptr;
    std::vector<TCampoDef> defs_;
    TCampoDef campo_;
    TCamposPtr campos_;
    int64_t total_ = -1;
    std::vector<TValor> linha_;
    bool portaoVisto_ = false;
};

// ---------------------------------------------------------------------------
std::string ValorJson(TJSONParam& p) {
    if (p.IsNull()) return "null";
    json v;
    switch (p.Tipo()) {
        case TTipoValor::Integer:
        case TTipoValor::LargeInt:
        case TTipoValor::Float:
        case TTipoValor::Currency:
            // Numbers go as written (exact decimal text), when they are numbers.
            if (p.Numerico()) return p.AsString();
            v = p.AsString();
            break;
        case TTipoValor::Boolean:
            return p.AsString() == "true" ? "true" : "false";
        case TTipoValor::DataSet:
            // Built by the caller as the dataset object (SetDataSet).
            return p.AsString();
        default:
            v = p.AsString();
            break;
    }
    // An encoded value travels 7-bit clean: every non-ASCII character escaped.
    return v.dump(-1, ' ', p.Encoded(), json::error_handler_t::replace);
}

std::string MontaPedido(const std::string& evento, bool pureJson, const TRESTClientPoolerCfg& cfg,
                        TDWParams& params) {
    std::string s =
        "{\"event\":" + json(evento).dump() + ",\"mode\":\"" + (pureJson ? "json" : "dataware") +
        "\",\"welcome\":" + json(cfg.WelcomeMessage).dump(-1, ' ', true, json::error_handler_t::replace) +
        ",\"charset\":\"" + NomeEncoding(cfg.Encoding) + "\",\"params\":[";
    for (size_t i = 0; i < params.Count(); ++i) {
        TJSONParam& p = params.Items(i);
        if (i) s += ',';
        s += "{\"name\":" + json(p.ParamName()).dump(-1, ' ', true, json::error_handler_t::replace) +
             ",\"direction\":\"" + NomeDirecao(p.Direcao()) + "\",\"kind\":\"" + NomeTipo(p.Tipo()) +
             "\",\"encoded\":" + (p.Encoded() ? "true" : "false");
        // A dataset goes only as an in-parameter the caller filled (none is declared in-out).
        if (p.Entrada() && (p.Tipo() != TTipoValor::DataSet || !p.IsNull()))
            s += ",\"value\":" + ValorJson(p);
        s += '}';
    }
    s += "]}";
    return s;
}

void Registra(const TRESTClientPoolerCfg& cfg, const std::string& url, const std::string& evento, long status,
              size_t bytes, long long ms, const std::string& erro) {
    if (cfg.ArquivoLog.empty()) return;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char quando[32];
    std::strftime(quando, sizeof quando, "%d-%m %H:%M:%S", &tm);
    std::string linha = std::string(quando) + " POST " + url + " " + evento +
                        " status=" + std::to_string(status) + " bytes=" + std::to_string(bytes) +
                        " ms=" + std::to_string(ms);
    if (!erro.empty()) linha += " erro=" + erro;
    AnexaLog(cfg.ArquivoLog, linha + "\n");
}

struct Easy {
    CURL* h = curl_easy_init();
    curl_slist* cab = nullptr;
    ~Easy() {
        if (cab) curl_slist_free_all(cab);
        if (h) curl_easy_cleanup(h);
    }
};

}  // namespace

TEncoding EncodingDeNome(const std::string& nome) {
    std::string n = Minusculas(nome);
    if (n == "utf8") return TEncoding::UTF8;
    if (n == "ansi") return TEncoding::ANSI;
    return TEncoding::ASCII;
}

const char* NomeEncoding(TEncoding e) {
    switch (e) {
        case TEncoding::UTF8:
            return "UTF-8";
        case TEncoding::ANSI:
            return "ANSI";
        default:
            return "ASCII";
    }
}

bool LeResposta(std::string_view corpo, TDWParams& params, std::string& result, std::string& erro) {
    LeitorResposta leitor(params);
    json::sax_parse(corpo.begin(), corpo.end(), &leitor);
    if (leitor.excecaoSink) std::rethrow_exception(leitor.excecaoSink);
    erro.clear();
    if (!leitor.parou && !leitor.erro.empty())
        erro = leitor.erro;
    else if (!leitor.parou && !leitor.temResult)
        erro = "Resposta inválida do servidor: sem \"result\"";
    if (erro.empty()) result = leitor.result;
    return erro.empty();
}

std::string TRESTClientPooler::Url(const std::string& evento) const {
    std::string host = Cfg.Host;
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    std::string path = Cfg.UrlPath;
    while (!path.empty() && path.back() == '/') path.pop_back();
    if (!path.empty() && path.front() != '/') path = "/" + path;
    return std::string(Cfg.TipoRequest == TTipoRequest::Https ? "https" : "http") + "://" + host + ":" +
           std::to_string(Cfg.Porta) + path + "/" + evento;
}

bool TRESTClientPooler::Executa(const std::string& evento, bool pureJson, TDWParams& params,
                                std::string& erro, std::string& native) {
    zorbal::curl::IniciaGlobal();
    erro.clear();
    auto inicio = std::chrono::steady_clock::now();
    const std::string url = Url(evento);
    const std::string corpo = MontaPedido(evento, pureJson, Cfg, params);

    Easy e;
    if (!e.h) {
        erro = "Falha ao iniciar o cliente HTTP";
        return false;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(e.h, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(e.h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e.h, CURLOPT_POST, 1L);
    curl_easy_setopt(e.h, CURLOPT_POSTFIELDS, corpo.c_str());
    curl_easy_setopt(e.h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
    curl_easy_setopt(e.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e.h, CURLOPT_TIMEOUT_MS, long(std::max(1, Cfg.RequestTimeOut)));
    curl_easy_setopt(e.h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e.h, CURLOPT_PROXY, "");  // no proxy, whatever the environment says
    curl_easy_setopt(e.h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e.h, CURLOPT_PROTOCOLS_STR, "http,https");
    if (Cfg.DataCompression) curl_easy_setopt(e.h, CURLOPT_ACCEPT_ENCODING, "");
    if (!Cfg.UserAgent.empty()) curl_easy_setopt(e.h, CURLOPT_USERAGENT, Cfg.UserAgent.c_str());
    if (Cfg.AutenticacaoBasica) {
        curl_easy_setopt(e.h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(e.h, CURLOPT_USERNAME, Cfg.UserName.c_str());
        curl_easy_setopt(e.h, CURLOPT_PASSWORD, Cfg.Password.c_str());
    }
    if (Cfg.TipoRequest == TTipoRequest::Https) {
        curl_easy_setopt(e.h, CURLOPT_SSL_VERIFYPEER, Cfg.VerificaCertificado ? 1L : 0L);
        curl_easy_setopt(e.h, CURLOPT_SSL_VERIFYHOST, Cfg.VerificaCertificado ? 2L : 0L);
        if (!Cfg.ArquivoCA.empty()) curl_easy_setopt(e.h, CURLOPT_CAINFO, Cfg.ArquivoCA.c_str());
    }
    e.cab = curl_slist_append(e.cab, "Content-Type: application/json; charset=utf-8");
    e.cab = curl_slist_append(e.cab, "Accept: application/json");
    e.cab = curl_slist_append(e.cab, "Expect:");
    curl_easy_setopt(e.h, CURLOPT_HTTPHEADER, e.cab);

    LeitorResposta leitor(params);
    std::exception_ptr excecao;
    long status = 0;
    size_t bytes = 0;
    {
        CorpoHttp resposta(e.h);
        resposta.EsperaStatus();
        if (resposta.Status() >= 200 && resposta.Status() < 300) {
            json::sax_parse(IterCorpo(&resposta), IterCorpo(), &leitor);
        }
        // Let a transfer that the reader left early finish only when it already has.
        if (leitor.erro.empty() && !leitor.parou && !leitor.excecaoSink) {
            while (!resposta.NoFim()) resposta.Avanca();
        }
        status = resposta.Status();
        bytes = resposta.Bytes();
        excecao = leitor.excecaoSink;
        if (resposta.Fim() && resposta.Resultado() != CURLE_OK) {
            erro = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(resposta.Resultado()));
        } else if (status < 200 || status >= 300) {
            erro = resposta.StatusLinha().empty() ? std::string("Sem resposta do servidor")
                                                  : resposta.StatusLinha();
        } else if (!excecao && !leitor.parou && !leitor.erro.empty()) {
            erro = leitor.erro;
        } else if (!excecao && !leitor.parou && !leitor.temResult) {
            erro = "Resposta inválida do servidor: sem \"result\"";
        }
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio)
                  .count();
    Registra(Cfg, url, evento, status, bytes, ms, erro);
    if (excecao) std::rethrow_exception(excecao);
    if (erro.empty()) native = leitor.result;
    return erro.empty();
}

}  // namespace rest
