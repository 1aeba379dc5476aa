#include "tests/nfp/ServidoresNfp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace nfp_teste {

std::string DirFonte() { return ZORBAL_SOURCE_DIR; }

int PortaLivre() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        throw std::runtime_error("bind");
    }
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

namespace {

pid_t roda(const std::vector<std::string>& args, int saida, const std::string& log = "") {
    pid_t pid = fork();
    if (pid == 0) {
        if (saida >= 0) dup2(saida, 1);
        if (!log.empty()) {
            FILE* f = std::fopen(log.c_str(), "a");
            if (f) dup2(fileno(f), 2);
            if (saida < 0 && f) dup2(fileno(f), 1);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void encerra(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int st = 0;
        waitpid(pid, &st, 0);
        pid = -1;
    }
}

int espera(pid_t pid) {
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void Escreve(const std::string& caminho, const std::string& texto) {
    fs::create_directories(fs::path(caminho).parent_path());
    std::ofstream f(caminho, std::ios::binary);
    f << texto;
}

// ---- FTP ---------------------------------------------------------------------------------

void ServidorFtp::GeraCertificado(const std::string& cert, const std::string& chave) {
    const std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
        chave + "' -out '" + cert + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("openssl req falhou");
}

void ServidorFtp::Inicia(int porta, const std::string& certNovo, const std::string& chaveNova,
                         long cortaApos) {
    if (!certNovo.empty()) {
        cert_ = certNovo;
        chave_ = chaveNova;
    }
    const std::string& cert = cert_;
    const std::string& chave = chave_;
    // The credentials file beside the home folder, made owner-only before anything is in it.
    const std::string credenciais = home_ + ".credenciais";
    fs::create_directories(fs::path(credenciais).parent_path());
    ::unlink(credenciais.c_str());
    int cf = ::open(credenciais.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (cf < 0) throw std::runtime_error("credenciais do FTP");
    const std::string conta = std::string(kUsuario) + "\n" + kSenha + "\n";
    const bool gravou = ::write(cf, conta.data(), conta.size()) == static_cast<ssize_t>(conta.size());
    ::close(cf);
    if (!gravou) throw std::runtime_error("credenciais do FTP");
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> args = {"/usr/bin/python3", DirFonte() + "/tools/ftp-server/server.py",
                                     "--port",           std::to_string(porta),
                                     "--credenciais",    credenciais,
                                     "--home",           home_};
    if (!cert.empty()) args.insert(args.end(), {"--tls", cert, chave});
    if (cortaApos >= 0) args.insert(args.end(), {"--corta-apos", std::to_string(cortaApos)});
    pid_ = roda(args, fds[1]);
    close(fds[1]);
    std::string linha;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') linha += c;
    close(fds[0]);
    if (linha.rfind("PORTA ", 0) != 0) {
        Para();
        throw std::runtime_error("o servidor FTP não iniciou: " + linha);
    }
    porta_ = std::atoi(linha.c_str() + 6);
}

void ServidorFtp::Para() { encerra(pid_); }

zorbal::ftp::TFtpConfig ServidorFtp::Config() const {
    zorbal::ftp::TFtpConfig c;
    c.Host = "127.0.0.1";
    c.Porta = porta_;
    c.Usuario = kUsuario;
    c.Senha = kSenha;
    c.Tls = !cert_.empty();
    c.CaCertificados = cert_;
    c.TimeoutConexaoSegundos = 5;
    c.TimeoutSegundos = 30;
    return c;
}

// ---- MariaDB -----------------------------------------------------------------------------

void ServidorMariaDB::Inicia() {
    const std::string dados = pasta_ + "/data";
    const std::string log = pasta_ + "/mariadb.log";
    if (!instalado_ && !fs::exists(dados + "/mysql")) {
        // One installation at a time on the machine: tests run in parallel, and two
        // bootstraps at once have been seen to fail. A failed one is tried once more.
        int trava = open("/tmp/zorbal-mariadb-install.lock", O_CREAT | O_RDWR, 0666);
        if (trava >= 0) flock(trava, LOCK_EX);
        int rc = -1;
        for (int tentativa = 0; tentativa < 2 && rc != 0; ++tentativa) {
            std::error_code ec;
            fs::remove_all(dados, ec);
            fs::create_directories(dados);
            pid_t p =
                // root logs in through the socket as the system's root only (unix_socket
                // authentication): no account answers over TCP without a password.
                roda({"/usr/bin/mariadb-install-db", "--no-defaults", "--user=root", "--datadir=" + dados,
                      "--auth-root-authentication-method=socket", "--skip-test-db"},
                     -1, log);
            rc = espera(p);
        }
        if (trava >= 0) {
            flock(trava, LOCK_UN);
            close(trava);
        }
        if (rc != 0) {
            const std::string l = Le(log);
            throw std::runtime_error("mariadb-install-db falhou: " +
                                     l.substr(l.size() > 800 ? l.size() - 800 : 0));
        }
    }
    if (porta_ == 0) porta_ = PortaLivre();
    pid_ = roda({"/usr/sbin/mariadbd", "--no-defaults", "--user=root", "--datadir=" + dados,
                 "--socket=" + Socket(), "--port=" + std::to_string(porta_), "--bind-address=127.0.0.1",
                 "--pid-file=" + pasta_ + "/mariadb.pid", "--skip-log-bin", "--skip-name-resolve",
                 "--innodb-buffer-pool-size=16M", "--log-error=" + pasta_ + "/mariadb.err"},
                -1, log);
    // Ready when root answers on the socket.
    zorbal::remotedb::TRemotoConfig root;
    root.Socket = Socket();
    root.Usuario = "root";
    root.TimeoutSegundos = 2;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        try {
            zorbal::remotedb::TRemotoDb db(root);
            db.Conecta();
            break;
        } catch (const std::exception& e) {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                throw std::runtime_error("mariadbd terminou; veja " + pasta_ + "/mariadb.err");
            }
            if (std::chrono::steady_clock::now() > limite)
                throw std::runtime_error(std::string("mariadbd: ") + e.what());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (!instalado_) {
        Root(std::string("CREATE DATABASE IF NOT EXISTS ") + kBanco + " DEFAULT CHARSET utf8mb4;" +
             "CREATE USER IF NOT EXISTS '" + kUsuario + "'@'127.0.0.1' IDENTIFIED BY 's3nh@\\'bd';" +
             "GRANT SELECT,INSERT,UPDATE,DELETE ON " + kBanco + ".* TO '" + kUsuario + "'@'127.0.0.1';");
        Root(Le(DirFonte() + "/tools/remotedb/cdarq000.sql"));
        instalado_ = true;
    }
}

void ServidorMariaDB::Para() { encerra(pid_); }

zorbal::remotedb::TRemotoConfig ServidorMariaDB::Config() const {
    zorbal::remotedb::TRemotoConfig c;
    c.Servidor = "127.0.0.1";
    c.Porta = porta_;
    c.Banco = kBanco;
    c.Usuario = kUsuario;
    c.Senha = kSenha;
    c.TimeoutSegundos = 5;
    return c;
}

void ServidorMariaDB::Root(const std::string& sql) const {
    const std::string arq = pasta_ + "/comando.sql";
    Escreve(arq, sql);
    int fd = -1;
    pid_t p = roda(
        {"/bin/sh", "-c",
         "/usr/bin/mariadb --no-defaults -uroot --socket='" + Socket() + "' " + kBanco + " < '" + arq + "'"},
        fd, pasta_ + "/cliente.log");
    if (espera(p) != 0) {
        // The database itself does not exist yet on the first call.
        p = roda({"/bin/sh", "-c",
                  "/usr/bin/mariadb --no-defaults -uroot --socket='" + Socket() + "' < '" + arq + "'"},
                 fd, pasta_ + "/cliente.log");
        if (espera(p) != 0)
            throw std::runtime_error("mariadb: comando recusado; veja " + pasta_ + "/cliente.log");
    }
}

zorbal::remotedb::TConsultaRemota ServidorMariaDB::Consulta(
    const std::string& sql, const std::vector<zorbal::remotedb::TValorRemoto>& v) const {
    zorbal::remotedb::TRemotoDb db(Config());
    db.Conecta();
    return db.Consulta(sql, v);
}

}  // namespace nfp_teste
