/*
 * Runs a Python SMTP server script as a child process for a test, learns its port from the first
 * line the child prints, and reads back what it stored in its folder. Inicia forks and execs
 * python3 with the user, password, folder and TLS certificate arguments, then blocks until a line
 * starting with "PORTA " arrives over a pipe. Para sends SIGTERM and reaps the child, and the
 * destructor calls it too. The read-back methods open files named by message number in the folder,
 * so they rely on the server numbering messages from 1.
 */
#include "tests/mail/ServidorSmtp.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tests/support/CertsTeste.h"

namespace fs = std::filesystem;

namespace mail_teste {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void ServidorSmtp::Inicia(bool comStartTls, double atraso) {
    const std::string certs = PastaCertsTeste();
    std::vector<std::string> args = {"/usr/bin/python3",
                                     std::string(ZORBAL_SOURCE_DIR) + "/tools/smtp-server/server.py",
                                     "--port",
                                     "0",
                                     "--user",
                                     kUsuario,
                                     "--password",
                                     kSenha,
                                     "--dir",
                                     pasta_,
                                     "--tls",
                                     certs + "servidor.pem",
                                     certs + "servidor.key"};
    if (!comStartTls) args.push_back("--sem-starttls");
    // The delay is passed as text, e.g. 0.4 becomes "0.400000".
    if (atraso > 0) args.insert(args.end(), {"--atraso", std::to_string(atraso)});
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    // In the child, stdout goes to the pipe's write end so the parent can read the "PORTA" line.
    if (pid_ == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Runs only if execv failed; _exit skips the forked copy's destructors and atexit
        // handlers.
        _exit(127);
    }
    // The parent must drop its write end, or the read below would never see EOF if the child died
    // silently.
    close(fds[1]);
    std::string linha;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') linha += c;
    close(fds[0]);
    // An exec failure leaves the line empty, so the child is reaped and the test fails with
    // whatever was printed.
    if (linha.rfind("PORTA ", 0) != 0) {
        Para();
        throw std::runtime_error("o servidor SMTP não iniciou: " + linha);
    }
    // Skips the six characters of "PORTA ", e.g. "PORTA 40123" gives 40123.
    porta_ = std::atoi(linha.c_str() + 6);
}

void ServidorSmtp::Para() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int st = 0;
        waitpid(pid_, &st, 0);
        // Resetting the pid makes a second call, such as the destructor's after an explicit stop,
        // do nothing.
        pid_ = -1;
    }
}

zorbal::mail::TContaSmtp ServidorSmtp::Conta() const {
    zorbal::mail::TContaSmtp c;
    c.Host = "127.0.0.1";
    c.Porta = porta_;
    c.Usuario = kUsuario;
    c.Senha = kSenha;
    c.Remetente = kUsuario;
    c.CaCertificados = PastaCertsTeste() + "ca.pem";
    c.TimeoutConexaoSegundos = 5;
    c.TimeoutSegundos = 30;
    return c;
}

int ServidorSmtp::Recebidas() const {
    int n = 0;
    while (fs::exists(pasta_ + "/" + std::to_string(n + 1) + ".json")) ++n;
    return n;
}

nlohmann::json ServidorSmtp::Mensagem(int n) const {
    // Parsing throws if the file is missing, since the text is then empty.
    return nlohmann::json::parse(Le(pasta_ + "/" + std::to_string(n) + ".json"));
}

std::string ServidorSmtp::Anexo(int n, const std::string& nome) const {
    return Le(pasta_ + "/" + std::to_string(n) + "-" + nome);
}

std::string ServidorSmtp::Logins() const { return Le(pasta_ + "/auth.log"); }

}  // namespace mail_teste
