#pragma once
// A TCP listener on 127.0.0.1 and an ephemeral port that keeps every byte it
// receives: the "port 9100" printer of the tests. Each connection is read until
// the peer closes it (as a network printer does), then closed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace zorbal::testes {

class TTcpListener {
  public:
    TTcpListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0)
            throw std::runtime_error("listener: bind/listen failed");
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        porta_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Laco(); });
    }
    ~TTcpListener() {
        parar_ = true;
        thread_.join();
        ::close(fd_);
    }

    int Porta() const { return porta_; }
    std::string Recebido() const {
        std::lock_guard l(m_);
        return dados_;
    }
    int ConexoesFechadas() const {
        std::lock_guard l(m_);
        return fechadas_;
    }
    // Waits (up to `prazo`) until `n` connections have ended; answers whether they did.
    bool EsperarConexoes(int n, std::chrono::seconds prazo = std::chrono::seconds(30)) const {
        std::unique_lock l(m_);
        return cv_.wait_for(l, prazo, [&] { return fechadas_ >= n; });
    }

  private:
    void Laco() {
        while (!parar_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            char buf[4096];
            while (!parar_) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 50) <= 0) continue;
                const ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) break;
                std::lock_guard l(m_);
                dados_.append(buf, static_cast<size_t>(n));
            }
            ::close(c);
            {
                std::lock_guard l(m_);
                ++fechadas_;
            }
            cv_.notify_all();
        }
    }

    int fd_ = -1;
    int porta_ = 0;
    std::atomic<bool> parar_{false};
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    std::string dados_;
    int fechadas_ = 0;
    std::thread thread_;
};

}  // namespace zorbal::testes
