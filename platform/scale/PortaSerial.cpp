/*
 * Opens a serial device in raw, non-blocking mode with the requested speed, frame and flow
 * control, then writes and reads it through poll() with deadlines. Errors go through Falha, which
 * turns errno into ErroBalanca, or into ErroBalancaDesconectada once the descriptor is open and
 * the error means the device went away. Hang-up flags from poll and a zero-byte read also raise
 * ErroBalancaDesconectada. CaminhoPorta turns the configured port name into the device path the
 * constructor opens.
 */
#include "platform/scale/PortaSerial.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Only the listed rates map to termios constants; any other value throws before the device is
// touched.
speed_t Velocidade(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            throw ErroBalanca("velocidade serial não suportada: " + std::to_string(baud));
    }
}

// Character size for c_cflag; only 5 to 8 bits are accepted.
tcflag_t BitsDados(int bits) {
    switch (bits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        case 8:
            return CS8;
        default:
            throw ErroBalanca("bits de dados inválidos: " + std::to_string(bits));
    }
}

// An error that means the device itself is gone, not a bad call.
bool Sumiu(int erro) { return erro == EIO || erro == ENXIO || erro == ENODEV || erro == EBADF; }

// A deadline already passed gives 0, which poll takes as an immediate check and not as the endless
// wait that a negative value would mean.
int Restante(std::chrono::steady_clock::time_point fim) {
    const auto r =
        std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
    return r.count() > 0 ? int(r.count()) : 0;
}

}  // namespace

std::string CaminhoPorta(const std::string& porta) {
    // An absolute path is kept as written.
    if (!porta.empty() && porta.front() == '/') return porta;
    // Only names longer than three characters can be COMn; "COM" alone falls through to
    // "/dev/COM".
    if (porta.size() > 3) {
        std::string prefixo = porta.substr(0, 3);
        for (auto& c : prefixo) c = char(std::toupper(static_cast<unsigned char>(c)));
        const std::string numero = porta.substr(3);
        // One to three digits keep stoi in range; for example "com12" gives the prefix "COM", the
        // number 12 and "/dev/ttyS11".
        bool digitos = !numero.empty() && numero.size() <= 3;
        for (char c : numero) digitos = digitos && std::isdigit(static_cast<unsigned char>(c));
        // "COM0" fails the >= 1 test and falls through to "/dev/COM0".
        if (prefixo == "COM" && digitos && std::stoi(numero) >= 1)
            return "/dev/ttyS" + std::to_string(std::stoi(numero) - 1);
    }
    return "/dev/" + porta;
}

TPortaSerial::TPortaSerial(const std::string& caminho, const TParamSerial& param) : caminho_(caminho) {
    // Check every setting before touching the device.
    const speed_t velocidade = Velocidade(param.baud);
    const tcflag_t tamanho = BitsDados(param.bitsDados);
    if (param.bitsParada != 1 && param.bitsParada != 2)
        throw ErroBalanca("bits de parada inválidos: " + std::to_string(param.bitsParada));

    // O_NONBLOCK: do not wait for carrier on open; all waits go through poll().
    fd_ = ::open(caminho_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // fd_ is still -1 here, so Falha raises a plain ErroBalanca even for errors such as ENODEV: a
    // device missing at open is a failure to open, not a disconnection.
    if (fd_ < 0) Falha("abrir", errno);
    // The destructor does not run for a half-built object: close here on failure.
    try {
        // A descriptor that is not a terminal cannot take termios settings, so it is refused with
        // the path in the message.
        if (!::isatty(fd_)) throw ErroBalanca("não é uma porta serial: " + caminho_);

        termios tio{};
        if (::tcgetattr(fd_, &tio) != 0) Falha("ler a configuração de", errno);
        ::cfmakeraw(&tio);
        // Size, parity, stop bits and hardware flow control are cleared first, so only the
        // requested ones are set below, whatever the port had before.
        tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
        // CLOCAL ignores the modem lines so a scale without carrier can still be used; CREAD turns
        // on the receiver.
        tio.c_cflag |= tamanho | CLOCAL | CREAD;
        if (param.paridade != EParidade::Nenhuma) {
            tio.c_cflag |= PARENB;
            if (param.paridade == EParidade::Impar) tio.c_cflag |= PARODD;
            // INPCK turns on the checking of input parity, which cfmakeraw leaves off.
            tio.c_iflag |= INPCK;
        }
        if (param.bitsParada == 2) tio.c_cflag |= CSTOPB;
        // Software flow control is cleared unless XonXoff asks for it just below.
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        if (param.fluxo == EControleFluxo::RtsCts) tio.c_cflag |= CRTSCTS;
        if (param.fluxo == EControleFluxo::XonXoff) tio.c_iflag |= IXON | IXOFF;
        // With VMIN and VTIME at 0, read returns at once with whatever is there; all waiting is
        // done by poll.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ::cfsetispeed(&tio, velocidade);
        ::cfsetospeed(&tio, velocidade);
        if (::tcsetattr(fd_, TCSANOW, &tio) != 0) Falha("configurar", errno);
        ::tcflush(fd_, TCIOFLUSH);
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        throw;
    }
}

TPortaSerial::~TPortaSerial() {
    // close() is not retried on EINTR: on Linux the descriptor is released anyway
    // and a retry could close one another thread just opened.
    if (fd_ >= 0) ::close(fd_);
}

void TPortaSerial::Falha(const char* operacao, int erro) const {
    const std::string msg =
        std::string("não foi possível ") + operacao + " " + caminho_ + ": " + std::strerror(erro);
    // Once open, an error that says the device is gone is a disconnection.
    if (fd_ >= 0 && Sumiu(erro)) throw ErroBalancaDesconectada(msg);
    throw ErroBalanca(msg);
}

// Loops until every byte is written: a partial write moves the view forward, EAGAIN waits in poll
// for room, and the whole call shares one deadline.
void TPortaSerial::Escreve(std::string_view dados, int timeoutMs) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!dados.empty()) {
        const ssize_t n = ::write(fd_, dados.data(), dados.size());
        if (n > 0) {
            dados.remove_prefix(size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes, or EAGAIN, falls through to wait for room.
        if (n < 0 && errno != EAGAIN) Falha("escrever em", errno);
        pollfd p{fd_, POLLOUT, 0};
        const int r = ::poll(&p, 1, Restante(fim));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) Falha("esperar por", errno);
        // A wait that ends with no room is a time-out, a plain ErroBalanca, so the driver keeps
        // its port open.
        if (r == 0) throw ErroBalanca("tempo esgotado ao escrever em " + caminho_);
        // Hang-up or error flags on the descriptor mean the device is gone.
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
            throw ErroBalancaDesconectada("porta desconectada: " + caminho_);
    }
}

// Returns the first chunk read, at most 256 bytes, not a whole frame; the caller gathers the
// chunks and has the protocol parse them.
std::string TPortaSerial::Le(int timeoutMs) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, Restante(fim));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) Falha("esperar por", errno);
        // On time-out an empty string comes back, which the caller takes as no more data.
        if (r == 0) return {};
        if (p.revents & POLLIN) {
            char buf[256];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) return std::string(buf, size_t(n));
            // A tty that polls readable and reads nothing has hung up.
            if (n == 0) throw ErroBalancaDesconectada("porta desconectada: " + caminho_);
            // An interrupted read, or one that finds nothing after poll reported data, retries
            // within the remaining time.
            if (errno == EINTR || errno == EAGAIN) continue;
            Falha("ler de", errno);
        }
        // Checked after POLLIN, so bytes still buffered when the line hung up are read first.
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
            throw ErroBalancaDesconectada("porta desconectada: " + caminho_);
    }
}

// TCIFLUSH drops only received bytes; output not yet sent is kept.
void TPortaSerial::DescartaEntrada() { ::tcflush(fd_, TCIFLUSH); }
