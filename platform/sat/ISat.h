#pragma once
// The SAT unit and its library pack as the fiscal core sees them. The driver that loads
// the vendor library lives beside this file; the core only holds these interfaces.
#include <memory>
#include <string>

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
