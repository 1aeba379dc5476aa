#pragma once
// One terminal per installation: an exclusive lock on a file in the
// installation's tmp/ folder, held for the life of the process. The kernel
// drops it when the process ends however it ends, so a crash never leaves a
// stale lock behind.
#include <string>

class TInstanciaUnica {
  public:
    // The name the running terminal is known by (lock file, local socket).
    static constexpr const char* kNome = "[{ZORBPV-4775-4FA9-9C5-6BFEAC48F551}]";

    // Tries to take the lock for the installation at `raiz`.
    explicit TInstanciaUnica(const std::string& raiz);
    ~TInstanciaUnica();
    TInstanciaUnica(const TInstanciaUnica&) = delete;
    TInstanciaUnica& operator=(const TInstanciaUnica&) = delete;

    // True when this process holds the lock (it is the first instance).
    bool Primeira() const { return fd_ >= 0 && dono_; }
    // Name of the local socket the first instance listens on for "show yourself".
    const std::string& NomeCanal() const { return canal_; }

  private:
    int fd_ = -1;
    bool dono_ = false;
    std::string canal_;
};
