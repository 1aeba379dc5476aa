#pragma once
// The payment-manager simulator (tools/tef-simulator) run as a process for a test: its
// own request, answer and ledger files under a folder of the test's, fault switches
// written to its control file while it runs.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

class SimuladorTef {
  public:
    explicit SimuladorTef(const std::string& pasta, const std::string& formato = "centavos")
        : pasta_(pasta), formato_(formato) {
        std::filesystem::create_directories(Req());
        std::filesystem::create_directories(Resp());
    }
    ~SimuladorTef() { Para(); }
    SimuladorTef(const SimuladorTef&) = delete;
    SimuladorTef& operator=(const SimuladorTef&) = delete;

    std::string Req() const { return pasta_ + "/req"; }
    std::string Resp() const { return pasta_ + "/resp"; }
    std::string Registro() const { return pasta_ + "/registro.json"; }

    void Inicia() {
        if (pid_ > 0) return;
        const std::string script = std::string(ZORBAL_SOURCE_DIR) + "/tools/tef-simulator/simulador.py";
        const std::string ctl = pasta_ + "/controle.json", reg = Registro(), req = Req(), resp = Resp();
        const std::string pronto = pasta_ + "/pronto";
        std::filesystem::remove(pronto);
        pid_ = fork();
        if (pid_ == 0) {
            execl("/usr/bin/python3", "python3", script.c_str(), "--req", req.c_str(), "--resp", resp.c_str(),
                  "--formato", formato_.c_str(), "--controle", ctl.c_str(), "--registro", reg.c_str(),
                  "--pronto", pronto.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // On a loaded machine the interpreter may take seconds to start: a test waits for
        // it here, not inside the terminal's 7 s status wait.
        for (int i = 0; i < 3000 && !std::filesystem::exists(pronto); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void Para() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int st = 0;
        waitpid(pid_, &st, 0);
        pid_ = -1;
    }
    // True once the process has ended by itself (the "die" fault).
    bool Terminou() {
        if (pid_ <= 0) return true;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            pid_ = -1;
            return true;
        }
        return false;
    }
    void Controle(const nlohmann::json& j) {
        const std::string tmp = pasta_ + "/controle.tmp";
        std::ofstream(tmp) << j.dump();
        std::filesystem::rename(tmp, pasta_ + "/controle.json");
    }
    // The ledger: NSU -> state ("pendente", "confirmada", "desfeita", "cancelada").
    nlohmann::json Transacoes() const {
        std::ifstream f(Registro());
        if (!f) return nlohmann::json::object();
        std::stringstream s;
        s << f.rdbuf();
        auto j = nlohmann::json::parse(s.str(), nullptr, false);
        if (j.is_discarded() || !j.contains("transacoes")) return nlohmann::json::object();
        return j["transacoes"];
    }
    std::string Estado(const std::string& nsu) const {
        auto t = Transacoes();
        return t.contains(nsu) ? t[nsu]["estado"].get<std::string>() : "";
    }
    int Quantos(const std::string& estado) const {
        int n = 0;
        const auto todas = Transacoes();
        for (auto& [k, v] : todas.items())
            if (v["estado"] == estado) ++n;
        return n;
    }

  private:
    std::string pasta_, formato_;
    pid_t pid_ = -1;
};
