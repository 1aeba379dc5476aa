// Raw TCP ("port 9100" / JetDirect printing): the socket carries the bytes as they
// are; closing it ends the job.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/escpos/PortaPos.h"

namespace zorbal::escpos::detalhe {
namespace {

class TPortaTcp final : public IPortaPos {
  public:
    TPortaTcp(std::string host, int porta, const TOpcoesPorta& o)
        : host_(std::move(host)), porta_(porta), o_(o), nome_(host_ + ":" + std::to_string(porta_)) {}
    ~TPortaTcp() override { Fechar(); }

    void Abrir() override {
        if (fd_ >= 0) return;
        addrinfo dica{};
        dica.ai_family = AF_UNSPEC;
        dica.ai_socktype = SOCK_STREAM;
        addrinfo* lista = nullptr;
        const std::string servico = std::to_string(porta_);
        if (const int r = ::getaddrinfo(host_.c_str(), servico.c_str(), &dica, &lista); r != 0)
            throw EPortaPos("endereço da impressora " + nome_ + " não encontrado: " + ::gai_strerror(r));
        std::string erro = "sem endereço";
        for (addrinfo* a = lista; a && fd_ < 0; a = a->ai_next) {
            const int fd =
                ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
            if (fd < 0) {
                erro = std::strerror(errno);
                continue;
            }
            if (Conectar(fd, a, erro))
                fd_ = fd;
            else
                ::close(fd);
        }
        ::freeaddrinfo(lista);
        if (fd_ < 0) throw EPortaPos("não foi possível conectar a " + nome_ + ": " + erro);
        const int um = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
    }

    void Fechar() override {
        if (fd_ < 0) return;
        // Half-close first so the printer sees the end of the job after the last byte.
        ::shutdown(fd_, SHUT_WR);
        ::close(fd_);
        fd_ = -1;
    }

    bool Aberta() const override { return fd_ >= 0; }

    void Escrever(std::string_view bytes) override {
        if (fd_ < 0) throw EPortaPos("conexão com " + nome_ + " fechada");
        while (!bytes.empty()) {
            // MSG_NOSIGNAL: a printer that drops the connection must raise an error
            // here, not kill the terminal with SIGPIPE.
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n > 0) {
                bytes.remove_prefix(static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd p{fd_, POLLOUT, 0};
                const int r = ::poll(&p, 1, o_.timeoutMs);
                if (r > 0 && !(p.revents & (POLLERR | POLLHUP))) continue;
                if (r < 0 && errno == EINTR) continue;
                throw EPortaPos("a impressora " + nome_ + " não recebe dados (tempo esgotado)");
            }
            throw EPortaPos("falha ao enviar para " + nome_ + ": " + std::strerror(errno));
        }
    }

    std::string Ler(size_t maximo, int timeoutMs) override {
        if (fd_ < 0) throw EPortaPos("conexão com " + nome_ + " fechada");
        return LerDisponivel(fd_, maximo, timeoutMs, nome_);
    }

    std::string Descricao() const override { return "TCP:" + nome_; }

  private:
    bool Conectar(int fd, const addrinfo* a, std::string& erro) {
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return true;
        if (errno != EINPROGRESS) {
            erro = std::strerror(errno);
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        int r;
        do r = ::poll(&p, 1, o_.timeoutMs);
        while (r < 0 && errno == EINTR);
        if (r == 0) {
            erro = "tempo esgotado";
            return false;
        }
        int so = 0;
        socklen_t len = sizeof so;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so, &len);
        if (so != 0) {
            erro = std::strerror(so);
            return false;
        }
        return true;
    }

    std::string host_;
    int porta_;
    TOpcoesPorta o_;
    std::string nome_;
    int fd_ = -1;
};

}  // namespace

std::unique_ptr<IPortaPos> CriarPortaTcp(std::string host, int porta, const TOpcoesPorta& o) {
    return std::make_unique<TPortaTcp>(std::move(host), porta, o);
}

}  // namespace zorbal::escpos::detalhe
