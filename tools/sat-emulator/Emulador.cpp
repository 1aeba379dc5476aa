// The SAT emulator: a shared library with the SAT function set (SAT requirements,
// application interface), loaded by the terminal exactly as a vendor's library. Every
// function answers a '|'-separated text with the real codes; the state lives in a file so
// a restart (of the terminal or of the "unit") keeps the numbering, the last sale and the
// answers by session. See README.md for the fault switches.
#include "Emulador.h"

#include <date/tz.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "common/Estados.h"

namespace sat_emulador {

namespace {

std::string pastaDaBiblioteca() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PastaEstado), &info) && info.dli_fname) {
        std::string p = info.dli_fname;
        auto b = p.find_last_of('/');
        if (b != std::string::npos) return p.substr(0, b + 1);
    }
    return "./";
}

std::string arqEstado() { return PastaEstado() + "sat-emulador.json"; }
std::string arqFalhas() { return PastaEstado() + "sat-emulador.falhas"; }

bool gravaSincronizado(const std::string& caminho, const std::string& conteudo, bool sincroniza = true) {
    const std::string tmp = caminho + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, conteudo.data(), conteudo.size()) == ssize_t(conteudo.size()) &&
              (!sincroniza || ::fsync(fd) == 0);
    ::close(fd);
    return ok && std::rename(tmp.c_str(), caminho.c_str()) == 0;
}

std::tm paraTm(const std::string& dh) {
    std::tm t{};
    if (dh.size() < 14) return t;
    t.tm_year = std::stoi(dh.substr(0, 4)) - 1900;
    t.tm_mon = std::stoi(dh.substr(4, 2)) - 1;
    t.tm_mday = std::stoi(dh.substr(6, 2));
    t.tm_hour = std::stoi(dh.substr(8, 2));
    t.tm_min = std::stoi(dh.substr(10, 2));
    t.tm_sec = std::stoi(dh.substr(12, 2));
    return t;
}

std::string deTm(const std::tm& t) {
    char b[32];
    std::strftime(b, sizeof b, "%Y%m%d%H%M%S", &t);
    return b;
}

}  // namespace

std::string PastaEstado() {
    if (const char* d = std::getenv("SAT_EMULADOR_DIR"); d && *d) {
        std::string p = d;
        if (p.back() != '/') p += '/';
        return p;
    }
    return pastaDaBiblioteca();
}

std::string Agora(const Estado& e) {
    if (const char* a = std::getenv("SAT_EMULADOR_AGORA"); a && std::string(a).size() == 14) return a;
    const TEstado* uf = EstadoDoCodigo(std::atoi(e.cUF.c_str()));
    const date::time_zone* z = date::locate_zone(uf ? uf->zona : std::string_view("America/Sao_Paulo"));
    const auto local = z->to_local(date::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
    return date::format("%Y%m%d%H%M%S", local);
}

std::string SomaSegundos(const std::string& dh, int64_t s) {
    std::tm t = paraTm(dh);
    t.tm_isdst = 0;
    std::time_t x = timegm(&t) + s;
    std::tm r{};
    gmtime_r(&x, &r);
    return deTm(r);
}

int64_t SegundosEntre(const std::string& de, const std::string& ate) {
    std::tm a = paraTm(de), b = paraTm(ate);
    return int64_t(timegm(&b)) - int64_t(timegm(&a));
}

Estado LeEstado() {
    Estado e;
    std::ifstream f(arqEstado());
    if (!f) return e;
    try {
        nlohmann::json j = nlohmann::json::parse(f);
        auto s = [&](const char* k, std::string& v) {
            if (j.contains(k)) v = j[k].get<std::string>();
        };
        auto i = [&](const char* k, int& v) {
            if (j.contains(k)) v = j[k].get<int>();
        };
        if (j.contains("ativado")) e.ativado = j["ativado"].get<bool>();
        s("codigoAtivacao", e.codigoAtivacao);
        s("cnpjEmitente", e.cnpjEmitente);
        s("ieEmitente", e.ieEmitente);
        s("nomeEmitente", e.nomeEmitente);
        s("fantasiaEmitente", e.fantasiaEmitente);
        s("cUF", e.cUF);
        s("serie", e.serie);
        s("versaoSB", e.versaoSB);
        s("versaoLayout", e.versaoLayout);
        i("tpAmb", e.tpAmb);
        s("cnpjSwHouse", e.cnpjSwHouse);
        s("assinaturaAC", e.assinaturaAC);
        i("estadoOperacao", e.estadoOperacao);
        i("ultimoCFe", e.ultimoCFe);
        i("primeiroCFe", e.primeiroCFe);
        s("dhUltimoCFe", e.dhUltimoCFe);
        s("chaveUltimaVenda", e.chaveUltimaVenda);
        s("dhUltimaVenda", e.dhUltimaVenda);
        s("docUltimaVenda", e.docUltimaVenda);
        s("vCFeUltimaVenda", e.vCFeUltimaVenda);
        if (j.contains("ultimaVendaCancelada"))
            e.ultimaVendaCancelada = j["ultimaVendaCancelada"].get<bool>();
        if (j.contains("respostas"))
            for (auto& [k, v] : j["respostas"].items()) e.respostas[std::stoi(k)] = v.get<std::string>();
        if (j.contains("ordemSessoes")) e.ordemSessoes = j["ordemSessoes"].get<std::vector<int>>();
        if (j.contains("log")) e.log = j["log"].get<std::vector<std::string>>();
    } catch (const std::exception&) {
        // A damaged state file is the state of a new unit; the old one is kept aside.
        std::rename(arqEstado().c_str(), (arqEstado() + ".danificado").c_str());
    }
    return e;
}

bool GravaEstado(const Estado& e, bool sincroniza) {
    nlohmann::json j;
    j["ativado"] = e.ativado;
    j["codigoAtivacao"] = e.codigoAtivacao;
    j["cnpjEmitente"] = e.cnpjEmitente;
    j["ieEmitente"] = e.ieEmitente;
    j["nomeEmitente"] = e.nomeEmitente;
    j["fantasiaEmitente"] = e.fantasiaEmitente;
    j["cUF"] = e.cUF;
    j["serie"] = e.serie;
    j["versaoSB"] = e.versaoSB;
    j["versaoLayout"] = e.versaoLayout;
    j["tpAmb"] = e.tpAmb;
    j["cnpjSwHouse"] = e.cnpjSwHouse;
    j["assinaturaAC"] = e.assinaturaAC;
    j["estadoOperacao"] = e.estadoOperacao;
    j["ultimoCFe"] = e.ultimoCFe;
    j["primeiroCFe"] = e.primeiroCFe;
    j["dhUltimoCFe"] = e.dhUltimoCFe;
    j["chaveUltimaVenda"] = e.chaveUltimaVenda;
    j["dhUltimaVenda"] = e.dhUltimaVenda;
    j["docUltimaVenda"] = e.docUltimaVenda;
    j["vCFeUltimaVenda"] = e.vCFeUltimaVenda;
    j["ultimaVendaCancelada"] = e.ultimaVendaCancelada;
    nlohmann::json r = nlohmann::json::object();
    for (auto& [k, v] : e.respostas) r[std::to_string(k)] = v;
    j["respostas"] = r;
    j["ordemSessoes"] = e.ordemSessoes;
    j["log"] = e.log;
    return gravaSincronizado(arqEstado(), j.dump(), sincroniza);
}

Falhas LeFalhas() {
    Falhas f;
    auto aplica = [&](std::string l, bool arquivo) {
        while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
        if (l.empty() || l[0] == '#') return;
        std::string chave = l, valor;
        if (auto p = l.find('='); p != std::string::npos) {
            chave = l.substr(0, p);
            valor = l.substr(p + 1);
        }
        if (chave == "ocupado")
            f.ocupado = true;
        else if (chave == "bloqueado") {
            if (valor == "sefaz")
                f.bloqueio = BloqueioSefaz;
            else if (valor == "contribuinte")
                f.bloqueio = BloqueioContribuinte;
            else if (valor == "autonomo")
                f.bloqueio = BloqueioAutonomo;
            else if (valor == "desativacao")
                f.bloqueio = BloqueioDesativacao;
            f.bloqueioDoArquivo = arquivo;
        } else if (chave == "certificado-vencido")
            f.certificadoVencido = true;
        else if (chave == "sem-comunicacao")
            f.diasSemComunicacao = std::atoi(valor.c_str());
        else if (chave == "recusa-venda")
            f.recusaVenda = true;
        else if (chave == "recusa-proxima-venda" && arquivo)
            f.recusaProximaVenda = true;
        else if (chave == "morre")
            f.morreEm = valor;
        else if (chave == "morre-antes")
            f.morreAntes = valor;
        else if (chave == "ativacao")
            f.ativacao = std::atoi(valor.c_str()) % 1000;
        else if (chave == "atraso")
            f.atrasoMs = std::atoi(valor.c_str());
    };
    if (const char* env = std::getenv("SAT_EMULADOR_FALHAS")) {
        std::stringstream ss(env);
        std::string item;
        while (std::getline(ss, item, ',')) aplica(item, false);
    }
    std::ifstream arq(arqFalhas());
    std::string linha;
    while (std::getline(arq, linha)) aplica(linha, true);
    return f;
}

void RetiraFalha(const std::string& prefixo) {
    std::ifstream arq(arqFalhas());
    if (!arq) return;
    std::string linha, resto;
    while (std::getline(arq, linha))
        if (linha.rfind(prefixo, 0) != 0) resto += linha + "\n";
    arq.close();
    gravaSincronizado(arqFalhas(), resto);
}

}  // namespace sat_emulador

// ---- the library's functions ---------------------------------------------------------------------

using namespace sat_emulador;

namespace {

std::mutex gMutex;

// One answer buffer per calling thread: valid until that thread's next call.
const char* devolve(const std::string& s) {
    thread_local std::string buffer;
    buffer = s;
    return buffer.c_str();
}

std::string dois(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string cabecalho(int sessao, int prefixo, int sufixo, const std::string& msg) {
    char cod[16];
    std::snprintf(cod, sizeof cod, "%02d%03d", prefixo, sufixo);
    return std::to_string(sessao) + "|" + cod + "|" + msg + "|0000|";
}

void registra(Estado& e, const std::string& linha) {
    e.log.push_back(Agora(e) + " " + linha);
    if (e.log.size() > 500) e.log.erase(e.log.begin(), e.log.begin() + 100);
}

void guardaResposta(Estado& e, int sessao, const std::string& r) {
    e.respostas[sessao] = r;
    e.ordemSessoes.push_back(sessao);
    while (e.ordemSessoes.size() > 30) {
        e.respostas.erase(e.ordemSessoes.front());
        e.ordemSessoes.erase(e.ordemSessoes.begin());
    }
}

int estadoEfetivo(const Estado& e, const Falhas& f) {
    return f.bloqueio != Desbloqueado ? f.bloqueio : e.estadoOperacao;
}

// The common path of every function: lock, switches, activation code, session.
// `corpo` answers the text; the answer is stored by session and the state saved.
template <class F>
const char* executa(const char* funcao, int prefixo, int sessao, const char* cod, bool confereCodigo,
                    F&& corpo) {
    std::lock_guard<std::mutex> l(gMutex);
    Falhas f = LeFalhas();
    if (f.morreAntes == funcao) raise(SIGKILL);
    if (f.atrasoMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(f.atrasoMs));
    if (f.ocupado) return devolve(cabecalho(sessao, prefixo, 98, "SAT em processamento. Tente novamente."));
    Estado e = LeEstado();
    if (sessao <= 0 || sessao > 999999)
        return devolve(cabecalho(sessao, prefixo, 97, "Número de sessão inválido"));
    // A session already used is refused (and its first answer kept for ConsultarNumeroSessao).
    if (e.respostas.count(sessao) > 0)
        return devolve(cabecalho(sessao, prefixo, 97, "Número de sessão já utilizado"));
    std::string r;
    if (confereCodigo && (!cod || e.codigoAtivacao != cod)) {
        char c[16];
        std::snprintf(c, sizeof c, "%02d001", prefixo);
        // The sale and cancellation answers carry CCCC.
        r = std::to_string(sessao) + "|" + c + (prefixo == 6 || prefixo == 7 ? "|0000" : "") +
            "|Código de ativação inválido|0000|";
    } else {
        r = corpo(e, f);
    }
    registra(e, std::string(funcao) + " sessao " + std::to_string(sessao) + " -> " +
                    r.substr(0, r.find('|', r.find('|') + 1) + 0));
    guardaResposta(e, sessao, r);
    // What a unit must not forget (a document issued, its numbering, activation, blocking)
    // is synced; the answers of queries are only kept.
    const bool consulta = prefixo == 8 || prefixo == 10 || prefixo == 15;
    GravaEstado(e, !consulta);
    if (f.morreEm == funcao) raise(SIGKILL);
    return devolve(r);
}

}  // namespace

#define SAT_EXPORTA extern "C" __attribute__((visibility("default")))

SAT_EXPORTA const char* AtivarSAT(int sessao, int subComando, char* codAtivacao, char* CNPJ, int cUF) {
    return executa("AtivarSAT", 4, sessao, codAtivacao, false, [&](Estado& e, const Falhas& f) {
        // The unit's own refusals: 04004 use ceased, 04005 no talk with SEFAZ ...
        if (f.ativacao == 4) return cabecalho(sessao, 4, 4, "SAT com uso cessado");
        if (f.ativacao > 0) return cabecalho(sessao, 4, f.ativacao, "Erro de comunicação com a SEFAZ");
        if (e.ativado && !e.cnpjEmitente.empty() && CNPJ && e.cnpjEmitente == CNPJ)
            return cabecalho(sessao, 4, 3, "SAT já ativado");
        if (!codAtivacao || std::string(codAtivacao).size() < 8)
            return cabecalho(sessao, 4, 1, "Código de ativação inválido");
        if (!CNPJ || std::string(CNPJ).size() != 14)
            return cabecalho(sessao, 4, 2, "CNPJ do contribuinte inválido");
        e.ativado = true;
        e.codigoAtivacao = codAtivacao;
        e.cnpjEmitente = CNPJ;
        e.cUF = dois(cUF);
        return cabecalho(sessao, 4, 0, "Ativado corretamente") + "|";
    });
}

SAT_EXPORTA const char* ComunicarCertificadoICPBRASIL(int sessao, char* cod, char*) {
    return executa("ComunicarCertificadoICPBRASIL", 5, sessao, cod, true, [&](Estado&, const Falhas&) {
        return cabecalho(sessao, 5, 0, "Certificado transmitido com sucesso");
    });
}

SAT_EXPORTA const char* EnviarDadosVenda(int sessao, char* cod, char* dados) {
    return executa("EnviarDadosVenda", 6, sessao, cod, true, [&](Estado& e, const Falhas& f) -> std::string {
        auto falha = [&](int suf, const std::string& cccc, const std::string& msg) {
            char c[16];
            std::snprintf(c, sizeof c, "06%03d", suf);
            return std::to_string(sessao) + "|" + c + "|" + cccc + "|" + msg + "|0000|";
        };
        if (!e.ativado) return falha(2, "0000", "SAT ainda não ativado");
        switch (estadoEfetivo(e, f)) {
            case BloqueioSefaz:
                return falha(7, "0000", "SAT bloqueado pela SEFAZ");
            case BloqueioContribuinte:
                return falha(6, "0000", "SAT bloqueado pelo contribuinte");
            case BloqueioAutonomo:
                return falha(8, "0000", "SAT bloqueado por falta de comunicação");
            case BloqueioDesativacao:
                return falha(9, "0000", "SAT bloqueado para desativação");
            default:
                break;
        }
        if (f.certificadoVencido) return falha(99, "0000", "Certificado digital do SAT vencido");
        if (f.recusaVenda || f.recusaProximaVenda) {
            if (f.recusaProximaVenda) RetiraFalha("recusa-proxima-venda");
            return falha(10, "1999", "Rejeição: venda recusada pela chave de falha do emulador");
        }
        ResultadoVenda r = ProcessaVenda(e, dados ? dados : "");
        if (r.codigo != 6000) return falha(r.codigo % 1000, r.cccc, r.mensagem);
        return std::to_string(sessao) + "|06000|0000|Emitido com sucesso + conteúdo notas.|0000||" +
               Base64(r.cfe) + "|" + r.timeStamp + "|" + r.chave + "|" + r.valorTotal + "|" + r.documento +
               "|" + r.assinaturaQR;
    });
}

SAT_EXPORTA const char* CancelarUltimaVenda(int sessao, char* cod, char* chave, char* dados) {
    return executa(
        "CancelarUltimaVenda", 7, sessao, cod, true, [&](Estado& e, const Falhas& f) -> std::string {
            auto falha = [&](int suf, const std::string& msg) {
                char c[16];
                std::snprintf(c, sizeof c, "07%03d", suf);
                return std::to_string(sessao) + "|" + c + "|0000|" + msg + "|0000|";
            };
            if (estadoEfetivo(e, f) != Desbloqueado) return falha(4, "SAT bloqueado");
            ResultadoVenda r = ProcessaCancelamento(e, chave ? chave : "", dados ? dados : "");
            if (r.codigo != 7000) return falha(r.codigo % 1000, r.mensagem);
            return std::to_string(sessao) +
                   "|07000|0000|Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado.|0000||" +
                   Base64(r.cfe) + "|" + r.timeStamp + "|" + r.chave + "|" + r.valorTotal + "|" +
                   r.documento + "|" + r.assinaturaQR;
        });
}

SAT_EXPORTA const char* ConsultarSAT(int sessao) {
    return executa("ConsultarSAT", 8, sessao, nullptr, false,
                   [&](Estado&, const Falhas&) { return cabecalho(sessao, 8, 0, "SAT em operação"); });
}

SAT_EXPORTA const char* TesteFimAFim(int sessao, char* cod, char* dados) {
    return executa("TesteFimAFim", 9, sessao, cod, true, [&](Estado& e, const Falhas& f) -> std::string {
        if (!e.ativado) return cabecalho(sessao, 9, 2, "SAT ainda não ativado");
        if (estadoEfetivo(e, f) != Desbloqueado) return cabecalho(sessao, 9, 99, "SAT bloqueado");
        return RespostaTesteFimAFim(sessao, e, dados ? dados : "");
    });
}

SAT_EXPORTA const char* ConsultarStatusOperacional(int sessao, char* cod) {
    return executa(
        "ConsultarStatusOperacional", 10, sessao, cod, true, [&](Estado& e, const Falhas& f) -> std::string {
            const std::string agora = Agora(e);
            const std::string dhUltima = SomaSegundos(agora, -int64_t(f.diasSemComunicacao) * 86400 - 60);
            std::string emissao = CertificadoEmissao(), venc = CertificadoVencimento();
            if (f.certificadoVencido) venc = SomaSegundos(agora, -86400);
            char n[16];
            std::snprintf(n, sizeof n, "%06d", e.ultimoCFe);
            char ini[16], fim[16];
            std::snprintf(ini, sizeof ini, "%06d", e.primeiroCFe);
            std::snprintf(fim, sizeof fim, "%06d", e.ultimoCFe);
            std::string r = std::to_string(sessao) + "|10000|Resposta com Sucesso.|0000|";
            r += "|" + e.serie +
                 "|DHCP|192.168.0.50|00:11:22:33:44:55|255.255.255.0|192.168.0.1|8.8.8.8|8.8.4.4";
            r += "|CONECTADO|ALTO|4 GB|" + std::to_string(100 + e.ultimoCFe) + " KB|" + agora + "|" +
                 e.versaoSB + "|" + e.versaoLayout + "|" +
                 (e.chaveUltimaVenda.empty() ? std::string() : e.chaveUltimaVenda.substr(3)) + "|" + ini +
                 "|" + fim + "|" + e.dhUltimoCFe + "|" + dhUltima + "|" + emissao.substr(0, 8) + "|" +
                 venc.substr(0, 8) + "|" + std::to_string(estadoEfetivo(e, f));
            (void)n;
            return r;
        });
}

SAT_EXPORTA const char* ConsultarNumeroSessao(int sessao, char* cod, int sessaoConsultada) {
    // The stored answer itself (it is not stored again under this session).
    std::lock_guard<std::mutex> l(gMutex);
    Falhas f = LeFalhas();
    if (f.ocupado) return devolve(cabecalho(sessao, 11, 98, "SAT em processamento. Tente novamente."));
    Estado e = LeEstado();
    if (!cod || e.codigoAtivacao != cod)
        return devolve(cabecalho(sessao, 11, 1, "Código de ativação inválido"));
    auto it = e.respostas.find(sessaoConsultada);
    if (it == e.respostas.end()) return devolve(cabecalho(sessao, 11, 3, "Sessão não existe"));
    return devolve(it->second);
}

SAT_EXPORTA const char* ConfigurarInterfaceDeRede(int sessao, char* cod, char*) {
    return executa("ConfigurarInterfaceDeRede", 12, sessao, cod, true, [&](Estado&, const Falhas&) {
        return cabecalho(sessao, 12, 0, "Rede configurada com sucesso");
    });
}

SAT_EXPORTA const char* AssociarAssinatura(int sessao, char* cod, char* CNPJs, char* assinatura) {
    return executa("AssociarAssinatura", 13, sessao, cod, true, [&](Estado& e, const Falhas&) -> std::string {
        const std::string cnpjs = CNPJs ? CNPJs : "";
        if (cnpjs.size() != 28 || !CnpjValido(cnpjs.substr(0, 14)))
            return cabecalho(sessao, 13, 2, "Erro na validação do CNPJ da Software House");
        if (cnpjs.substr(14) != e.cnpjEmitente)
            return cabecalho(sessao, 13, 3, "CNPJ do contribuinte não confere");
        const std::string a = assinatura ? assinatura : "";
        if (a.size() != 344) return cabecalho(sessao, 13, 4, "Assinatura do AC inválida");
        e.cnpjSwHouse = cnpjs.substr(0, 14);
        e.assinaturaAC = a;
        return cabecalho(sessao, 13, 0, "Assinatura do AC registrada");
    });
}

SAT_EXPORTA const char* AtualizarSoftwareSAT(int sessao, char* cod) {
    return executa("AtualizarSoftwareSAT", 14, sessao, cod, true,
                   [&](Estado& e, const Falhas& f) -> std::string {
                       if (estadoEfetivo(e, f) == BloqueioSefaz)
                           return cabecalho(sessao, 14, 2, "Erro na atualização");
                       e.versaoSB = "01.00.01";
                       return cabecalho(sessao, 14, 0, "Software atualizado com sucesso");
                   });
}

SAT_EXPORTA const char* ExtrairLogs(int sessao, char* cod) {
    return executa("ExtrairLogs", 15, sessao, cod, true, [&](Estado& e, const Falhas&) -> std::string {
        std::string texto;
        for (const auto& l : e.log) texto += l + "\n";
        return cabecalho(sessao, 15, 0, "Transferência completa") + "|" + Base64(texto);
    });
}

SAT_EXPORTA const char* BloquearSAT(int sessao, char* cod) {
    return executa("BloquearSAT", 16, sessao, cod, true, [&](Estado& e, const Falhas& f) -> std::string {
        if (estadoEfetivo(e, f) != Desbloqueado) return cabecalho(sessao, 16, 3, "SAT já bloqueado");
        e.estadoOperacao = BloqueioContribuinte;
        return cabecalho(sessao, 16, 0, "Equipamento SAT bloqueado com sucesso");
    });
}

SAT_EXPORTA const char* DesbloquearSAT(int sessao, char* cod) {
    return executa("DesbloquearSAT", 17, sessao, cod, true, [&](Estado& e, const Falhas& f) -> std::string {
        const int est = estadoEfetivo(e, f);
        if (est == Desbloqueado) return cabecalho(sessao, 17, 4, "SAT já desbloqueado");
        if (est == BloqueioSefaz || est == BloqueioDesativacao)
            return cabecalho(sessao, 17, 2, "SAT bloqueado pela SEFAZ: desbloqueio só pela SEFAZ");
        if (f.bloqueio != Desbloqueado && !f.bloqueioDoArquivo)
            return cabecalho(sessao, 17, 99, "Bloqueio mantido pelo ambiente do emulador");
        if (f.bloqueioDoArquivo) RetiraFalha("bloqueado");
        e.estadoOperacao = Desbloqueado;
        return cabecalho(sessao, 17, 0, "Equipamento SAT desbloqueado com sucesso");
    });
}

SAT_EXPORTA const char* TrocarCodigoDeAtivacao(int sessao, char* cod, int opcao, char* novo,
                                               char* confirmacao) {
    return executa("TrocarCodigoDeAtivacao", 18, sessao, cod, true,
                   [&](Estado& e, const Falhas&) -> std::string {
                       const std::string n = novo ? novo : "", c = confirmacao ? confirmacao : "";
                       if (n.size() < 8 || n != c)
                           return cabecalho(sessao, 18, 2, "Código de ativação novo não confere");
                       e.codigoAtivacao = n;
                       return cabecalho(sessao, 18, 0, "Código de ativação alterado com sucesso");
                   });
}
