#pragma once
// FTP client for uploading files to the maker's file server (libcurl).
//
// Every transfer is passive (the server opens the data port; works behind the shop's
// NAT), binary (the bytes arrive as they are on disk) and over IPv4. With `Tls` set the
// session is explicit FTPS: AUTH TLS on the control connection, then protected data
// (PROT P); a server that refuses TLS fails the call instead of falling back to plain
// text, so the password never crosses the network in the clear.
//
// Each call opens its own session and closes it: these are a handful of small files
// once a day, and a fresh session never inherits a half-dead control connection.
//
// Remote paths are absolute ("/public_html/NFP/<CNPJ>/<file>"); missing folders are made
// on upload. Path segments are sent as given (quotes and spaces included) but a segment
// that could climb or split the path ("..", ".", an empty one, one with a slash or a
// control character) is refused.
#include <cstdint>
#include <functional>
#include <string>

namespace zorbal::ftp {

struct TFtpConfig {
    std::string Host;
    int Porta = 21;
    std::string Usuario;
    std::string Senha;  // a secret: never logged, never in an error text
    bool Tls = false;   // explicit FTPS
    bool VerificaCertificado = true;
    std::string CaCertificados;  // CA bundle file; empty = the system's
    int TimeoutConexaoSegundos = 15;
    int TimeoutSegundos = 300;  // whole transfer
};

struct TFtpResultado {
    bool Ok = false;
    bool NaoExiste = false;        // the server said the file does not exist
    std::string Erro;              // what went wrong, for the log
    std::string RespostaServidor;  // the server's last reply line
};

// Bytes sent so far and the file's size; answer false to abandon the transfer.
using TFtpProgresso = std::function<bool(std::int64_t feito, std::int64_t total)>;

class TFtpCliente {
  public:
    static constexpr const char* kSufixoTemporario = ".parte";

    explicit TFtpCliente(TFtpConfig cfg);

    // Logs in and out: tells whether the server and the account answer.
    [[nodiscard]] TFtpResultado Conecta() const;
    // Uploads a local file to an absolute remote path, replacing what is there. The file is
    // stored under the name + kSufixoTemporario and renamed when complete: the real name
    // never holds a partial file.
    [[nodiscard]] TFtpResultado Envia(const std::string& local, const std::string& remoto,
                                      const TFtpProgresso& progresso = {}) const;
    // Deletes a remote file. NaoExiste is set when the server answered that there was no
    // such file (Ok stays false: the caller decides what absence means).
    [[nodiscard]] TFtpResultado Exclui(const std::string& remoto) const;

    // The URL of a remote path, each segment percent-encoded; throws std::invalid_argument
    // for a path that is not absolute or has a segment that could climb or split it.
    std::string Url(const std::string& remoto) const;

  private:
    TFtpConfig FCfg;
};

}  // namespace zorbal::ftp
