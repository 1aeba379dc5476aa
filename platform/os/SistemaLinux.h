#pragma once
// The operating system port on Linux.
#include <sys/types.h>

#include "common/ports/ISistema.h"

class TSistemaLinux : public ISistema {
  public:
    // Idle time is fed by the screen (the last input it saw).
    long long IdleMs() const override;
    void RegistraEntrada();
    bool AcertaRelogio(std::chrono::system_clock::time_point t) override;
    bool RelogioSincronizado() const override;
    bool IniciaPrograma(const std::string& caminho, const std::vector<std::string>& args) override;
    long long IniciaProcesso(const std::string& caminho, const std::vector<std::string>& args) override;
    std::optional<int> FimDoProcesso(long long id) override;
    bool Desliga() override;

  private:
    pid_t spawn(const std::string& caminho, const std::vector<std::string>& args);

    std::vector<int> filhos_;
    std::vector<int> acompanhados_;  // started by IniciaProcesso, reaped by FimDoProcesso
    std::chrono::steady_clock::time_point ultimaEntrada_ = std::chrono::steady_clock::now();
};
