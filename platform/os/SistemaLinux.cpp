#include "platform/os/SistemaLinux.h"

#include <spawn.h>
#include <sys/timex.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

extern char** environ;

long long TSistemaLinux::IdleMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 ultimaEntrada_)
        .count();
}

void TSistemaLinux::RegistraEntrada() { ultimaEntrada_ = std::chrono::steady_clock::now(); }

bool TSistemaLinux::AcertaRelogio(std::chrono::system_clock::time_point t) {
    // Needs CAP_SYS_TIME; without it the call is refused and the clock stays.
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    timespec ts{time_t(ns / 1000000000), long(ns % 1000000000)};
    return ::clock_settime(CLOCK_REALTIME, &ts) == 0;
}

bool TSistemaLinux::RelogioSincronizado() const {
    // The kernel's view, which NTP daemons (chrony, ntpd, systemd-timesyncd) keep: the clock
    // is synchronised unless the status says "unsynchronised" or the call answers TIME_ERROR
    // (the same test as "System clock synchronized" of timedatectl). A read only: modes 0.
    timex tx{};
    tx.modes = 0;
    const int r = ::adjtimex(&tx);
    return r != -1 && r != TIME_ERROR && !(tx.status & STA_UNSYNC);
}

pid_t TSistemaLinux::spawn(const std::string& caminho, const std::vector<std::string>& args) {
    // Started directly, never through a shell, so nothing in a path or argument
    // is interpreted.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(caminho.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    sigset_t def;
    sigemptyset(&def);
    sigaddset(&def, SIGCHLD);
    posix_spawnattr_setsigdefault(&attr, &def);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, caminho.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : 0;
}

bool TSistemaLinux::IniciaPrograma(const std::string& caminho, const std::vector<std::string>& args) {
    const pid_t pid = spawn(caminho, args);
    if (pid == 0) return false;
    // Reap the programs started earlier that have ended, so no zombie is left.
    // Only our own children: other parts of the program wait for theirs.
    std::erase_if(filhos_, [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; });
    filhos_.push_back(pid);
    return true;
}

long long TSistemaLinux::IniciaProcesso(const std::string& caminho, const std::vector<std::string>& args) {
    const pid_t pid = spawn(caminho, args);
    if (pid != 0) acompanhados_.push_back(pid);
    return pid;
}

std::optional<int> TSistemaLinux::FimDoProcesso(long long id) {
    auto it = std::find(acompanhados_.begin(), acompanhados_.end(), pid_t(id));
    if (id <= 0 || it == acompanhados_.end()) return -1;
    int st = 0;
    const pid_t r = ::waitpid(pid_t(id), &st, WNOHANG);
    if (r == 0) return std::nullopt;
    acompanhados_.erase(it);
    if (r < 0) return -1;
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
    return -1;
}

bool TSistemaLinux::Desliga() { return IniciaPrograma("/sbin/poweroff", {}); }
