/*
 * Builds and sends the terminal's e-mail. LeContaEmail starts from built-in account and contact
 * defaults and overrides them with the keys of the [EMAIL] section of an ini file. TfEnvEmail
 * takes that account, a date and the fields the caller sets: recipients, subject, body lines and
 * attachment. enviar opens the operator's sending window, builds the message with CorpoHtml, runs
 * the SMTP send on a worker thread while pumping ProcessMessages, and closes the window whether
 * the send succeeds or fails. EnviaLog fills a TfEnvEmail with escaped SAT status lines and the
 * log file and sends it to the support mailbox.
 */
#include "backoffice/uEnvEmail.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "common/DateTime.h"
#include "common/IniFile.h"
#include "common/ports/IOperador.h"

namespace {

// The section every key of LeContaEmail is read from.
constexpr const char* kSecao = "EMAIL";
// The account's factory password; config.ini may replace it.
constexpr const char* kSenhaPadrao = "kelmo3841";

// Status values come from the device: shown as text, never as markup.
std::string textoHtml(const std::string& s) {
    // Only <, > and & are escaped, because the text lands in element content and not in
    // attributes; "a<b" becomes "a&lt;b".
    std::string r;
    for (char c : s) {
        switch (c) {
            case '<':
                r += "&lt;";
                break;
            case '>':
                r += "&gt;";
                break;
            case '&':
                r += "&amp;";
                break;
            default:
                r += c;
        }
    }
    return r;
}

// Blank as the operator sees it: nothing but spaces and control characters.
bool emBranco(const std::string& s) {
    // Reading bytes as unsigned char keeps bytes at or above 0x80 (UTF-8 letters) non-blank. An
    // empty string counts as blank.
    for (unsigned char c : s)
        if (c > ' ') return false;
    return true;
}

}  // namespace

TContaEmail LeContaEmail(const std::string& arquivoIni) {
    TContaEmail c;
    c.Smtp.Host = "smtp.zorbal.com.br";
    c.Smtp.Remetente = "pdv@zorbal.com.br";
    c.Smtp.Senha = kSenhaPadrao;
    c.Suporte = "suporte@zorbal.com.br";
    c.Telefone = "(11) 4003-0000";
    c.Email = "contato@zorbal.com.br";
    c.Site = "www.zorbal.com.br";
    try {
        TIniFile ini(arquivoIni);
        c.Smtp.Host = ini.ReadString(kSecao, "SERVIDOR", c.Smtp.Host);
        // A missing key gives 587. A value outside 1..65535 leaves Porta at TContaSmtp's own
        // default.
        const int porta = ini.ReadInteger(kSecao, "PORTA", 587);
        if (porta > 0 && porta < 65536) c.Smtp.Porta = porta;
        c.Smtp.Remetente = ini.ReadString(kSecao, "REMETENTE", c.Smtp.Remetente);
        c.Smtp.Usuario = ini.ReadString(kSecao, "USUARIO", "");
        const std::string senha = ini.ReadString(kSecao, "SENHA", "");
        // An empty SENHA keeps the built-in password instead of sending none.
        if (!senha.empty()) c.Smtp.Senha = senha;
        // Only a letter read as "N" turns certificate checks off; a missing key keeps them on.
        c.Smtp.VerificaCertificado = ini.ReadLetra(kSecao, "VERIFICA CERTIFICADO", "S") != "N";
        c.Smtp.CaCertificados = ini.ReadString(kSecao, "CERTIFICADO CA", "");
        c.Suporte = ini.ReadString(kSecao, "SUPORTE", c.Suporte);
        c.Telefone = ini.ReadString(kSecao, "TELEFONE", c.Telefone);
        c.Email = ini.ReadString(kSecao, "EMAIL CONTATO", c.Email);
        c.Site = ini.ReadString(kSecao, "SITE", c.Site);
    } catch (...) {
        // An unreadable file counts as a missing one: the defaults apply.
    }
    // The account's address is its user name unless another is set.
    if (c.Smtp.Usuario.empty()) c.Smtp.Usuario = c.Smtp.Remetente;
    return c;
}

// quando is a public field, so the caller may change it after construction. CorpoHtml and enviar
// read it when they run.
TfEnvEmail::TfEnvEmail(IOperador& op, TContaEmail conta, TDateTime quando)
    : quando(quando), FOp(op), FConta(std::move(conta)) {}

std::string TfEnvEmail::CorpoHtml() const {
    // The frame lines around corpo are fixed text. Only the date line and the footer contacts
    // vary, and every line is ended with CRLF.
    const TDateTime agora = quando;
    std::vector<std::string> l = {
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"",
        "\"http://www.w3.org/TR/html4/loose.dtd\">",
        "<html><body>",
        "<br>",
        "<br>",
        "<br>",
        "<tr align=\"left\" >",
        "<th width=20%> <font face=\"Verdana\" size=2 color=#003300> ",
        "<br>",
        "<br>",
    };
    l.insert(l.end(), corpo.begin(), corpo.end());
    for (const char* s :
         {"<br>", "<br>", "<tr align=\"left\">",
          "<th width=20%> <font face=\"Verdana\" size=2 color=#003322> ", "<br>", "<br>", "<br>"})
        l.push_back(s);
    l.push_back("<strong> Email enviado em " + FormatDateTime("dd-mm-yyyy", agora));
    l.push_back(" às " + FormatDateTime("hh:nn:ss", agora) + "! </strong>");
    l.push_back("<br>");
    l.push_back("<br> Enviado por sistema automatizado através de conta de email não monitorada.");
    l.push_back("<br> Por favor NAO RESPONDA através deste email.");
    l.push_back("<br> Para contatar-nos você tem os seguintes canais :");
    l.push_back("<br> Telefone : " + FConta.Telefone);
    l.push_back("<br> Email : " + FConta.Email);
    l.push_back("<br> Site  : " + FConta.Site);
    l.push_back("</body></html>");
    std::string r;
    for (const auto& s : l) r += s + "\r\n";
    return r;
}

bool TfEnvEmail::enviar() {
    FUltimoErro.clear();
    // Blank recipients return before the window is opened, so there is no window to close and
    // FUltimoErro stays empty.
    if (emBranco(email)) return false;
    FOp.EnviandoEmailAbre(email);
    // One pump so the window paints before the message is built.
    FOp.ProcessMessages();

    zorbal::mail::TMensagemEmail m;
    m.NomeRemetente = cli.nom;
    m.Destinatarios = zorbal::mail::SeparaDestinatarios(email);
    m.Assunto = assunto;
    m.Html = CorpoHtml();
    std::error_code ec;
    // The file is attached only when arq names an existing regular file. The error_code form keeps
    // a missing file from throwing, and the mail then goes without it.
    if (!arq.empty() && std::filesystem::is_regular_file(arq, ec)) m.Anexos.push_back(arq);
    // The Date header comes from quando, not from the system clock.
    m.Data = std::chrono::system_clock::to_time_t(ParaTimePoint(quando));

    try {
        const zorbal::mail::TClienteSmtp cliente(FConta.Smtp);
        // The lambda holds cliente and m by reference. That holds because the loop and get() wait
        // for the task, and a std::async future also blocks in its destructor if the pump throws.
        auto envio = std::async(std::launch::async, [&cliente, &m] { cliente.Envia(m); });
        while (envio.wait_for(std::chrono::milliseconds(30)) != std::future_status::ready)
            FOp.ProcessMessages();
        // get() rethrows on this thread whatever Envia raised, so the catches below see it.
        envio.get();
    } catch (const zorbal::mail::ESmtp& e) {
        // ESmtp is caught first so its class name goes into the text; anything else is prefixed
        // "Exception - ".
        FUltimoErro = std::string(e.Classe()) + " - " + e.what();
    } catch (const std::exception& e) {
        FUltimoErro = std::string("Exception - ") + e.what();
    }
    if (!FUltimoErro.empty()) {
        // With mstErro false the failure is only kept, for UltimoErro().
        if (mstErro) FOp.TfMessQPara(FUltimoErro, "");
        FOp.EnviandoEmailFecha();
        return false;
    }
    FOp.EnviandoEmailFecha();
    return true;
}

bool EnviaLog(IOperador& op, const TContaEmail& conta, const TCli& emi,
              const std::vector<std::string>& status, const std::string& nomArqLog, TDateTime quando) {
    try {
        TfEnvEmail f(op, conta, quando);
        f.corpo.push_back("Envio de LOG - Dados do SAT : <br>");
        // Each status line is escaped and then ended with <br>.
        for (const auto& l : status) f.corpo.push_back(textoHtml(l) + "<br>");
        f.assunto = "Envio de LOG SAT de " + emi.nom;
        f.cli = emi;
        f.arq = nomArqLog;
        f.email = conta.Suporte;
        return f.enviar();
    } catch (const std::exception& e) {
        // The message could not even be put together: told as a failed send is.
        op.TfMessQPara(std::string("Exception - ") + e.what(), "");
        return false;
    }
}
