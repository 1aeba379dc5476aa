#include "platform/sat/SatDriver.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <thread>

namespace zorbal::sat {

// ---- the library ---------------------------------------------------------------------------

// The function set of the SAT requirements (application interface), C calling convention.
extern "C" {
using FnAtivarSAT = const char* (*)(int, int, char*, char*, int);
using FnComunicarCertificado = const char* (*)(int, char*, char*);
using FnEnviarDadosVenda = const char* (*)(int, char*, char*);
using FnCancelarUltimaVenda = const char* (*)(int, char*, char*, char*);
using FnConsultarSAT = const char* (*)(int);
using FnTesteFimAFim = const char* (*)(int, char*, char*);
using FnConsultarStatusOperacional = const char* (*)(int, char*);
using FnConsultarNumeroSessao = const char* (*)(int, char*, int);
using FnConfigurarInterfaceDeRede = const char* (*)(int, char*, char*);
using FnAssociarAssinatura = const char* (*)(int, char*, char*, char*);
using FnCodigo = const char* (*)(int, char*);  // AtualizarSoftwareSAT, ExtrairLogs, Bloquear, Desbloquear
using FnTrocarCodigoDeAtivacao = const char* (*)(int, char*, int, char*, char*);
}

class TBibliotecaSat {
  public:
    explicit TBibliotecaSat(const std::string& caminho) : caminho_(caminho) {
        h_ = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~TBibliotecaSat() {
        if (h_) dlclose(h_);
    }
    bool Carregada() const { return h_ != nullptr; }
    // The function, or nullptr with `erro` filled.
    template <class F>
    F Funcao(const char* nome, std::string& erro) const {
        if (!h_) {
            erro = "SAT: biblioteca " + caminho_ + " não encontrada";
            return nullptr;
        }
        void* s = dlsym(h_, nome);
        if (!s) erro = "SAT: função " + std::string(nome) + " não encontrada na biblioteca " + caminho_;
        return reinterpret_cast<F>(s);
    }

  private:
    std::string caminho_;
    void* h_ = nullptr;
};

namespace {

// A writable copy of a text for the library's char* parameters.
struct TArg {
    explicit TArg(const std::string& s) : v(s.begin(), s.end()) { v.push_back('\0'); }
    char* p() { return v.data(); }
    std::vector<char> v;
};

bool gravaSincronizado(const std::string& caminho, const std::string& conteudo, bool sincroniza = true) {
    // Written beside, synced, renamed: the record on disk is the old one or the new one.
    const std::string tmp = caminho + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, conteudo.data(), conteudo.size()) == ssize_t(conteudo.size()) &&
              (!sincroniza || ::fsync(fd) == 0);
    ::close(fd);
    if (!ok || std::rename(tmp.c_str(), caminho.c_str()) != 0) return false;
    if (!sincroniza) return true;
    const auto barra = caminho.find_last_of('/');
    if (barra != std::string::npos) {
        int d = ::open(caminho.substr(0, barra + 1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d >= 0) {
            ::fsync(d);
            ::close(d);
        }
    }
    return true;
}

TFuncaoSat funcaoPorNome(const std::string& nome) {
    for (int i = 0; i <= int(TFuncaoSat::TrocarCodigoDeAtivacao); ++i)
        if (nome == NomeFuncao(TFuncaoSat(i))) return TFuncaoSat(i);
    return TFuncaoSat::ConsultarSAT;
}

}  // namespace

std::string FormataSessao(const TSessaoSat& s) {
    return std::to_string(s.sessao) + "|" + NomeFuncao(s.funcao) + "|" + s.etiqueta + "\n";
}

TSessaoSat LeSessao(const std::string& linha) {
    TSessaoSat s;
    std::istringstream in(linha);
    std::string num, fn;
    if (!std::getline(in, num, '|') || !std::getline(in, fn, '|')) return s;
    std::getline(in, s.etiqueta);
    try {
        s.sessao = std::stoi(num);
    } catch (...) {
        return {};
    }
    s.funcao = funcaoPorNome(fn);
    return s;
}

// ---- the driver ----------------------------------------------------------------------------

TSatDriver::TSatDriver() = default;
TSatDriver::~TSatDriver() = default;

bool TSatDriver::Disponivel() const { return p_.modeloLib != 0; }

void TSatDriver::Configura(const TSatParametros& p) {
    std::lock_guard<std::mutex> l(chamada_);
    if (p.pathDll != p_.pathDll) lib_.reset();
    p_ = p;
    // The last session of the previous run is never taken again.
    ultimaSessao_ = SessaoPendente().sessao;
}

bool TSatDriver::Carrega() {
    if (p_.modeloLib == 0) {
        erro_ = "SAT: nenhuma biblioteca configurada";
        return false;
    }
    if (!lib_ || !lib_->Carregada()) lib_ = std::make_unique<TBibliotecaSat>(p_.pathDll);
    if (!lib_->Carregada()) {
        erro_ = "SAT: biblioteca " + p_.pathDll + " não encontrada";
        const char* motivo = dlerror();
        Registra(erro_ + " (" + std::string(motivo ? motivo : "") + ")");
        return false;
    }
    return true;
}

int TSatDriver::Inicializar() {
    TResposta r = ConsultarSAT();
    if (!r.Valida()) {
        erro_ = r.Erro();
        return -1;
    }
    return 0;
}

int TSatDriver::NovaSessao() {
    // Straight from the system's random source each time: a generator state copied into
    // another process (fork) or restored would hand out the same numbers again.
    std::random_device fonte;
    std::uniform_int_distribution<int> d(1, 999999);
    int s;
    do s = p_.sorteiaSessao ? p_.sorteiaSessao() : d(fonte);
    while (s == ultimaSessao_);
    ultimaSessao_ = s;
    return s;
}

void TSatDriver::Registra(const std::string& linha) {
    if (p_.arqLog.empty()) return;
    std::ofstream f(p_.arqLog, std::ios::app);
    if (!f) return;
    auto agora = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char ts[32];
    std::strftime(ts, sizeof ts, "%d/%m/%Y %H:%M:%S", std::localtime(&agora));
    f << ts << " " << linha << "\n";
}

template <class F>
ISat::TResposta TSatDriver::Chama(TFuncaoSat f, const std::string& etiqueta, F&& chamada) {
    std::unique_lock<std::mutex> l(chamada_);
    if (!Carrega()) return TResposta::Falha(f, erro_);
    // A unit refuses a session number among those of its recent calls (xx097) without doing
    // anything. The numbers are drawn at random from six digits, so now and then one comes
    // again: the call then goes again under a new number.
    for (int tentativa = 1;; ++tentativa) {
        TResposta r = ChamaUmaVez(f, etiqueta, chamada);
        if (tentativa >= kTentativasSessao || !r.Valida() || r.Codigo() % 1000 != kSessaoRecusada) return r;
        Registra("sessao " + std::to_string(r.Sessao()) + " recusada pelo SAT: nova sessao");
    }
}

template <class F>
ISat::TResposta TSatDriver::ChamaUmaVez(TFuncaoSat f, const std::string& etiqueta, F& chamada) {
    std::string erroFn;
    const int sessao = NovaSessao();
    // The record goes to disk before the unit is asked anything. A sale or a cancellation
    // keeps its record until the caller ends it; the other calls write theirs beside it, so
    // a status query at start-up never hides the sale whose answer was lost.
    const bool documento = f == TFuncaoSat::EnviarDadosVenda || f == TFuncaoSat::CancelarUltimaVenda;
    const std::string arq = p_.arqSessao.empty() ? std::string() : p_.arqSessao + (documento ? "" : ".ult");
    // Only a sale's or a cancellation's record must be on the disk before the unit works; the
    // others are kept for the log (their numbers come from the random source, not from it).
    if (!arq.empty() && !gravaSincronizado(arq, FormataSessao({sessao, f, etiqueta}), documento)) {
        erro_ = "SAT: não foi possível gravar a sessão em " + arq;
        return TResposta::Falha(f, erro_);
    }
    Registra(std::string("envio ") + NomeFuncao(f) + " sessao " + std::to_string(sessao));
    auto tarefa = std::async(std::launch::async, [&]() -> std::optional<std::string> {
        const char* r = chamada(sessao, erroFn);
        if (!r) return std::nullopt;
        return std::string(r);
    });
    using namespace std::chrono_literals;
    while (tarefa.wait_for(15ms) != std::future_status::ready)
        if (p_.bombear) p_.bombear();
    std::optional<std::string> texto = tarefa.get();
    if (!texto) {
        erro_ = erroFn.empty() ? std::string("SAT: a biblioteca não respondeu") : erroFn;
        Registra(erro_);
        return TResposta::Falha(f, erro_);
    }
    Registra(std::string("resposta ") + NomeFuncao(f) + " " + texto->substr(0, 200));
    TResposta r = TResposta::Ler(f, *texto);
    if (!r.Valida()) erro_ = "SAT: " + r.Erro();
    return r;
}

#define SAT_FN(tipo, nome)                      \
    auto fn = lib_->Funcao<tipo>(nome, erroFn); \
    if (!fn) return static_cast<const char*>(nullptr)

ISat::TResposta TSatDriver::ConsultarSAT() {
    return Chama(TFuncaoSat::ConsultarSAT, "", [&](int s, std::string& erroFn) {
        SAT_FN(FnConsultarSAT, "ConsultarSAT");
        return fn(s);
    });
}

ISat::TResposta TSatDriver::ConsultarStatusOperacional(const std::string& cod) {
    return Chama(TFuncaoSat::ConsultarStatusOperacional, "", [&](int s, std::string& erroFn) {
        SAT_FN(FnConsultarStatusOperacional, "ConsultarStatusOperacional");
        TArg c(cod);
        return fn(s, c.p());
    });
}

ISat::TResposta TSatDriver::EnviarDadosVenda(const std::string& cod, const std::string& dados,
                                             const std::string& etiqueta) {
    return Chama(TFuncaoSat::EnviarDadosVenda, etiqueta, [&](int s, std::string& erroFn) {
        SAT_FN(FnEnviarDadosVenda, "EnviarDadosVenda");
        TArg c(cod), d(dados);
        return fn(s, c.p(), d.p());
    });
}

ISat::TResposta TSatDriver::CancelarUltimaVenda(const std::string& cod, const std::string& chave,
                                                const std::string& dados, const std::string& etiqueta) {
    return Chama(TFuncaoSat::CancelarUltimaVenda, etiqueta, [&](int s, std::string& erroFn) {
        SAT_FN(FnCancelarUltimaVenda, "CancelarUltimaVenda");
        TArg c(cod), k(chave), d(dados);
        return fn(s, c.p(), k.p(), d.p());
    });
}

ISat::TResposta TSatDriver::ConsultarNumeroSessao(const std::string& cod, int sessao, TFuncaoSat funcao) {
    TResposta bruta = Chama(TFuncaoSat::ConsultarNumeroSessao, "", [&](int s, std::string& erroFn) {
        SAT_FN(FnConsultarNumeroSessao, "ConsultarNumeroSessao");
        TArg c(cod);
        return fn(s, c.p(), sessao);
    });
    if (bruta.Valida() || bruta.Texto().empty()) return bruta;
    TResposta r = TResposta::LerConsultaSessao(funcao, bruta.Texto());
    if (r.Valida()) erro_.clear();
    return r;
}

ISat::TResposta TSatDriver::AtivarSAT(int sub, const std::string& cod, const std::string& cnpj, int cUF) {
    return Chama(TFuncaoSat::AtivarSAT, "", [&](int s, std::string& erroFn) {
        SAT_FN(FnAtivarSAT, "AtivarSAT");
        TArg c(cod), j(cnpj);
        return fn(s, sub, c.p(), j.p(), cUF);
    });
}

ISat::TResposta TSatDriver::AssociarAssinatura(const std::string& cod, const std::string& cnpjs,
                                               const std::string& assinatura) {
    return Chama(TFuncaoSat::AssociarAssinatura, "", [&](int s, std::string& erroFn) {
        SAT_FN(FnAssociarAssinatura, "AssociarAssinatura");
        TArg c(cod), j(cnpjs), a(assinatura);
        return fn(s, c.p(), j.p(), a.p());
    });
}

#define SAT_SO_CODIGO(metodo, nome)                                            \
    ISat::TResposta TSatDriver::metodo(const std::string& cod) {               \
        return Chama(TFuncaoSat::metodo, "", [&](int s, std::string& erroFn) { \
            SAT_FN(FnCodigo, nome);                                            \
            TArg c(cod);                                                       \
            return fn(s, c.p());                                               \
        });                                                                    \
    }
SAT_SO_CODIGO(DesbloquearSAT, "DesbloquearSAT")
SAT_SO_CODIGO(BloquearSAT, "BloquearSAT")
SAT_SO_CODIGO(AtualizarSoftwareSAT, "AtualizarSoftwareSAT")
SAT_SO_CODIGO(ExtrairLogs, "ExtrairLogs")

ISat::TResposta TSatDriver::TesteFimAFim(const std::string& cod, const std::string& dados) {
    return Chama(TFuncaoSat::TesteFimAFim, "", [&](int s, std::string& erroFn) {
        SAT_FN(FnTesteFimAFim, "TesteFimAFim");
        TArg c(cod), d(dados);
        return fn(s, c.p(), d.p());
    });
}

TSessaoSat TSatDriver::SessaoPendente() const {
    if (p_.arqSessao.empty()) return {};
    std::ifstream f(p_.arqSessao);
    std::string linha;
    if (!f || !std::getline(f, linha)) return {};
    return LeSessao(linha);
}

bool TSatDriver::ConcluiSessao() {
    if (p_.arqSessao.empty()) return true;
    // Not synced: the caller ends the record once the answer is acted on (the CF-e committed
    // to the database, or the refusal told). Lost by a power cut, the old record is still
    // there at the next start; the unit is asked for that session, answers the same CF-e,
    // and it is stored again over itself (same row) -- nothing is issued twice. The next
    // sale's record (synced, with its folder) makes this one durable anyway.
    return gravaSincronizado(p_.arqSessao, "", false);
}

}  // namespace zorbal::sat
