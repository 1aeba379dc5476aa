#pragma once
// The terminal's e-mail (TfEnvEmail): one message with an HTML body and an optional file,
// sent through the software house's account while the small "ENVIANDO EMAIL" window is
// up; and the SAT log e-mail to the support mailbox (EnviaLog).
//
// The account, the support mailbox and the footer's contacts are settings ([EMAIL] of
// config.ini, LeContaEmail). The send runs on a worker thread (it touches no database
// and no window) while the calling thread pumps the operator's ProcessMessages(), so the
// window repaints; the caller's code stays sequential.
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/uStructs.h"
#include "platform/mail/ClienteSmtp.h"

class IOperador;

struct TContaEmail {
    zorbal::mail::TContaSmtp Smtp;  // host, port, sender, user, password, TLS checks
    std::string Suporte;            // the support mailbox(es) of EnviaLog, separated by ";"
    std::string Telefone;           // the footer's contacts
    std::string Email;
    std::string Site;
};

// [EMAIL] of the file; an unreadable file gives the defaults. The password's default is
// the account's factory password.
[[nodiscard]] TContaEmail LeContaEmail(const std::string& arquivoIni);

class TfEnvEmail {
  public:
    // `quando` is the time the message is dated: the legal time of the emitter's place
    // (TEcf::Agora) or the caller's clock.
    TfEnvEmail(IOperador& op, TContaEmail conta, TDateTime quando);

    // Set by the caller.
    TCli cli;                        // its name is the sender's display name
    std::string arq;                 // file to attach (may be empty or missing)
    std::string email;               // recipients separated by ";"
    std::vector<std::string> corpo;  // body lines (HTML fragments)
    std::string assunto;
    // The time the message is dated and the body shows as sent.
    TDateTime quando;
    bool mstErro = true;    // show failures to the operator
    std::string cc, anexo;  // not read when sending

    // Sends the message; true when the server accepted it. Blank recipients answer false
    // without showing anything. A failure shows "<class> - <message>" when mstErro.
    [[nodiscard]] bool enviar();

    // The body as sent (the frame around `corpo`, dated `quando`).
    [[nodiscard]] std::string CorpoHtml() const;
    // "<class> - <message>" of the last failure; empty after a success.
    const std::string& UltimoErro() const { return FUltimoErro; }

  private:
    IOperador& FOp;
    TContaEmail FConta;
    std::string FUltimoErro;
};

// The SAT log e-mail: the status lines of the last status query (as TEcf::StatusSAT()
// keeps them) as the body, the log file attached, to the support mailbox, from the
// emitter's name, dated `quando` (TfEnvEmail::quando). True when the server accepted it.
[[nodiscard]] bool EnviaLog(IOperador& op, const TContaEmail& conta, const TCli& emi,
                            const std::vector<std::string>& status, const std::string& nomArqLog,
                            TDateTime quando = 0);
