#pragma once
// The operating system as the core sees it: the clock, idle time, starting
// the transfer program, shutting the computer down. The real implementation
// lives in platform/os; tests use platform/os's fakes or their own fixture.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ISistema {
  public:
    virtual ~ISistema() = default;

    // Local wall-clock time of the workstation.
    virtual std::chrono::system_clock::time_point Agora() const;
    // Milliseconds since the last keyboard or mouse input (the Qt side tracks it).
    virtual long long IdleMs() const { return 0; }
    // Sets the workstation clock; a refusal (no privilege) is reported as false and ignored by callers.
    virtual bool AcertaRelogio(std::chrono::system_clock::time_point t) { return false; }
    // True when the system's own time service (NTP) keeps the clock synchronised: the
    // terminal then leaves the clock to it.
    virtual bool RelogioSincronizado() const { return false; }
    // Starts a program directly (no shell); false when it could not be started.
    virtual bool IniciaPrograma(const std::string& caminho, const std::vector<std::string>& args) {
        return false;
    }
    // Starts a program directly (no shell) and keeps track of it: an id for FimDoProcesso,
    // 0 when it could not be started.
    virtual long long IniciaProcesso(const std::string& caminho, const std::vector<std::string>& args) {
        return 0;
    }
    // A program started by IniciaProcesso: nothing while it runs; once it has ended, its
    // exit status (128 + the signal's number when a signal ended it), after which the id
    // is forgotten. -1 for an id this port does not know.
    virtual std::optional<int> FimDoProcesso(long long id) { return -1; }
    // Powers the computer off. Never called by tests.
    virtual bool Desliga() { return false; }
};

using ISistemaPtr = std::shared_ptr<ISistema>;

// The process-wide system port; platform/os installs the real one at start-up.
ISistema& Sistema();
void DefineSistema(ISistemaPtr s);
