#include "fiscal/IDispositivos.h"

#include <filesystem>
#include <mutex>

#include "common/Paths.h"
#include "fiscal/uZrbSAT.h"
#include "platform/ecf/EcfModelos.h"
#include "platform/sat/SatDriver.h"

namespace {

constexpr const char* kSemSat = "SAT não disponível neste terminal";

class TSatIndisponivel : public ISat {
public:
    bool Disponivel() const override { return false; }
    void Configura(const TSatParametros& p) override { p_ = p; }
    const TSatParametros& Parametros() const override { return p_; }
    int Inicializar() override { return -1; }
    std::string NumeroSerie() const override { return {}; }
    std::string UltimoErro() const override { return kSemSat; }

private:
    TSatParametros p_;
};

// No pack to install: the library in place is used as it is.
class TPacoteSatNenhum : public IPacoteSat {
public:
    std::string DLLVersao() const override { return instalada_; }
    void DefineDLLVersaoInstalada(const std::string& v) override { instalada_ = v; }
    int AtualizaDllSAT() override { return 0; }

private:
    std::string instalada_;
};

class TNfceIndisponivel : public INfce {
public:
    bool Disponivel() const override { return false; }
    void Configura(const TNfceParametros& p) override { p_ = p; }
    const TNfceParametros& Parametros() const override { return p_; }
    int ConfigCertDig() override { return -1; }

private:
    TNfceParametros p_;
};

class TTefIndisponivel : public ITef {
public:
    bool Disponivel() const override { return false; }
    void Configura(const TTefParametros& p) override { p_ = p; }
    const TTefParametros& Parametros() const override { return p_; }

private:
    TTefParametros p_;
};

std::mutex gMutex;
TFabricaDispositivos gFabrica;

}  // namespace

ISatPtr SatIndisponivel() { return std::make_shared<TSatIndisponivel>(); }
IPacoteSatPtr PacoteSatSemAtualizacao(const std::string&) { return std::make_shared<TPacoteSatNenhum>(); }
INfcePtr NfceIndisponivel() { return std::make_shared<TNfceIndisponivel>(); }
ITefPtr TefIndisponivel() { return std::make_shared<TTefIndisponivel>(); }

ISatPtr SatBiblioteca() { return std::make_shared<zorbal::sat::TSatDriver>(); }
IPacoteSatPtr PacoteSatZrb(const std::string& marca) { return std::make_shared<TZrbSAT>(marca); }

IEcfDriverPtr EcfPadrao(const std::string& marca) {
    if (!EhMarcaECF(marca)) return nullptr;
    EcfVirtualConfig cfg;
    std::error_code ec;
    std::filesystem::create_directories(Caminhos::Dat() + "ecf", ec);
    cfg.CaminhoMemoria = Caminhos::Dat() + "ecf/memoria.json";
    return CriaEcf(marca, std::move(cfg));
}

TFabricaDispositivos FabricaDispositivos() {
    TFabricaDispositivos f;
    {
        std::lock_guard<std::mutex> l(gMutex);
        f = gFabrica;
    }
    if (!f.Sat) f.Sat = SatIndisponivel;
    if (!f.PacoteSat) f.PacoteSat = PacoteSatSemAtualizacao;
    if (!f.Nfce) f.Nfce = NfceIndisponivel;
    if (!f.Tef) f.Tef = TefIndisponivel;
    if (!f.Ecf) f.Ecf = EcfPadrao;
    return f;
}

void DefineFabricaDispositivos(TFabricaDispositivos f) {
    std::lock_guard<std::mutex> l(gMutex);
    gFabrica = std::move(f);
}
