#pragma once
// SMTP client for the terminal's e-mails (libcurl): one message per call, sent through
// the software house's account on the submission port.
//
// Every session is SMTP with STARTTLS required (CURLUSESSL_ALL): a server that does not
// offer TLS, or whose certificate does not check, fails the call before the login, so
// neither the password nor the message ever crosses the network in the clear.
//
// The message, as the support mailbox expects it:
//   multipart/alternative                 (disposition inline)
//     text/plain                          the HTML body as typed
//     multipart/related
//       text/html                         the HTML body
//       <attachment>...                   each file, named by its name without the folder
// Texts travel as UTF-8 (quoted-printable), files as base64; the subject and the
// sender's display name are encoded words when they are not plain ASCII.
//
// Failures raise one of the three errors below; their text is the fixed prefix the
// operator sees followed by the reason (libcurl's and the server's last reply). The
// password never appears in an error text.
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorbal::mail {

struct TContaSmtp {
    std::string Host;
    int Porta = 587;  // submission; TLS is negotiated on the plain connection
    std::string Usuario;
    std::string Senha;      // a secret: never logged, never in an error text
    std::string Remetente;  // the sender's address
    bool VerificaCertificado = true;
    std::string CaCertificados;  // CA bundle file; empty = the system's
    int TimeoutConexaoSegundos = 15;
    int TimeoutSegundos = 120;  // whole session
};

struct TMensagemEmail {
    std::string NomeRemetente;               // display name of the sender
    std::vector<std::string> Destinatarios;  // addresses, in order
    std::string Assunto;
    std::string Html;                 // the body, sent as HTML and as its plain text
    std::vector<std::string> Anexos;  // full paths of files to attach
    std::time_t Data = 0;             // the message's date (the caller's clock)
};

// The recipients of a text of addresses separated by ";": each piece trimmed, empty
// pieces dropped ("a@x;b@y;" is two recipients).
[[nodiscard]] std::vector<std::string> SeparaDestinatarios(const std::string& texto);

// The three failures of a send. Classe() is the error's class name the operator's
// message starts with.
class ESmtp : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    [[nodiscard]] virtual const char* Classe() const = 0;
};
// Could not connect, TLS refused or not offered, certificate rejected.
class ESmtpConexao : public ESmtp {
  public:
    explicit ESmtpConexao(const std::string& motivo) : ESmtp(kPrefixo + motivo) {}
    const char* Classe() const override { return "ESmtpConexao"; }
    static constexpr const char* kPrefixo = "SMTP : ERRO DE CONEXÃO : ";
};
// The server refused the account's user name and password (or offers no way to log in).
class ESmtpAutenticacao : public ESmtp {
  public:
    explicit ESmtpAutenticacao(const std::string& motivo) : ESmtp(kPrefixo + motivo) {}
    const char* Classe() const override { return "ESmtpAutenticacao"; }
    static constexpr const char* kPrefixo = "SMTP : ERRO DE AUTENTICAÇÃO : ";
};
// Logged in, but the message was not accepted (sender, a recipient, the data).
class ESmtpEnvio : public ESmtp {
  public:
    explicit ESmtpEnvio(const std::string& motivo) : ESmtp(kPrefixo + motivo) {}
    const char* Classe() const override { return "ESmtpEnvio"; }
    static constexpr const char* kPrefixo = "SMTP : ERRO DE ENVIO : ";
};

class TClienteSmtp {
  public:
    explicit TClienteSmtp(TContaSmtp conta);

    // Connects, requires STARTTLS, logs in and sends; returns when the server accepted the
    // message. Raises ESmtpConexao, ESmtpAutenticacao or ESmtpEnvio. A message without
    // recipients, or an address that could split the envelope or the headers, is an
    // ESmtpEnvio before anything is sent. An attachment path that names no file is
    // skipped (the mail goes without it).
    void Envia(const TMensagemEmail& m) const;

  private:
    TContaSmtp FConta;
};

// The header texts, exposed for the tests.
// RFC 5322 date ("Sun, 13 Dec 2026 18:57:59 -0300") in the machine's time zone.
[[nodiscard]] std::string DataRfc5322(std::time_t t);
// The text as is when plain printable ASCII; otherwise one or more RFC 2047 encoded words.
[[nodiscard]] std::string CodificaCabecalho(const std::string& texto);
// A new RFC 5322 msg-id, "<time.random@domain>": the date's seconds and 128 random bits on
// the left, the sender address's domain on the right ("localhost" when it has none).
[[nodiscard]] std::string IdMensagem(const std::string& remetente, std::time_t t);

}  // namespace zorbal::mail
