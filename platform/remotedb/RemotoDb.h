#pragma once
// A connection to the back office's MySQL/MariaDB database (MariaDB Connector/C).
//
// Every statement is prepared and its values bound ('?' placeholders): nothing read
// from a file or typed by someone is ever spliced into SQL text. Values travel as
// text (MYSQL_TYPE_STRING) and the server converts them to the column's type, so a
// quote, a backslash or a NUL in a value reaches the table unchanged.
//
// Errors raise TRemotoErro with the server's message; the password never appears in
// one. Not thread-safe: one connection per thread.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct st_mysql;

namespace zorbal::remotedb {

struct TRemotoConfig {
    std::string Servidor;  // host name or address; empty with Socket set = local socket
    int Porta = 3306;
    std::string Socket;  // unix socket path (tests, a database on the same machine)
    std::string Banco;
    std::string Usuario;
    std::string Senha;         // a secret: never logged, never in an error text
    int TimeoutSegundos = 10;  // connect, read and write
};

class TRemotoErro : public std::runtime_error {
  public:
    TRemotoErro(const std::string& msg, unsigned int codigo = 0) : std::runtime_error(msg), Codigo(codigo) {}
    unsigned int Codigo;
};

using TValorRemoto = std::optional<std::string>;  // nullopt = NULL
using TLinhaRemota = std::vector<TValorRemoto>;

struct TConsultaRemota {
    std::vector<std::string> Colunas;
    std::vector<TLinhaRemota> Linhas;
};

class TRemotoDb {
  public:
    explicit TRemotoDb(TRemotoConfig cfg);
    ~TRemotoDb();
    TRemotoDb(const TRemotoDb&) = delete;
    TRemotoDb& operator=(const TRemotoDb&) = delete;

    // Connects (utf8mb4); raises on failure. Connecting an open connection does nothing.
    void Conecta();
    void Desconecta();
    bool Conectado() const { return FConexao != nullptr; }

    // Runs one statement with its values; answers the rows it changed.
    unsigned long long Executa(const std::string& sql, const std::vector<TValorRemoto>& valores = {});
    // Runs one SELECT with its values; every column comes back as text.
    TConsultaRemota Consulta(const std::string& sql, const std::vector<TValorRemoto>& valores = {});

    // Explicit transactions; Desfaz never raises (it runs on error paths).
    void Inicia();
    void Confirma();
    void Desfaz() noexcept;

  private:
    st_mysql* exige();
    [[noreturn]] void falha(const std::string& oque);

    TRemotoConfig FCfg;
    st_mysql* FConexao = nullptr;
};

}  // namespace zorbal::remotedb
