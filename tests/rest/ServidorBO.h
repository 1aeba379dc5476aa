#pragma once
// The back-office stand-in (tools/backoffice-server) started for one test on
// an ephemeral loopback port, with its own temporary folder, and stopped by its pid.
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class ServidorBO {
  public:
    ServidorBO() = default;
    ~ServidorBO() { Para(); }
    ServidorBO(const ServidorBO&) = delete;
    ServidorBO& operator=(const ServidorBO&) = delete;

    // Starts server.py with --port 0 --control plus the extra arguments; waits for "PORTA n".
    void Inicia(const std::vector<std::string>& extra = {}, const std::string& pasta = "");
    void Para();
    // Ends the server at once (SIGKILL), as a crash or a power cut would.
    void Mata();
    int Porta() const { return porta_; }

    // GET /__control
    nlohmann::json Estado() const;
    // POST /__control, e.g. {"fault":"lento","value":"3000","event":"LoginIOT"}
    void Controle(const nlohmann::json& pedido) const;

    static std::string DirFonte();  // the repository
    static std::string DirDados();  // tools/backoffice-server/data

  private:
    pid_t pid_ = -1;
    int porta_ = 0;
};

// A unique temporary folder, removed with the object.
class PastaTemp {
  public:
    PastaTemp();
    ~PastaTemp();
    const std::string& Caminho() const { return dir_; }

  private:
    std::string dir_;
};
