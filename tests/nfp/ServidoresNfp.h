#pragma once
// The real servers the NFP upload talks to, started on loopback for the tests with their
// own data folders and stopped by pid: an FTP server (tools/ftp-server, Debian's python3
// with pyftpdlib) and a MariaDB server (mariadb-install-db + mariadbd on a private
// datadir, socket and port).
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/ftp/FtpCliente.h"
#include "platform/remotedb/RemotoDb.h"

namespace nfp_teste {

std::string DirFonte();
// A free TCP port on 127.0.0.1 (bound, read and released).
int PortaLivre();

class ServidorFtp {
  public:
    static constexpr const char* kUsuario = "zorbal";
    static constexpr const char* kSenha = "s3nh@ ftp";

    explicit ServidorFtp(std::string home) : home_(std::move(home)) {}
    ~ServidorFtp() { Para(); }
    // porta 0 = a free one; the same port again after Para() when given. The account goes
    // to the server in a file only its owner reads (never on the command line). With a
    // certificate (kept for the next Inicia) the server offers explicit FTPS and requires
    // it. cortaApos >= 0: the server drops the link after that many bytes of an upload.
    void Inicia(int porta = 0, const std::string& certificado = "", const std::string& chave = "",
                long cortaApos = -1);
    // A self-signed certificate for 127.0.0.1 and its key, made with the openssl command.
    static void GeraCertificado(const std::string& certificado, const std::string& chave);
    void Para();
    int Porta() const { return porta_; }
    const std::string& Home() const { return home_; }
    // The terminal's settings for this server: explicit FTPS checked against the server's
    // certificate when it has one, plain FTP otherwise.
    zorbal::ftp::TFtpConfig Config() const;
    const std::string& Certificado() const { return cert_; }

  private:
    std::string home_, cert_, chave_;
    pid_t pid_ = -1;
    int porta_ = 0;
};

class ServidorMariaDB {
  public:
    static constexpr const char* kBanco = "retaguarda";
    static constexpr const char* kUsuario = "pdv";
    static constexpr const char* kSenha = "s3nh@'bd";

    explicit ServidorMariaDB(std::string pasta) : pasta_(std::move(pasta)) {}
    ~ServidorMariaDB() { Para(); }
    // The first start makes the datadir, the database, its user and cdarq000.
    void Inicia();
    void Para();
    bool Rodando() const { return pid_ > 0; }
    int Porta() const { return porta_; }
    std::string Socket() const { return pasta_ + "/mysqld.sock"; }
    // The terminal's connection: TCP to 127.0.0.1 as the pdv user.
    zorbal::remotedb::TRemotoConfig Config() const;
    // Runs SQL text as root through the command-line client (DDL, triggers), on the socket,
    // where root is known by the system user it runs as (no password anywhere).
    void Root(const std::string& sql) const;
    // Rows of a query, as the terminal's user sees them.
    zorbal::remotedb::TConsultaRemota Consulta(
        const std::string& sql, const std::vector<zorbal::remotedb::TValorRemoto>& v = {}) const;

  private:
    std::string pasta_;
    pid_t pid_ = -1;
    int porta_ = 0;
    bool instalado_ = false;
};

// Plain file helpers.
std::string Le(const std::string& caminho);
void Escreve(const std::string& caminho, const std::string& texto);

}  // namespace nfp_teste
