#pragma once
// Fixture: a private installation root, a recording system port, and the
// back-office stand-in on loopback with the service port pointed at it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "ServidorBO.h"
#include "backoffice/uAuth.h"
#include "common/Paths.h"
#include "common/ports/ISistema.h"

// Records clock changes instead of making them; a fixed "now".
class SistemaGravador : public ISistema {
  public:
    std::chrono::system_clock::time_point agora = std::chrono::system_clock::now();
    std::vector<std::chrono::system_clock::time_point> acertos;
    bool sincronizado = false;  // the system's time service keeps the clock
    std::chrono::system_clock::time_point Agora() const override { return agora; }
    bool RelogioSincronizado() const override { return sincronizado; }
    bool AcertaRelogio(std::chrono::system_clock::time_point t) override {
        acertos.push_back(t);
        return false;  // as an unprivileged terminal would answer; callers ignore it
    }
};

class Retaguarda : public ::testing::Test {
  protected:
    void SetUp() override {
        raiz_ = tmp_.Caminho() + "/pdv";
        std::filesystem::create_directories(raiz_ + "/dat");
        std::filesystem::create_directories(raiz_ + "/log");
        Caminhos::DefineRaiz(raiz_);
        sis_ = std::make_shared<SistemaGravador>();
        DefineSistema(sis_);
        Config({{"PRIMARIO", "127.0.0.1"}});
        DefineFonteCfgServidor([this] {
            TCfgServidor c = LeCfgServidor(Caminhos::ConfigIni());
            c.Porta = porta_;
            return c;
        });
    }
    void TearDown() override {
        srv_.Para();
        DefineFonteCfgServidor(nullptr);
        DefineSistema(nullptr);
        Caminhos::DefineRaiz("");
    }

    void Inicia(const std::vector<std::string>& extra = {}) {
        srv_.Inicia(extra);
        porta_ = srv_.Porta();
    }
    // A port where nothing listens (the server was started and stopped).
    void SemServidor() {
        srv_.Inicia();
        porta_ = srv_.Porta();
        srv_.Para();
    }

    // Writes config.ini with a section "SERVER" holding these keys.
    void Config(const std::map<std::string, std::string>& chaves) {
        std::ofstream f(Caminhos::ConfigIni(), std::ios::trunc);
        f << "[SERVER]\r\n";
        for (auto& [k, v] : chaves) f << k << "=" << v << "\r\n";
    }

    std::string LogServicos() const {
        std::ifstream f(Caminhos::Log() + "servicos.log");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    PastaTemp tmp_;
    std::string raiz_;
    ServidorBO srv_;
    int porta_ = 0;
    std::shared_ptr<SistemaGravador> sis_;
};

// Built-in credentials and what they look like in a basic-authentication header.
inline constexpr const char* kSenhaPadrao = "*Kep402913@";
inline constexpr const char* kBasicPadrao = "UnBsUmtrdDoqS2VwNDAyOTEzQA==";  // base64("RplRkkt:*Kep402913@")
