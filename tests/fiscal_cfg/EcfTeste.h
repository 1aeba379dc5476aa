#pragma once
// A TEcf over a fresh installation in a temp folder: the config.ini and cabec.dat
// a test writes, a fixed clock, and an operator that records every message box.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/ports/ISistema.h"
#include "fiscal/uEcf.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/Instalacao.h"

namespace fiscal_teste {

class OperadorTeste : public OperadorScript {
  public:
    std::vector<std::pair<std::string, std::string>> mensagens;  // TfMessQPara
    void TfMessQPara(const std::string& l1, const std::string& l2) override {
        mensagens.emplace_back(l1, l2);
    }
};

class RelogioFixo : public ISistema {
  public:
    explicit RelogioFixo(TDateTime t) : t_(ParaTimePoint(t)) {}
    explicit RelogioFixo(std::chrono::system_clock::time_point t) : t_(t) {}
    std::chrono::system_clock::time_point Agora() const override { return t_; }

  private:
    std::chrono::system_clock::time_point t_;
};

inline std::string LeArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void GravaArquivo(const std::string& caminho, const std::string& conteudo) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << conteudo;
}

// The clock every receipt of the tests shows.
inline TDateTime HoraDosTestes() { return EncodeDateTime(2026, 3, 5, 14, 30, 15); }

class EcfTeste : public ::testing::Test {
  protected:
    void SetUp() override {
        inst = std::make_unique<InstalacaoTeste>(true);
        op = std::make_shared<OperadorTeste>();
        DefineOperador(op);
        DefineSistema(std::make_shared<RelogioFixo>(HoraDosTestes()));
    }
    void TearDown() override {
        ecf.reset();
        DefineFabricaDispositivos({});
        DefineSistema(nullptr);
        DefineOperador(nullptr);
        inst.reset();
    }
    // Replaces config.ini with the text given.
    void Config(const std::string& texto) { GravaArquivo(Caminhos::ConfigIni(), texto); }
    void Cabec(const std::string& texto) { GravaArquivo(Caminhos::CabecDat(), texto); }
    TIniFile Ini() { return TIniFile(Caminhos::ConfigIni()); }
    // A new TEcf configured from the current files; answers IdEcf's result. Without a
    // record: the process's ports (tests/support/DependenciasTeste.h).
    int Cria(std::optional<TDependenciasEcf> deps = std::nullopt) {
        ecf = std::make_unique<TEcf>(deps ? std::move(*deps) : DependenciasDoProcesso());
        return ecf->IdEcf();
    }

    std::unique_ptr<InstalacaoTeste> inst;
    std::shared_ptr<OperadorTeste> op;
    std::unique_ptr<TEcf> ecf;
};

}  // namespace fiscal_teste
