#include "fiscal/IDispositivos.h"

#include <filesystem>
#include <iostream>

#include "common/IniFile.h"
#include "fiscal/uZrbSAT.h"
#include "platform/ecf/EcfModelos.h"
#include "platform/nfe/NfceMotor.h"
#include "platform/nfe/ws/NfceSefazWs.h"
#include "platform/sat/SatDriver.h"
#include "platform/tef/TefArquivos.h"

namespace {

// The NFC-e engine of platform/nfe with its web-service client: SOAP over TLS with the
// A1 certificate, the endpoints of the program's table and the shop's dat/nfce-ws.local.ini,
// the transport settings of section "NFC".
INfcePtr NfcePadrao(const TPastas& pastas) {
    nfe::ws::TTransporteSefaz t;
    t.pastaDat = pastas.Dat();
    try {
        TIniFile ini(pastas.ConfigIni());
        t.caBundle = ini.ReadString("NFC", "CA SEFAZ", "");
        // Turning the check off is for a laboratory: the authority's certificate is what
        // tells the real service from anyone on the way.
        t.verificaServidor = ini.ReadLetra("NFC", "VERIFICA CERTIFICADO SEFAZ", "S") != "N";
        const int limite = ini.ReadInteger("NFC", "TEMPO LIMITE SEFAZ", t.timeoutMs);
        if (limite >= 1000 && limite <= 120000) t.timeoutMs = limite;
    } catch (const std::exception& e) {
        // A damaged config.ini keeps the safe defaults.
        std::cerr << "config.ini não lido para o NFC-e (" << e.what() << "): valores padrão\n";
    }
    if (!t.caBundle.empty() && t.caBundle[0] != '/') t.caBundle = pastas.Raiz() + "/" + t.caBundle;
    return std::make_shared<TNfceMotor>(std::make_shared<nfe::ws::TNfceSefazWs>(std::move(t)));
}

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

}  // namespace

ISatPtr SatIndisponivel() { return std::make_shared<TSatIndisponivel>(); }
IPacoteSatPtr PacoteSatSemAtualizacao(const std::string&) { return std::make_shared<TPacoteSatNenhum>(); }
INfcePtr NfceIndisponivel() { return std::make_shared<TNfceIndisponivel>(); }
ITefPtr TefIndisponivel() { return std::make_shared<TTefIndisponivel>(); }

ISatPtr SatBiblioteca() { return std::make_shared<zorbal::sat::TSatDriver>(); }
IPacoteSatPtr PacoteSatZrb(const TPastas& pastas, const std::string& marca) {
    return std::make_shared<TZrbSAT>(marca, pastas);
}

IEcfDriverPtr EcfPadrao(const TPastas& pastas, const std::string& marca) {
    if (!EhMarcaECF(marca)) return nullptr;
    EcfVirtualConfig cfg;
    std::error_code ec;
    std::filesystem::create_directories(pastas.Dat() + "ecf", ec);
    cfg.CaminhoMemoria = pastas.Dat() + "ecf/memoria.json";
    // A printer is numbered when it is installed at the till; the virtual one is installed
    // with its first activation and takes this terminal's number ("PDV" of "SISTEMA").
    // Without a number the terminal would refuse to sell on it.
    try {
        cfg.NumECF = TIniFile(pastas.ConfigIni()).ReadInteger("SISTEMA", "PDV", 1);
    } catch (const std::exception& e) {
        std::cerr << "config.ini não lido para a impressora fiscal (" << e.what() << "): PDV 1\n";
        cfg.NumECF = 1;
    }
    if (cfg.NumECF < 1 || cfg.NumECF > 999) cfg.NumECF = 1;
    return CriaEcf(marca, std::move(cfg));
}

TFabricaDispositivos CompletaFabrica(TFabricaDispositivos f, const TFabricaDispositivos& base) {
    if (!f.Sat) f.Sat = base.Sat;
    if (!f.PacoteSat) f.PacoteSat = base.PacoteSat;
    if (!f.Nfce) f.Nfce = base.Nfce;
    if (!f.Tef) f.Tef = base.Tef;
    if (!f.Ecf) f.Ecf = base.Ecf;
    return f;
}

TFabricaDispositivos FabricaPadrao(const TPastas& pastas) {
    TFabricaDispositivos f;
    f.Sat = SatIndisponivel;
    f.PacoteSat = PacoteSatSemAtualizacao;
    f.Nfce = [pastas] { return NfcePadrao(pastas); };
    // The file-exchange routes; the others answer that they are not available here.
    f.Tef = [] { return std::make_shared<zorbal::tef::TTefArquivos>(); };
    f.Ecf = [pastas](const std::string& marca) { return EcfPadrao(pastas, marca); };
    return f;
}

TFabricaDispositivos FabricaDoPrograma(const TPastas& pastas) {
    TFabricaDispositivos f = FabricaPadrao(pastas);
    f.Sat = SatBiblioteca;
    f.PacoteSat = [pastas](const std::string& marca) { return PacoteSatZrb(pastas, marca); };
    return f;
}
