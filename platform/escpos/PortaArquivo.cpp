// Device files (/dev/usb/lp0: the kernel's USB printer class driver) and plain files.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/escpos/PortaPos.h"

namespace zorbal::escpos::detalhe {
namespace {

class TPortaArquivo final : public IPortaPos {
  public:
    TPortaArquivo(std::string caminho, bool dispositivo)
        : caminho_(std::move(caminho)), dispositivo_(dispositivo) {}
    ~TPortaArquivo() override { Fechar(); }

    void Abrir() override {
        if (fd_ >= 0) return;
        // A device is never created (a typo must not leave a regular file under /dev);
        // a plain file is created and appended to, so several jobs accumulate.
        const int flags =
            dispositivo_ ? (O_RDWR | O_NOCTTY | O_CLOEXEC) : (O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
        fd_ = ::open(caminho_.c_str(), flags, 0644);
        if (fd_ < 0 && dispositivo_ && errno == EACCES)  // some lp devices are write-only for us
            fd_ = ::open(caminho_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) throw EPortaPos("não foi possível abrir " + caminho_ + ": " + std::strerror(errno));
    }

    void Fechar() override {
        if (fd_ < 0) return;
        ::close(fd_);
        fd_ = -1;
    }

    bool Aberta() const override { return fd_ >= 0; }

    void Escrever(std::string_view bytes) override {
        if (fd_ < 0) throw EPortaPos("porta " + caminho_ + " fechada");
        EscreverTudo(fd_, bytes, 10000, caminho_);
    }

    std::string Descricao() const override { return caminho_; }

  private:
    std::string caminho_;
    bool dispositivo_;
    int fd_ = -1;
};

}  // namespace

std::unique_ptr<IPortaPos> CriarPortaArquivo(std::string caminho, bool dispositivo) {
    return std::make_unique<TPortaArquivo>(std::move(caminho), dispositivo);
}

}  // namespace zorbal::escpos::detalhe
