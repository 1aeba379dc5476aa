#include "tests/escpos/CupsFixture.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zorbal::testes {
namespace {

namespace fs = std::filesystem;
constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kLpadmin = "/usr/sbin/lpadmin";
constexpr const char* kCupsreject = "/usr/sbin/cupsreject";

void Gravar(const fs::path& p, const std::string& s) { std::ofstream(p) << s; }

std::string Ler(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool Conecta(const std::string& caminho) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    caminho.copy(a.sun_path, sizeof a.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool TCupsPrivado::Instalado() {
    return ::access(kCupsd, X_OK) == 0 && ::access(kLpadmin, X_OK) == 0 && ::access(kCupsreject, X_OK) == 0;
}

std::string TCupsPrivado::PorQueNao() {
    return "cupsd/lpadmin not installed (scripts/install-deps.sh installs cups and cups-client)";
}

TCupsPrivado::TCupsPrivado() {
    std::string modelo = (fs::temp_directory_path() / "zcups-XXXXXX").string();
    if (!::mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp failed");
    pasta_ = modelo;
    socket_ = pasta_ + "/cups.sock";
    const fs::path d(pasta_);
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "tmp", "ppd"})
        fs::create_directories(d / sub);

    Gravar(d / "cupsd.conf",
           "Listen " + socket_ +
               "\n"
               "LogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
               "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    Gravar(d / "cups-files.conf", "ServerRoot " + pasta_ + "\nRequestRoot " + pasta_ + "/spool\nCacheDir " +
                                      pasta_ + "/cache\nStateDir " + pasta_ + "/state\nTempDir " + pasta_ +
                                      "/tmp\nErrorLog " + pasta_ + "/log/error_log\nAccessLog " + pasta_ +
                                      "/log/access_log\nPageLog " + pasta_ +
                                      "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n");

    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    const bool root = uid == 0;
    if (root) {
        const passwd* lp = ::getpwnam("lp");
        if (!lp) throw std::runtime_error("running as root and there is no user lp to run cupsd");
        uid = lp->pw_uid;
        gid = lp->pw_gid;
        for (const auto& e : fs::recursive_directory_iterator(d)) ::chown(e.path().c_str(), uid, gid);
        ::chown(pasta_.c_str(), uid, gid);
    }

    const std::string conf = pasta_ + "/cupsd.conf";
    const std::string files = pasta_ + "/cups-files.conf";
    const std::string saida = pasta_ + "/log/cupsd.out";
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        const int fd = ::open(saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(126);
        ::execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Up when the socket accepts connections; a generous deadline for loaded CI machines.
    const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Conecta(socket_)) {
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            pid_ = -1;
            const std::string log = Ler(saida) + Ler(d / "log/error_log");
            fs::remove_all(d);
            throw std::runtime_error("cupsd exited at start:\n" + log);
        }
        if (std::chrono::steady_clock::now() > prazo) {
            const std::string log = Log();
            Parar();
            throw std::runtime_error("cupsd did not open its socket:\n" + log);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TCupsPrivado::~TCupsPrivado() { Parar(); }

void TCupsPrivado::Parar() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int st = 0;
        ::waitpid(pid_, &st, 0);
        pid_ = -1;
    }
    if (!pasta_.empty()) {
        std::error_code ec;
        fs::remove_all(pasta_, ec);
        pasta_.clear();
    }
}

std::string TCupsPrivado::Log() const { return Ler(fs::path(pasta_) / "log/error_log"); }

void TCupsPrivado::Executar(const std::vector<std::string>& argv) {
    const std::string saida = pasta_ + "/log/cmd.out";
    const pid_t p = ::fork();
    if (p < 0) throw std::runtime_error("fork failed");
    if (p == 0) {
        const int fd = ::open(saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        std::vector<char*> a;
        for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        ::execv(a[0], a.data());
        ::_exit(127);
    }
    int st = 0;
    ::waitpid(p, &st, 0);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
        std::string cmd;
        for (const auto& s : argv) cmd += s + " ";
        throw std::runtime_error("command failed: " + cmd + "\n" + Ler(saida));
    }
}

void TCupsPrivado::AdicionarFilaRaw(const std::string& nome, const std::string& uri) {
    Executar({kLpadmin, "-h", socket_, "-p", nome, "-E", "-v", uri, "-m", "raw"});
}

void TCupsPrivado::DefinirPadrao(const std::string& nome) { Executar({kLpadmin, "-h", socket_, "-d", nome}); }

void TCupsPrivado::Rejeitar(const std::string& nome) {
    Executar({kCupsreject, "-h", socket_, "-r", "teste: fila fechada", nome});
}

TUsaServidorCups::TUsaServidorCups(const std::string& servidor) {
    if (const char* v = std::getenv("CUPS_SERVER")) antes_ = v, tinha_ = true;
    setenv("CUPS_SERVER", servidor.c_str(), 1);
    cupsSetServer(servidor.c_str());
}

TUsaServidorCups::~TUsaServidorCups() {
    if (tinha_)
        setenv("CUPS_SERVER", antes_.c_str(), 1);
    else
        unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}

}  // namespace zorbal::testes
