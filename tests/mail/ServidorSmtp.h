#pragma once
// The SMTP stand-in (tools/smtp-server, Debian's python3 with aiosmtpd) started on a free
// loopback port for a test, with its own folder for what it receives; stopped by pid.
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/mail/ClienteSmtp.h"

namespace mail_teste {

class ServidorSmtp {
  public:
    static constexpr const char* kUsuario = "pdv@zorbal.teste";
    static constexpr const char* kSenha = "s3nh@ smtp";

    explicit ServidorSmtp(std::string pasta) : pasta_(std::move(pasta)) {}
    ~ServidorSmtp() { Para(); }
    // comStartTls false: the server offers no STARTTLS (and would take AUTH in the clear).
    // atrasoSegundos: the server waits that long before accepting each message.
    void Inicia(bool comStartTls = true, double atrasoSegundos = 0);
    void Para();
    int Porta() const { return porta_; }
    // The account of the terminal, trusting the test authority.
    zorbal::mail::TContaSmtp Conta() const;
    // Messages received so far, and the read-back summary of message n (1-based).
    int Recebidas() const;
    nlohmann::json Mensagem(int n) const;
    // Bytes of the attachment `nome` of message n, as the server decoded them.
    std::string Anexo(int n, const std::string& nome) const;
    // The AUTH attempts the server saw ("PLAIN tls=True ok=False" per line).
    std::string Logins() const;

  private:
    std::string pasta_;
    pid_t pid_ = -1;
    int porta_ = 0;
};

std::string Le(const std::string& caminho);

}  // namespace mail_teste
