#pragma once
// The fiscal devices TEcf sets up besides the receipt printer: the SAT unit, the
// NFC-e engine, the card-payment route (TEF), the SAT library pack and the fiscal
// printer. IdEcf reads every setting of config.ini into the parameter records
// below and hands them over; what each device then does with them is its own work
// (uZrbSAT, the SAT and NFC-e units, the TEF routes).
//
// Each family has a "not available" implementation, which is what the default
// factory makes until the real device lands: it keeps the settings it is given
// and refuses to work with a readable message, so a terminal configured for a
// device this build does not carry stops at start-up instead of failing mid-sale.
// Tests and the real devices install their own factory with DefineFabricaDispositivos.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/uStructs.h"
#include "platform/ecf/EcfDriver.h"

// ---- SAT ------------------------------------------------------------------------------

// The SAT extract's printer and layout.
struct TSatExtrato {
    bool direto = true;            // ESC/POS (true) or through a system printer
    bool imprimeEmUmaLinha = true; // "IMPRIMIR EM 1 LINHA"
    bool qrCodeLateral = true;     // "QRCODE LATERAL"
    std::string sistema;           // "ZORBAL PDV V." + version
    std::string site;              // the maker's web address
    std::string impressora;        // system printer ("PORTA" of "IMPSAT") when not direct
};

// Everything the SAT driver is configured with.
struct TSatParametros {
    int modeloLib = 2;            // 0 no library, 1 C calling convention, 2 standard
    std::string arqLog;           // driver log file
    std::string prefixoCFe = "CFe";
    std::string prefixoCanc = "CFe";
    std::string pathDll;          // the vendor library
    int numeroCaixa = 1;
    int ambiente = 1;             // 0 production, 1 homologation
    int paginaCodigo = 2;
    bool utf8 = true;
    double versaoDadosEnt = 0.06; // layout version of the data sent
    // Files kept by the driver.
    bool salvarCFe = true, salvarCFeCanc = true, salvarEnvio = true;
    std::string pastaCFe;         // sale and cancellation files
    std::string pastaEnvio;       // requests sent
    bool sepPorCNPJ = false, sepPorMes = true;
    // Emitter and software house.
    std::string cnpjSwHouse;
    std::string emitCNPJ, emitIE, emitIM;
    std::string regTrib;          // "SN" Simples Nacional, "RN" normal regime
    std::string regTribISSQN;     // "NENHUM" or "MEM" (municipal micro-enterprise)
    bool indRatISSQN = true;      // apportionment of ISSQN discounts: yes
    bool marcaDeTeste = false;    // one of the simulator or developer-kit brands
    TSatExtrato extrato;
};

class ISat {
public:
    virtual ~ISat() = default;
    virtual bool Disponivel() const = 0;
    virtual void Configura(const TSatParametros& p) = 0;
    virtual const TSatParametros& Parametros() const = 0;
    // 0 when the unit answered; otherwise a negative code with UltimoErro().
    virtual int Inicializar() = 0;
    virtual std::string NumeroSerie() const = 0;
    virtual std::string UltimoErro() const = 0;
};
using ISatPtr = std::shared_ptr<ISat>;

// The SAT library pack of a brand (uZrbSAT): raises "Marca de SAT Não Conhecida !!!"
// for a brand without a pack.
class IPacoteSat {
public:
    virtual ~IPacoteSat() = default;
    virtual std::string DLLVersao() const = 0;
    virtual void DefineDLLVersaoInstalada(const std::string& v) = 0;
    // 1 = pack installed, 0 = already current; raises on failure.
    virtual int AtualizaDllSAT() = 0;
};
using IPacoteSatPtr = std::shared_ptr<IPacoteSat>;

// ---- NFC-e ----------------------------------------------------------------------------

struct TNfceParametros {
    std::string envio;       // "LOCAL" or other
    TSATImp imp;             // the printout's ESC/POS printer
    std::string reg;
    TCli emitente;
};

class INfce {
public:
    virtual ~INfce() = default;
    virtual bool Disponivel() const = 0;
    virtual void Configura(const TNfceParametros& p) = 0;
    virtual const TNfceParametros& Parametros() const = 0;
    // 0 ready, -1 certificate with problems, -2 certificate expired.
    virtual int ConfigCertDig() = 0;
};
using INfcePtr = std::shared_ptr<INfce>;

// ---- card payments (TEF) --------------------------------------------------------------

enum class TTefRota { Nenhuma, TefDial, TefDisc, CliDTEF, CliSiTef };

struct TTefParametros {
    TTefRota rota = TTefRota::Nenhuma;
    bool multiplosCartoes = true;
    bool autoFinalizarCupom = false;
    bool autoEfetuarPagamento = false;
    bool autoAtivarGP = true;
    std::string nomeAplicacao = "REZARA/ZORBAL";
    std::string softwareHouse = "TAVRI Tecnologia Ltda ME";
    std::string versaoAplicacao;
    bool suportaSaque = false;
    bool suportaDesconto = false;
};

class ITef {
public:
    virtual ~ITef() = default;
    virtual bool Disponivel() const = 0;
    virtual void Configura(const TTefParametros& p) = 0;
    virtual const TTefParametros& Parametros() const = 0;
};
using ITefPtr = std::shared_ptr<ITef>;

// ---- factories ------------------------------------------------------------------------

struct TFabricaDispositivos {
    std::function<ISatPtr()> Sat;
    std::function<IPacoteSatPtr(const std::string& marca)> PacoteSat;
    std::function<INfcePtr()> Nfce;
    std::function<ITefPtr()> Tef;
    // The fiscal printer of an ECF brand; nullptr for a name that is not one.
    std::function<IEcfDriverPtr(const std::string& marca)> Ecf;
};

// The factories in use; every empty member falls back to the default one.
TFabricaDispositivos FabricaDispositivos();
// Installs factories (empty members keep the defaults); an empty record restores them all.
void DefineFabricaDispositivos(TFabricaDispositivos f);

// The default ones, for tests that wrap them.
ISatPtr SatIndisponivel();
IPacoteSatPtr PacoteSatSemAtualizacao(const std::string& marca);
INfcePtr NfceIndisponivel();
ITefPtr TefIndisponivel();
// The virtual fiscal printer of platform/ecf, its memory kept under <root>/dat/ecf/.
IEcfDriverPtr EcfPadrao(const std::string& marca);
