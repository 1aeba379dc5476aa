#include "platform/os/InstanciaUnica.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

TInstanciaUnica::TInstanciaUnica(const std::string& raiz) {
    std::error_code ec;
    auto canonica = std::filesystem::weakly_canonical(raiz, ec).string();
    if (canonica.empty()) canonica = raiz;
    // The socket name carries the installation, so two installations on one
    // machine (or parallel tests) never answer for each other.
    canal_ = "zorbal-pdv-" + std::to_string(std::hash<std::string>{}(canonica + kNome) & 0xffffffffffULL);
    std::filesystem::create_directories(canonica + "/tmp", ec);
    const std::string arquivo = canonica + "/tmp/zorbal-pdv.lock";
    fd_ = ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    dono_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    if (dono_) {
        // The pid is for people looking at the file; the lock is what counts.
        std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd_, 0) == 0) (void)!::pwrite(fd_, pid.data(), pid.size(), 0);
    }
}

TInstanciaUnica::~TInstanciaUnica() {
    if (fd_ >= 0) ::close(fd_);
}
