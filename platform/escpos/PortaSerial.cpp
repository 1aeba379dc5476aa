// Serial port through termios: raw mode, 8N1, the configured baud.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/escpos/PortaPos.h"

namespace zorbal::escpos::detalhe {
namespace {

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
        case 230400:
            return B230400;
        default:
            return B0;
    }
}

class TPortaSerial final : public IPortaPos {
  public:
    TPortaSerial(std::string caminho, const TOpcoesPorta& o) : caminho_(std::move(caminho)), o_(o) {}
    ~TPortaSerial() override { Fechar(); }

    void Abrir() override {
        if (fd_ >= 0) return;
        const speed_t v = Velocidade(o_.baud);
        if (v == B0)
            throw EPortaPos("velocidade não suportada em " + caminho_ + ": " + std::to_string(o_.baud));
        // O_NOCTTY: a printer must never become our controlling terminal.
        fd_ = ::open(caminho_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) throw EPortaPos("não foi possível abrir " + caminho_ + ": " + std::strerror(errno));
        termios t{};
        if (::tcgetattr(fd_, &t) != 0) {
            const int e = errno;
            Fechar();
            throw EPortaPos(caminho_ + " não é uma porta serial: " + std::strerror(e));
        }
        ::cfmakeraw(&t);
        t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
        t.c_cflag |= CS8 | CLOCAL | CREAD;
        if (o_.controleFluxoHardware) t.c_cflag |= CRTSCTS;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ::cfsetispeed(&t, v);
        ::cfsetospeed(&t, v);
        if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
            const int e = errno;
            Fechar();
            throw EPortaPos("não foi possível configurar " + caminho_ + ": " + std::strerror(e));
        }
    }

    void Fechar() override {
        if (fd_ < 0) return;
        // Let the bytes already queued reach the printer before the port goes away.
        ::tcdrain(fd_);
        ::close(fd_);  // not retried on EINTR: the descriptor is released either way
        fd_ = -1;
    }

    bool Aberta() const override { return fd_ >= 0; }

    void Escrever(std::string_view bytes) override {
        if (fd_ < 0) throw EPortaPos("porta " + caminho_ + " fechada");
        EscreverTudo(fd_, bytes, o_.timeoutMs, caminho_);
    }

    std::string Ler(size_t maximo, int timeoutMs) override {
        if (fd_ < 0) throw EPortaPos("porta " + caminho_ + " fechada");
        return LerDisponivel(fd_, maximo, timeoutMs, caminho_);
    }

    std::string Descricao() const override { return caminho_ + "@" + std::to_string(o_.baud); }

  private:
    std::string caminho_;
    TOpcoesPorta o_;
    int fd_ = -1;
};

}  // namespace

std::unique_ptr<IPortaPos> CriarPortaSerial(std::string caminho, const TOpcoesPorta& o) {
    return std::make_unique<TPortaSerial>(std::move(caminho), o);
}

}  // namespace zorbal::escpos::detalhe
