#pragma once
// A private CUPS server for tests: its own configuration, spool and logs in a
// fresh temporary folder, listening only on a Unix socket inside it, stopped and
// removed by the destructor. cupsd refuses to run as root, so under root it runs
// as user "lp" (the folder is handed to lp first).
//
//   if (!TCupsPrivado::Instalado()) GTEST_SKIP() << TCupsPrivado::PorQueNao();
//   TCupsPrivado cups;                                  // throws when it cannot start
//   cups.AdicionarFilaRaw("recibo", "socket://127.0.0.1:" + std::to_string(porta));
//   TRawPrint raw(cups.Servidor());
#include <sys/types.h>

#include <string>
#include <vector>

namespace zorbal::testes {

class TCupsPrivado {
  public:
    static bool Instalado();
    static std::string PorQueNao();

    TCupsPrivado();
    ~TCupsPrivado();
    TCupsPrivado(const TCupsPrivado&) = delete;
    TCupsPrivado& operator=(const TCupsPrivado&) = delete;

    // The server as libcups and the CUPS tools take it (the socket's path).
    const std::string& Servidor() const { return socket_; }
    const std::string& Pasta() const { return pasta_; }

    // A raw queue (no filter) sending to `uri`, enabled and accepting jobs.
    void AdicionarFilaRaw(const std::string& nome, const std::string& uri);
    void DefinirPadrao(const std::string& nome);
    // The queue stays but refuses new jobs ("cupsreject").
    void Rejeitar(const std::string& nome);
    // The server's error log (for failure messages).
    std::string Log() const;

  private:
    void Parar();
    void Executar(const std::vector<std::string>& argv);

    std::string pasta_;
    std::string socket_;
    pid_t pid_ = -1;
};

// Points libcups at a server for the scope's life (TRawPrint asks the user's default).
// libcups keeps the server it read once, so it is told directly too.
class TUsaServidorCups {
  public:
    explicit TUsaServidorCups(const std::string& servidor);
    ~TUsaServidorCups();
    TUsaServidorCups(const TUsaServidorCups&) = delete;
    TUsaServidorCups& operator=(const TUsaServidorCups&) = delete;

  private:
    std::string antes_;
    bool tinha_ = false;
};

}  // namespace zorbal::testes
