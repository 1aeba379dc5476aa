/*
 * Drives the payment manager's file exchange for the two dial-manager routes, and keeps a journal
 * of approved transactions that still await confirmation. Each operation builds a TIntPos request
 * with a fresh id from NovoId. Troca writes the request atomically to the request folder, then
 * polls the answer folder for the status file and, when an answer is expected, for the answer
 * file, matching both by operation id. Pedido and Cancela turn the answer into a TTefTransacao
 * with DaResposta, and journal a pending one with GravaDiario before returning it. Confirma and
 * Desfaz send CNF or NCN and drop the journal entry only when the manager acknowledges; Pendentes
 * rebuilds transactions from the journal files that remain.
 */
#include "platform/tef/TefArquivos.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "common/DateTime.h"

namespace fs = std::filesystem;

// Display name of a route, used in MotivoIndisponivel; Nenhuma, or a value outside the cases,
// falls back to "TEF".
std::string NomeRotaTef(TTefRota r) {
    switch (r) {
        case TTefRota::TefDial:
            return "TEF Dial";
        case TTefRota::TefDisc:
            return "TEF Discado";
        case TTefRota::CliDTEF:
            return "D-TEF";
        case TTefRota::CliSiTef:
            return "CliSiTef";
        case TTefRota::Nenhuma:
            break;
    }
    return "TEF";
}

namespace zorbal::tef {

namespace {

constexpr const char* kPedido = "IntPos.001";
constexpr const char* kPedidoTmp = "IntPos.tmp";
constexpr const char* kStatus = "IntPos.Sts";
// Same name as the request, but it is read from the answer folder, not the request folder.
constexpr const char* kResposta = "IntPos.001";
// The journal's own fields, beside the answer's.
constexpr const char* kCampoReferencia = "990-000";
// 991-000 holds "F" once the caller has closed the transaction and "A" before that.
constexpr const char* kCampoEtapa = "991-000";
constexpr const char* kCampoComando = "992-000";
constexpr const char* kCampoIdPedido = "993-000";

using Relogio = std::chrono::steady_clock;

// Returns nullopt only when the file cannot be opened; an empty or half-written file still returns
// its text, and LeIntPos then refuses it.
std::optional<std::string> LeArquivo(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return std::nullopt;
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Written whole under a temporary name, flushed to the disk and renamed: whoever reads
// the final name (the manager, or the terminal after a power cut) sees all of it or none.
bool GravaAtomico(const fs::path& destino, const fs::path& tmp, const std::string& texto) {
    // O_TRUNC empties a temporary file left by an earlier failed attempt.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t feito = 0;
    while (feito < texto.size()) {
        const ssize_t n = ::write(fd, texto.data() + feito, texto.size() - feito);
        // A short write resumes where it stopped; zero or an error gives up and leaves the
        // temporary file for the next call to truncate.
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        feito += size_t(n);
    }
    // The data must be on disk before the final name can point to it.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) return false;
    std::error_code ec;
    fs::rename(tmp, destino, ec);
    if (ec) return false;
    // The rename itself must reach the disk before the next step is taken.
    const int dir = ::open(destino.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The directory sync is best effort; failing to open the directory does not fail the write.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void Apaga(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

// From "ddmmyyyy", the day is characters 0-1, the month 2-3 and the year 4-7; a date of another
// length, or one TryEncodeDate refuses, gives 0, which Cancela reads as "no host date".
TDateTime DataHoraHost(const std::string& data, const std::string& hora) {
    if (data.size() != 8) return 0;
    auto n = [](const std::string& s, size_t i, size_t k) {
        int v = 0;
        for (size_t j = i; j < i + k && j < s.size(); ++j) {
            if (s[j] < '0' || s[j] > '9') return -1;
            v = v * 10 + (s[j] - '0');
        }
        return v;
    };
    TDateTime d = 0, t = 0;
    if (!TryEncodeDate(n(data, 4, 4), n(data, 2, 2), n(data, 0, 2), d)) return 0;
    // A time of any length other than six adds nothing, leaving midnight.
    if (hora.size() == 6) TryEncodeTime(n(hora, 0, 2), n(hora, 2, 2), n(hora, 4, 2), 0, t);
    return d + t;
}

// Reads leading digits only: "12a" gives 12, and "" or "-3" give 0. It stops once past 100000000,
// so the largest result is 1000000009 and never overflows an int.
int Inteiro(const std::string& s) {
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return v;
        if (v > 100000000) return v;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

// Only the two file-exchange routes can work here.
bool TTefArquivos::Disponivel() const { return p_.rota == TTefRota::TefDial || p_.rota == TTefRota::TefDisc; }

std::string TTefArquivos::MotivoIndisponivel() const {
    if (Disponivel()) return {};
    return NomeRotaTef(p_.rota) + " não disponível neste terminal";
}

std::string TTefArquivos::NovoId() {
    // Ids go up from a random start kept in the terminal's folder, so no two requests
    // of this terminal, before or after a restart, carry the same id.
    std::error_code ec;
    fs::create_directories(p_.pastaEstado, ec);
    const fs::path arq = fs::path(p_.pastaEstado) / "ultimo.id";
    long long ultimo = 0;
    if (auto t = LeArquivo(arq)) ultimo = std::atoll(t->c_str());
    // A missing, unreadable or non-positive value starts over from a random value between 100000
    // and 899999.
    if (ultimo <= 0) {
        std::random_device rd;
        ultimo = 100000 + (rd() % 800000);
    }
    // After 99999999 the id wraps to 100000.
    const long long id = ultimo >= 99999999 ? 100000 : ultimo + 1;
    GravaAtomico(arq, fs::path(p_.pastaEstado) / "ultimo.tmp", std::to_string(id));
    return std::to_string(id);
}

// Every path through TrocaArquivos sets esperaMs_, to zero when it returns before waiting, so the
// total only grows by real waits.
TTefArquivos::TTroca TTefArquivos::Troca(TIntPos pedido, bool comResposta) {
    TTroca r = TrocaArquivos(std::move(pedido), comResposta);
    esperaTotalMs_ += esperaMs_;
    return r;
}

TTefArquivos::TTroca TTefArquivos::TrocaArquivos(TIntPos pedido, bool comResposta) {
    TTroca r;
    // Reset so that early returns report no wait.
    esperaMs_ = 0;
    const fs::path req(p_.pastaReq), resp(p_.pastaResp);
    // Both the status file and the answer must echo this id to be taken.
    const std::string id = pedido.Campo("001-000");
    // Left over from an earlier exchange: never to be read as this one's answer.
    Apaga(resp / kStatus);
    Apaga(resp / kResposta);
    std::error_code ec;
    // A missing request folder means no manager: nothing is written.
    if (!fs::is_directory(req, ec)) {
        r.situacao = TTefSituacao::NaoResponde;
        return r;
    }
    Apaga(req / kPedido);
    const auto inicio = Relogio::now();
    // A failed write returns the default situacao, ErroLocal.
    if (!GravaAtomico(req / kPedido, req / kPedidoTmp, pedido.Texto())) {
        Apaga(req / kPedidoTmp);
        return r;
    }
    // Polls until the deadline. A complete file with this id is returned; a complete file with
    // another id is deleted; an incomplete file is left to be read again. The file is checked
    // before the deadline test, so a file present at the deadline is still taken. The caller's
    // hook runs once per round, before the sleep.
    auto espera = [&](const fs::path& arq, int limiteMs) -> std::optional<TIntPos> {
        const auto ate = Relogio::now() + std::chrono::milliseconds(limiteMs);
        for (;;) {
            if (auto texto = LeArquivo(arq)) {
                if (auto ip = LeIntPos(*texto)) {
                    if (ip->Campo("001-000") == id) return ip;
                    Apaga(arq);  // another exchange's: thrown away
                }
                // Incomplete: the manager is still writing it.
            }
            if (Relogio::now() >= ate) return std::nullopt;
            if (aguarda_) aguarda_();
            std::this_thread::sleep_for(std::chrono::milliseconds(p_.intervaloMs));
        }
    };
    auto sts = espera(resp / kStatus, p_.esperaStatusMs);
    if (!sts) {
        // Nobody took the request: it goes, so a manager started later does not act on it.
        Apaga(req / kPedido);
        r.situacao = TTefSituacao::NaoResponde;
        esperaMs_ = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
        return r;
    }
    // Removed once read, so the next exchange cannot mistake it for its own acknowledgement.
    Apaga(resp / kStatus);
    if (!comResposta) {
        // Without an answer file the acknowledgement is the whole result, and it counts as
        // approval whatever it contains.
        r.situacao = TTefSituacao::Aprovada;
        r.resposta = std::move(sts);
        esperaMs_ = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
        return r;
    }
    auto ip = espera(resp / kResposta, p_.esperaRespostaMs);
    esperaMs_ = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
    // Deleted whether or not a matching answer arrived.
    Apaga(resp / kResposta);
    if (!ip) {
        r.situacao = TTefSituacao::NaoResponde;
        return r;
    }
    if (!ip->Tem("009-000")) {
        r.situacao = TTefSituacao::RespostaInvalida;
    } else {
        // Only the exact text "0" approves; "00" or "05" refuse.
        r.situacao = ip->Campo("009-000") == "0" ? TTefSituacao::Aprovada : TTefSituacao::Recusada;
    }
    r.resposta = std::move(ip);
    return r;
}

// Used both for fresh answers and for journal files read back. A field that is missing becomes
// empty, and an amount that cannot be parsed becomes zero.
TTefTransacao TTefArquivos::DaResposta(const TIntPos& r, TTefFormatoValor f) {
    TTefTransacao t;
    t.situacao = !r.Tem("009-000")           ? TTefSituacao::RespostaInvalida
                 : r.Campo("009-000") == "0" ? TTefSituacao::Aprovada
                                             : TTefSituacao::Recusada;
    t.comando = r.Campo("000-000");
    t.id = r.Campo("001-000");
    t.documento = r.Campo("002-000");
    t.valor = ValorDeTexto(r.Campo("003-000"), f).value_or(Currency());
    t.mensagem = r.Campo("030-000");
    t.rede = r.Campo("010-000");
    t.nsu = r.Campo("012-000");
    t.autorizacao = r.Campo("013-000");
    t.finalizacao = r.Campo("027-000");
    t.comprovante = r.Ocorrencias("029");
    // 028-000 says how many lines the voucher has: a shorter list is a cut file.
    const int nLinhas = Inteiro(r.Campo("028-000"));
    // An absent or non-numeric 028-000 reads as 0, which empties the voucher; a count above the
    // lines found keeps them all.
    if (nLinhas >= 0 && size_t(nLinhas) < t.comprovante.size()) t.comprovante.resize(size_t(nLinhas));

    TRespostaTEF& x = t.res;
    x.Rede = t.rede;
    x.NSU = t.nsu;
    x.Finalizacao = t.finalizacao;
    x.DocumentoVinculado = t.documento;
    x.ValorTotal = t.valor;
    x.ValorOriginal = t.valor;
    x.Saque = ValorDeTexto(r.Campo("708-000"), f).value_or(Currency());
    x.CodigoAutorizacaoTransacao = t.autorizacao;
    const std::string tipo = r.Campo("011-000");
    // Only the first digit of 011-000 decides, so "10" is credit, "20" debit, and anything else
    // neither.
    x.Credito = !tipo.empty() && tipo[0] == '1';
    x.Debito = !tipo.empty() && tipo[0] == '2';
    x.CodigoRedeAutorizada = t.rede;
    x.NomeAdministradora = r.Campo("040-000");
    x.NumeroLoteTransacao = r.Campo("014-000");
    x.DataHoraTransacaoHost = DataHoraHost(r.Campo("022-000"), r.Campo("023-000"));
    x.TipoParcelamento = r.Campo("017-000");
    x.QtdParcelas = Inteiro(r.Campo("018-000"));
    std::string img;
    // Each voucher line ends in "\n", and both copies get the same text.
    for (const auto& l : t.comprovante) img += l + "\n";
    x.ImagemComprovante1aVia = img;
    x.ImagemComprovante2aVia = img;
    // The journal's fields, when read back from it.
    t.referencia = r.Campo(kCampoReferencia);
    // Any 991-000 other than "F", including an absent one, reads as Aprovada.
    t.etapa = r.Campo(kCampoEtapa) == "F" ? TTefEtapa::Fechada : TTefEtapa::Aprovada;
    // The journaled command overrides the answer's 000-000 only when present.
    if (r.Tem(kCampoComando)) t.comando = r.Campo(kCampoComando);
    return t;
}

// Copies the answer and adds the four journal fields, each replacing a field of the same key if
// present. It then writes the result atomically as pend-<request id>.001.
bool TTefArquivos::GravaDiario(const TTefTransacao& t, const TIntPos& resposta, TTefEtapa etapa) {
    std::error_code ec;
    fs::create_directories(p_.pastaEstado, ec);
    TIntPos d = resposta;
    d.Define(kCampoReferencia, t.referencia);
    d.Define(kCampoEtapa, etapa == TTefEtapa::Fechada ? "F" : "A");
    d.Define(kCampoComando, t.comando);
    d.Define(kCampoIdPedido, t.id);
    const fs::path dir(p_.pastaEstado);
    return GravaAtomico(dir / ("pend-" + t.id + ".001"), dir / ("pend-" + t.id + ".tmp"), d.Texto());
}

// Syncs the folder so the removal survives a power cut; errors are ignored, and an absent entry
// changes nothing.
void TTefArquivos::TiraDiario(const std::string& id) {
    Apaga(fs::path(p_.pastaEstado) / ("pend-" + id + ".001"));
    const int dir = ::open(p_.pastaEstado.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

TTefTransacao TTefArquivos::Pedido(const std::string& comando, const std::string& referencia,
                                   const std::string& documento, std::optional<Currency> valor) {
    if (!Disponivel()) return Nada();
    TIntPos pedido;
    pedido.Define("000-000", comando);
    pedido.Define("001-000", NovoId());
    if (!documento.empty()) pedido.Define("002-000", documento);
    if (valor) {
        pedido.Define("003-000", ValorTexto(*valor, p_.formatoValor));
        pedido.Define("004-000", "0");  // real
    }
    pedido.Define("701-000", p_.nomeAplicacao);
    pedido.Define("702-000", p_.versaoAplicacao);
    pedido.Define("703-000", p_.softwareHouse);
    TTroca tr = Troca(pedido, true);
    TTefTransacao t;
    // The answer's fields are taken first, then overridden by the exchange's outcome, the
    // request's command and id, and the caller's reference.
    if (tr.resposta) t = DaResposta(*tr.resposta, p_.formatoValor);
    t.situacao = tr.situacao;
    t.comando = comando;
    t.id = pedido.Campo("001-000");
    t.referencia = referencia;
    if (t.situacao == TTefSituacao::NaoResponde && t.mensagem.empty()) t.mensagem = "TEF não responde";
    if (t.situacao == TTefSituacao::RespostaInvalida && t.mensagem.empty())
        t.mensagem = "Resposta do TEF inválida";
    // Applies when the sale is approved, an amount was asked, and the approved amount is non-zero
    // and differs from the request truncated to cents, with no cash-back, since cash-back
    // legitimately changes the total. For example, asking 10,00 and getting "12,00" undoes it;
    // asking 10,005 and getting 10,00 keeps it.
    if (t.situacao == TTefSituacao::Aprovada && valor && !t.valor.IsZero() && t.valor != valor->Trunc2() &&
        t.res.Saque.IsZero()) {
        // An approval for another amount than asked is not this sale's: undone at once.
        TIntPos ncn;
        ncn.Define("000-000", "NCN");
        ncn.Define("001-000", NovoId());
        ncn.Define("010-000", t.rede);
        ncn.Define("012-000", t.nsu);
        ncn.Define("027-000", t.finalizacao);
        (void)Troca(ncn, false);
        t.situacao = TTefSituacao::RespostaInvalida;
        t.mensagem = "Valor aprovado difere do pedido";
        return t;
    }
    // The journal entry is written before t is returned. If writing fails, Desfaz sends NCN, and
    // its attempt to drop the entry finds nothing.
    if (t.pendente() && !GravaDiario(t, *tr.resposta, TTefEtapa::Aprovada)) {
        // Not kept on disk: it could not be resumed after a power cut, so it is undone now.
        (void)Desfaz(t);
        t.situacao = TTefSituacao::ErroLocal;
        t.mensagem = "Falha ao gravar a transação TEF";
    }
    return t;
}

TTefSituacao TTefArquivos::Ativa() {
    if (!Disponivel()) return TTefSituacao::Indisponivel;
    TIntPos pedido;
    pedido.Define("000-000", "ATV");
    pedido.Define("001-000", NovoId());
    return Troca(pedido, false).situacao;
}

TTefTransacao TTefArquivos::Cartao(const std::string& referencia, const std::string& documento,
                                   Currency valor) {
    return Pedido("CRT", referencia, documento, valor);
}

TTefTransacao TTefArquivos::Administrativa(const std::string& referencia) {
    return Pedido("ADM", referencia, "", std::nullopt);
}

TTefTransacao TTefArquivos::Cancela(const TTefTransacao& original) {
    if (!Disponivel()) return Nada();
    TIntPos pedido;
    pedido.Define("000-000", "CNC");
    pedido.Define("001-000", NovoId());
    pedido.Define("003-000", ValorTexto(original.valor, p_.formatoValor));
    pedido.Define("010-000", original.rede);
    pedido.Define("012-000", original.nsu);
    // A zero host date means it was unknown or unparsable, so both date and time fields are left
    // out.
    if (original.res.DataHoraTransacaoHost != 0) {
        pedido.Define("022-000", FormatDateTime("ddmmyyyy", original.res.DataHoraTransacaoHost));
        pedido.Define("023-000", FormatDateTime("hhnnss", original.res.DataHoraTransacaoHost));
    }
    TTroca tr = Troca(pedido, true);
    TTefTransacao t;
    if (tr.resposta) t = DaResposta(*tr.resposta, p_.formatoValor);
    t.situacao = tr.situacao;
    t.comando = "CNC";
    t.id = pedido.Campo("001-000");
    t.referencia = original.referencia;
    if (t.situacao == TTefSituacao::NaoResponde && t.mensagem.empty()) t.mensagem = "TEF não responde";
    // A pending cancellation is journaled like a sale. On a write failure it is undone, and the
    // status becomes ErroLocal without a message.
    if (t.pendente() && !GravaDiario(t, *tr.resposta, TTefEtapa::Aprovada)) {
        (void)Desfaz(t);
        t.situacao = TTefSituacao::ErroLocal;
    }
    return t;
}

// Returns false when the entry is gone or incomplete. The transaction stays in the journal, only
// marked closed, until Confirma or Desfaz.
bool TTefArquivos::MarcaFechada(const std::string& id) {
    const fs::path arq = fs::path(p_.pastaEstado) / ("pend-" + id + ".001");
    auto texto = LeArquivo(arq);
    if (!texto) return false;
    auto ip = LeIntPos(*texto);
    if (!ip) return false;
    ip->Define(kCampoEtapa, "F");
    return GravaAtomico(arq, fs::path(p_.pastaEstado) / ("pend-" + id + ".tmp"), ip->Texto());
}

TTefTransacao TTefArquivos::Finaliza(const std::string& comando, const TTefTransacao& t) {
    TTefTransacao r;
    if (!Disponivel()) return Nada();
    TIntPos pedido;
    pedido.Define("000-000", comando);
    pedido.Define("001-000", NovoId());
    pedido.Define("010-000", t.rede);
    pedido.Define("012-000", t.nsu);
    pedido.Define("027-000", t.finalizacao);
    // Only the status file is awaited, and only situacao is filled in the result.
    r.situacao = Troca(pedido, false).situacao;
    return r;
}

bool TTefArquivos::Confirma(const TTefTransacao& t) {
    // On failure the entry stays, so Pendentes will offer it again.
    if (Finaliza("CNF", t).situacao != TTefSituacao::Aprovada) return false;
    TiraDiario(t.id);
    return true;
}

bool TTefArquivos::Desfaz(const TTefTransacao& t) {
    if (Finaliza("NCN", t).situacao != TTefSituacao::Aprovada) return false;
    TiraDiario(t.id);
    return true;
}

std::vector<TTefTransacao> TTefArquivos::Pendentes() {
    std::vector<TTefTransacao> r;
    std::error_code ec;
    // A missing state folder means an empty list, not an error.
    if (!fs::is_directory(p_.pastaEstado, ec)) return r;
    std::vector<fs::path> arqs;
    for (const auto& e : fs::directory_iterator(p_.pastaEstado, ec)) {
        const std::string n = e.path().filename().string();
        // Only "pend-*.001" files are read, so ".tmp" leftovers of interrupted writes are skipped.
        if (n.rfind("pend-", 0) == 0 && e.path().extension() == ".001") arqs.push_back(e.path());
    }
    // Sorted by file name, as text, so ids of different lengths do not sort numerically.
    std::sort(arqs.begin(), arqs.end());
    for (const auto& a : arqs) {
        auto texto = LeArquivo(a);
        if (!texto) continue;
        auto ip = LeIntPos(*texto);
        // Files that cannot be opened or that lack the end line are skipped silently.
        if (!ip) continue;
        TTefTransacao t = DaResposta(*ip, p_.formatoValor);
        // The journal's 993-000, the id its file is named by, replaces the answer's 001-000 when
        // present.
        t.id = ip->Campo(kCampoIdPedido).empty() ? t.id : ip->Campo(kCampoIdPedido);
        r.push_back(std::move(t));
    }
    return r;
}

}  // namespace zorbal::tef
