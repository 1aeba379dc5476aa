/*
 * Parses the printer port setting into a kind and a target, builds the matching port, and supplies
 * the POSIX write and read loops that the descriptor-based ports share. InterpretarPorta tries the
 * forms in a fixed order and the first match wins: COM and LPT numbers, /dev paths, RAW:, CUPS:
 * and FILE: prefixes, any path with a slash, then TCP host and port. A bare name falls through to
 * a CUPS queue. EscreverTudo and LerDisponivel wait on the descriptor with poll and turn failures
 * into EPortaPos.
 */
#include "platform/escpos/PortaPos.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace zorbal::escpos {
namespace {

// Case-insensitive prefix test; p must be given in upper case, so "com1" matches "COM".
bool ComecaCom(std::string_view s, std::string_view p) {
    if (s.size() < p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) != p[i]) return false;
    return true;
}

// An empty string gives false, so a bare "COM" is not a serial port; it ends up as a CUPS queue
// named COM.
bool SoDigitos(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

constexpr int kPortaTcpPadrao = 9100;  // the raw "JetDirect" port of network receipt printers

}  // namespace

TEnderecoPorta InterpretarPorta(std::string_view p) {
    while (!p.empty() && std::isspace(static_cast<unsigned char>(p.front()))) p.remove_prefix(1);
    while (!p.empty() && std::isspace(static_cast<unsigned char>(p.back()))) p.remove_suffix(1);
    if (p.empty()) throw EPortaPos("porta da impressora não configurada");
    TEnderecoPorta e;
    // COMn is numbered from 1 and ttyS from 0, e.g. COM3 gives /dev/ttyS2, and COM0 is rejected.
    if (ComecaCom(p, "COM") && SoDigitos(p.substr(3))) {
        const int n = std::stoi(std::string(p.substr(3)));
        if (n < 1) throw EPortaPos("porta serial inválida: " + std::string(p));
        e.tipo = TTipoPorta::Serial;
        e.caminho = "/dev/ttyS" + std::to_string(n - 1);
    } else if (ComecaCom(p, "LPT") && SoDigitos(p.substr(3))) {
        const int n = std::stoi(std::string(p.substr(3)));
        if (n < 1) throw EPortaPos("porta paralela inválida: " + std::string(p));
        e.tipo = TTipoPorta::Dispositivo;
        e.caminho = "/dev/lp" + std::to_string(n - 1);
    } else if (p.starts_with("/dev/tty") || p.starts_with("/dev/pts/")) {
        e.tipo = TTipoPorta::Serial;
        e.caminho = p;
    } else if (p.starts_with("/dev/")) {
        e.tipo = TTipoPorta::Dispositivo;
        e.caminho = p;
    } else if (ComecaCom(p, "RAW:") || ComecaCom(p, "CUPS:")) {
        e.tipo = TTipoPorta::Cups;
        // The queue is what follows the first colon, e.g. CUPS:IMPPDV gives IMPPDV.
        e.caminho = p.substr(p.find(':') + 1);
        if (e.caminho.empty()) throw EPortaPos("fila de impressão não informada: " + std::string(p));
    } else if (ComecaCom(p, "FILE:")) {
        e.tipo = TTipoPorta::Arquivo;
        e.caminho = p.substr(5);
        if (e.caminho.empty()) throw EPortaPos("arquivo não informado: " + std::string(p));
    } else if (p.find('/') != std::string_view::npos) {
        e.tipo = TTipoPorta::Arquivo;
        e.caminho = p;
    } else {
        std::string_view r = ComecaCom(p, "TCP:") ? p.substr(4) : p;
        // The last colon splits host and port, e.g. impressora:9100 gives host impressora and port
        // 9100, while TCP:impressora keeps port 9100.
        const auto dois = r.rfind(':');
        e.tipo = TTipoPorta::Tcp;
        e.porta = kPortaTcpPadrao;
        if (dois != std::string_view::npos) {
            if (!SoDigitos(r.substr(dois + 1))) throw EPortaPos("porta TCP inválida: " + std::string(p));
            e.porta = std::stoi(std::string(r.substr(dois + 1)));
            r = r.substr(0, dois);
        } else if (!ComecaCom(p, "TCP:")) {
            // A bare word ("IMPPDV") names a printer of the spooler, as it did on the
            // shop's old systems: a CUPS queue here.
            e.tipo = TTipoPorta::Cups;
            e.porta = 0;
            e.caminho = p;
            return e;
        }
        // Rejects an empty host, as in ":9100" or "TCP:", and ports outside 1..65535.
        if (r.empty() || e.porta < 1 || e.porta > 65535)
            throw EPortaPos("endereço TCP inválido: " + std::string(p));
        e.caminho = r;
    }
    return e;
}

std::unique_ptr<IPortaPos> CriarPorta(std::string_view porta, const TOpcoesPorta& o) {
    const auto e = InterpretarPorta(porta);
    switch (e.tipo) {
        case TTipoPorta::Serial:
            return detalhe::CriarPortaSerial(e.caminho, o);
        case TTipoPorta::Dispositivo:
            // Device files are opened without being created.
            return detalhe::CriarPortaArquivo(e.caminho, true);
        case TTipoPorta::Tcp:
            return detalhe::CriarPortaTcp(e.caminho, e.porta, o);
        case TTipoPorta::Cups:
            return detalhe::CriarPortaCups(e.caminho, o);
        case TTipoPorta::Arquivo:
            break;
    }
    return detalhe::CriarPortaArquivo(e.caminho, false);
}

namespace detalhe {

// Loops over partial writes. On EAGAIN it polls for writability, and each wait gets the full
// timeoutMs again, so the limit applies to each stall and not to the whole buffer.
void EscreverTudo(int fd, std::string_view buf, int timeoutMs, const std::string& oque) {
    while (!buf.empty()) {
        const ssize_t n = ::write(fd, buf.data(), buf.size());
        if (n > 0) {
            buf.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The printer is not taking bytes (paper out, flow control, full buffer):
            // wait for it, but not for ever.
            pollfd pfd{fd, POLLOUT, 0};
            const int r = ::poll(&pfd, 1, timeoutMs);
            // An error or hang-up on the descriptor ends the wait and is reported as a time-out.
            if (r > 0 && !(pfd.revents & (POLLERR | POLLHUP))) continue;
            if (r < 0 && errno == EINTR) continue;
            throw EPortaPos("a impressora não recebe dados em " + oque + " (tempo esgotado)");
        }
        throw EPortaPos("falha ao escrever em " + oque + ": " + std::strerror(errno));
    }
}

// Waits up to timeoutMs for the first byte, then only 50 ms for each further chunk, so it returns
// soon after the reply stops. It also stops at maximo or at end of file, and returns empty if
// nothing arrives.
std::string LerDisponivel(int fd, size_t maximo, int timeoutMs, const std::string& oque) {
    std::string r;
    pollfd pfd{fd, POLLIN, 0};
    while (r.size() < maximo) {
        const int p = ::poll(&pfd, 1, r.empty() ? timeoutMs : 50);
        if (p < 0 && errno == EINTR) continue;
        if (p <= 0 || !(pfd.revents & POLLIN)) break;
        char b[256];
        // Asks for no more than fits in b and no more than maximo still allows.
        const ssize_t n = ::read(fd, b, std::min(sizeof b, maximo - r.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN)
            throw EPortaPos("falha ao ler de " + oque + ": " + std::strerror(errno));
        // EAGAIN, end of file and zero bytes all end the read with what has arrived so far.
        if (n <= 0) break;
        r.append(b, static_cast<size_t>(n));
    }
    return r;
}

}  // namespace detalhe
}  // namespace zorbal::escpos
