#include "fiscal/uEnvioNfce.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/nfe/ws/Contingencia.h"
#include "platform/nfe/ws/SefazWs.h"

namespace {

constexpr const char* kJustCancelamento = "DESFAZIMENTO DO NEGOCIO PELO CLIENTE";
// 704 "Rejeição: NFC-e com Data-Hora de emissão atrasada" (the NF-e/NFC-e manual's table of
// return codes): a normal note (tpEmis 1) sent after the authority's tolerance.
constexpr int kEmissaoAtrasada = 704;

std::string TextoDe(const std::string& xml, const std::string& tag) {
    const std::string abre = "<" + tag + ">";
    auto i = xml.find(abre);
    if (i == std::string::npos) return {};
    i += abre.size();
    auto f = xml.find("</" + tag + ">", i);
    return f == std::string::npos ? std::string() : xml.substr(i, f - i);
}

// "2026-12-13T10:00:00-03:00" -> the local date-time it names; 0 when unreadable.
TDateTime DeDataLayout(const std::string& s) {
    int a, me, d, h, mi, se;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &a, &me, &d, &h, &mi, &se) != 6) return 0;
    TDateTime dt = 0;
    TDateTime t = 0;
    if (!TryEncodeDate(a, me, d, dt) || !TryEncodeTime(h, mi, se, 0, t)) return 0;
    return dt + t;
}

bool MesmoInstante(TDateTime a, TDateTime b) { return std::abs(a - b) < 1.0 / 864000.0; }

// The key a 539 names: "...[chNFe:<44 digits>]...".
std::string ChaveNoMotivo(const std::string& motivo) {
    const auto i = motivo.find("chNFe:");
    if (i == std::string::npos) return {};
    std::string k;
    for (size_t j = i + 6; j < motivo.size() && std::isdigit(static_cast<unsigned char>(motivo[j])); ++j)
        k += motivo[j];
    return k.size() == 44 ? k : std::string();
}

std::string LeArquivo(const std::string& arq) {
    std::ifstream in(arq, std::ios::binary);
    if (!in) return {};
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TDateTime DataSemContingencia() { return EncodeDateTime(2001, 1, 1, 0, 0, 0); }

std::string TEnvioNfce::NotaDe(const std::string& xml) {
    const auto i = xml.find("<NFe");
    const auto f = xml.rfind("</NFe>");
    if (i == std::string::npos || f == std::string::npos || f < i) return xml;
    return xml.substr(i, f + 6 - i);
}

THoraLegal TEnvioNfce::Agora() const {
    return m_.agora ? m_.agora() : HoraLegal(std::chrono::system_clock::now(), "");
}

// A legal time of the emitter's place (dhCont, FDHC) with the place's offset now.
std::string TEnvioNfce::Formata(TDateTime dt) const {
    THoraLegal h = Agora();
    h.local = dt;
    return h.Layout();
}

template <class F>
auto TEnvioNfce::Espera(F f) -> decltype(f()) {
    auto futuro = std::async(std::launch::async, std::move(f));
    while (futuro.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        if (m_.processa) m_.processa();
    return futuro.get();
}

void TEnvioNfce::Pausa(int ms) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < fim) {
        if (m_.processa) m_.processa();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void TEnvioNfce::Log(int cup, const std::string& msg) {
    erro_ = msg;
    Registra(cup, msg);
}

void TEnvioNfce::Registra(int cup, const std::string& msg) {
    if (m_.pastaLog.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(m_.pastaLog, ec);
    std::ofstream o(m_.pastaLog + "log-ENVIO-" + std::to_string(cup) + "-" +
                        FormatDateTime("yyyymmddhhnnss", Agora().local) + ".log",
                    std::ios::app);
    o << "Erro : " << msg << "\n";
}

std::string TEnvioNfce::ArquivoNota(const std::string& chave) const {
    return m_.pastaNotas.empty() ? std::string() : m_.pastaNotas + chave + "-nfe.xml";
}

std::string TEnvioNfce::ArquivoSubstituida(const std::string& chave) const {
    return m_.pastaNotas.empty() ? std::string() : m_.pastaNotas + kPastaSubstituidas + chave + "-nfe.xml";
}

std::string TEnvioNfce::LeNota(const std::string& chave) const {
    const std::string n = LeArquivo(ArquivoNota(chave));
    return n.empty() ? LeArquivo(ArquivoSubstituida(chave)) : n;
}

void TEnvioNfce::Substitui(int cup, const std::string& velha, const std::string& nova,
                           const std::string& notaNova) {
    if (m_.pastaNotas.empty() || velha.empty() || velha == nova) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    // The standing note: its file back from the replaced ones, or written now.
    if (fs::exists(ArquivoSubstituida(nova), ec) && !fs::exists(ArquivoNota(nova), ec)) {
        fs::rename(ArquivoSubstituida(nova), ArquivoNota(nova), ec);
        if (ec) Registra(cup, "NFC-e " + nova + " não voltou de " + kPastaSubstituidas + ": " + ec.message());
    }
    Guarda(nova, notaNova);
    const std::string arq = ArquivoNota(velha);
    if (!fs::exists(arq, ec)) return;
    fs::create_directories(m_.pastaNotas + kPastaSubstituidas, ec);
    fs::rename(arq, ArquivoSubstituida(velha), ec);
    if (ec)
        Registra(cup, "NFC-e substituída " + velha + " não movida para " + kPastaSubstituidas + ": " +
                          ec.message());
}

void TEnvioNfce::Guarda(const std::string& chave, const std::string& nota) {
    if (m_.pastaNotas.empty() || chave.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(m_.pastaNotas, ec);
    const std::string arq = ArquivoNota(chave);
    if (std::filesystem::exists(arq, ec)) return;
    std::ofstream o(arq + ".tmp", std::ios::binary | std::ios::trunc);
    o << nota;
    o.close();
    if (o) std::filesystem::rename(arq + ".tmp", arq, ec);
}

void TEnvioNfce::Autorizada(TDocNfce& d, const std::string& nota, const std::string& protocolo) {
    d.sit = d.sit == "H" ? "I" : "O";
    d.xml = nfe::ws::MontaProcNFe(nota, protocolo);
}

int TEnvioNfce::EnviaNota(TDocNfce& d, TDateTime& dhc) {
    erro_.clear();
    if (!m_.sefaz) {
        Log(d.cup, "NFC-e: envio à SEFAZ não disponível neste terminal");
        return Falhou(d, dhc, NotaDe(d.xml), erro_);
    }
    const std::string nota = NotaDe(d.xml);
    INfceSefaz& sefaz = *m_.sefaz;
    Guarda(d.chave, nota);
    const TRespostaSefaz r = Espera([&] { return sefaz.Autoriza(nota, d.chave); });
    using S = TRespostaSefaz::Situacao;
    if (r.situacao == S::Respondeu) {
        if (r.cStat == 108 || r.cStat == 109)  // service paused: as good as no connection
            return Falhou(d, dhc, nota, std::to_string(r.cStat) + " - " + r.xMotivo);
        dhc = DataSemContingencia();
        if (r.Autorizada()) {
            Autorizada(d, nota, r.protocolo);
            return kAutorizado;
        }
        if (r.cStat == 204 || r.cStat == 539) {
            // The number is already at the authority: this very note (204), or another of
            // ours under another key (539: a note re-made in contingency whose first form did
            // arrive after all).
            const std::string outra = r.cStat == 539 ? ChaveNoMotivo(r.xMotivo) : d.chave;
            const std::string guardada = outra == d.chave ? nota : LeNota(outra);
            if (!outra.empty() && !guardada.empty()) {
                const TRespostaSefaz q = Espera([&] { return sefaz.ConsultaProtocolo(outra); });
                if (q.Autorizada()) {
                    Substitui(d.cup, d.chave, outra, NotaDe(guardada));
                    d.chave = outra;
                    Autorizada(d, NotaDe(guardada), q.protocolo);
                    return kAutorizado;
                }
            }
        }
        if (r.cStat == kEmissaoAtrasada && TextoDe(nota, "tpEmis") == "1") {
            // A normal note is taken only within minutes of its emission; the sale stands at
            // its own time, so its note is the one issued in offline contingency, which the
            // authority takes late. The authority is up: the terminal's FDHC stays unset.
            TDateTime dhcNota = DataSemContingencia();
            const int f = Falhou(d, dhcNota, nota, std::to_string(r.cStat) + " - " + r.xMotivo,
                                 nfe::ws::kJustificativaAtraso);
            if (f != kContingencia) return f;
            return EnviaNota(d, dhc);
        }
        Log(d.cup, std::to_string(r.cStat) + " - " + r.xMotivo);
        return kRecusado;
    }
    if (r.situacao == S::SemResposta) {
        Pausa(m_.esperaConsultaMs);
        const TRespostaSefaz q = Espera([&] { return sefaz.ConsultaProtocolo(d.chave); });
        if (q.Autorizada()) {
            dhc = DataSemContingencia();
            Autorizada(d, nota, q.protocolo);
            return kAutorizado;
        }
        if (q.Respondeu() && q.cStat == 217) {
            // The authority does not have it: it never arrived.
            return Falhou(d, dhc, nota, r.erro);
        }
        if (q.Respondeu()) dhc = DataSemContingencia();
        // Its fate is not known now (the authority cannot be asked, or did not say): the
        // customer leaves with a document all the same, the note re-made in offline
        // contingency. The first form stays in CFe/: should it have been authorised after
        // all, the contingency note's 539 names it and it becomes the sale's document.
        return Falhou(d, dhc, nota, r.erro);
    }
    return Falhou(d, dhc, nota, r.erro);
}

int TEnvioNfce::Falhou(TDocNfce& d, TDateTime& dhc, const std::string& nota, const std::string& msg,
                       const std::string& xJust) {
    Log(d.cup, msg);
    if (d.sit == "F" || d.sit == "H") {
        if (MesmoInstante(dhc, DataSemContingencia())) {
            const TDateTime cont = DeDataLayout(TextoDe(nota, "dhCont"));
            if (cont != 0) dhc = cont;
        }
        return kContingencia;
    }
    // First failure: the note is issued again in offline contingency.
    if (MesmoInstante(dhc, DataSemContingencia())) {
        TDateTime emi = DeDataLayout(TextoDe(nota, "dhEmi"));
        dhc = emi != 0 ? emi : Agora().local;
    }
    const nfe::ws::TNotaContingencia c = nfe::ws::NotaEmContingencia(
        nota, Formata(dhc), xJust.empty() ? std::string(nfe::ws::kJustificativaContingencia) : xJust);
    if (!c.Ok()) {
        Log(d.cup, c.erro);
        return kRecusado;
    }
    std::string xml = c.xml, erro;
    if (m_.valida && !m_.valida(xml, erro)) {
        Log(d.cup, erro);
        return kInvalido;
    }
    if (!m_.assina || !m_.assina(xml, erro)) {
        Log(d.cup, erro.empty() ? std::string("assinatura não disponível") : erro);
        return kSemAssinatura;
    }
    // The contingency note is the sale's document from now on; the online form it replaces
    // leaves the notes' folder (kept apart for a 539, should it have arrived after all).
    Substitui(d.cup, d.chave, c.chave, xml);
    d.xml = xml;
    d.chave = c.chave;
    d.sit = "F";
    erro_ = msg;
    return kContingencia;
}

int TEnvioNfce::EnviaCancelamento(TDocNfce& d, TDateTime& dhc, TCancelamento& c) {
    erro_.clear();
    const std::string nota = NotaDe(d.xml);
    const std::string nProt = TextoDe(d.xml, "nProt");
    if (!m_.sefaz || d.chave.size() != 44 || nProt.empty()) {
        Log(d.cup, nProt.empty() ? "NFC-e sem protocolo de autorização: cancelamento não enviado"
                                 : "NFC-e: envio à SEFAZ não disponível neste terminal");
        return kRecusado;
    }
    nfe::ws::TEventoCancelamento ev;
    ev.cOrgao = std::atoi(d.chave.substr(0, 2).c_str());
    ev.tpAmb = std::atoi(TextoDe(nota, "tpAmb").c_str());
    ev.cnpj = d.chave.substr(6, 14);
    ev.chNFe = d.chave;
    ev.dhEvento = Agora().Layout();
    ev.nSeqEvento = 1;
    ev.nProt = nProt;
    ev.xJust = kJustCancelamento;
    std::string evento = nfe::ws::MontaEventoCancelamento(ev), erro;
    if (!m_.assinaEvento || !m_.assinaEvento(evento, erro)) {
        Log(d.cup, erro.empty() ? std::string("assinatura não disponível") : erro);
        return kSemAssinatura;
    }
    INfceSefaz& sefaz = *m_.sefaz;
    const TRespostaSefaz r = Espera([&] { return sefaz.EnviaEvento(evento); });
    if (!r.Respondeu()) {
        Log(d.cup, r.erro);
        if (MesmoInstante(dhc, DataSemContingencia())) {
            const TDateTime cont = DeDataLayout(TextoDe(nota, "dhCont"));
            if (cont != 0) dhc = cont;
        }
        return kContingencia;
    }
    c.cStat = r.cStat;
    if (r.cStat == 101 || r.cStat == 128 || r.cStat == 135 || r.cStat == 573)
        d.sit = "C";
    else if (r.cStat == 501)
        d.sit = "J";
    else
        Log(d.cup, std::to_string(r.cStat) + " - " + r.xMotivo);
    c.nProt = r.nProt;
    if (!r.protocolo.empty()) c.procEvento = nfe::ws::MontaProcEvento(evento, r.protocolo);
    return kAutorizado;
}
