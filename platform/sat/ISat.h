#pragma once
// The SAT unit and its library pack as the fiscal core sees them. The driver that loads
// the vendor library lives beside this file; the core only holds these interfaces.
#include <functional>
#include <memory>
#include <string>

#include "platform/sat/SatResposta.h"

// ---- SAT ------------------------------------------------------------------------------

// The SAT extract's printer and layout.
struct TSatExtrato {
    bool direto = true;             // ESC/POS (true) or through a system printer
    bool imprimeEmUmaLinha = true;  // "IMPRIMIR EM 1 LINHA"
    bool qrCodeLateral = true;      // "QRCODE LATERAL"
    std::string sistema;            // "ZORBAL PDV V." + version
    std::string site;               // the maker's web address
    std::string impressora;         // system printer ("PORTA" of "IMPSAT") when not direct
};

// Everything the SAT driver is configured with.
struct TSatParametros {
    int modeloLib = 2;   // 0 no library, 1 C calling convention, 2 standard
    std::string arqLog;  // driver log file
    std::string prefixoCFe = "CFe";
    std::string prefixoCanc = "CFe";
    std::string pathDll;  // the vendor library
    int numeroCaixa = 1;
    int ambiente = 1;  // 0 production, 1 homologation
    int paginaCodigo = 2;
    bool utf8 = true;
    double versaoDadosEnt = 0.06;  // layout version of the data sent
    // Files kept by the driver.
    bool salvarCFe = true, salvarCFeCanc = true, salvarEnvio = true;
    std::string pastaCFe;    // sale and cancellation files
    std::string pastaEnvio;  // requests sent
    bool sepPorCNPJ = false, sepPorMes = true;
    // Emitter and software house.
    std::string cnpjSwHouse;
    std::string emitCNPJ, emitIE, emitIM;
    std::string regTrib;        // "SN" Simples Nacional, "RN" normal regime
    std::string regTribISSQN;   // "NENHUM" or "MEM" (municipal micro-enterprise)
    bool indRatISSQN = true;    // apportionment of ISSQN discounts: yes
    bool marcaDeTeste = false;  // one of the simulator or developer-kit brands
    TSatExtrato extrato;
    // The file where each call's session number is written before the call (so an answer
    // lost with the program can be asked for again with ConsultarNumeroSessao).
    std::string arqSessao;
    // Run while a call waits on the library (the screen repaints); empty = just wait.
    std::function<void()> bombear;
    // Where session numbers (1 to 999999) come from; empty = the system's random source.
    std::function<int()> sorteiaSessao;
};

// The call in flight when the program stopped: written before each call, cleared by the
// caller once it has acted on the answer. `etiqueta` is the caller's (the sale it sends).
struct TSessaoSat {
    int sessao = 0;
    zorbal::sat::TFuncaoSat funcao = zorbal::sat::TFuncaoSat::ConsultarSAT;
    std::string etiqueta;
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

    // ---- the library's functions ----------------------------------------------------------
    // Each takes a fresh session number, written to arqSessao before the call, and answers
    // the unit's answer read by field. A library that cannot be called (not loaded, missing
    // function) answers an invalid TRespostaSat whose Erro() says so; nothing throws.
    using TResposta = zorbal::sat::TRespostaSat;
    virtual TResposta ConsultarSAT() { return {}; }
    virtual TResposta ConsultarStatusOperacional(const std::string& cod) { return {}; }
    virtual TResposta EnviarDadosVenda(const std::string& cod, const std::string& dados,
                                       const std::string& etiqueta) {
        return {};
    }
    virtual TResposta CancelarUltimaVenda(const std::string& cod, const std::string& chave,
                                          const std::string& dados, const std::string& etiqueta) {
        return {};
    }
    // The stored answer of `sessao`, which ran `funcao`.
    virtual TResposta ConsultarNumeroSessao(const std::string& cod, int sessao,
                                            zorbal::sat::TFuncaoSat funcao) {
        return {};
    }
    virtual TResposta AtivarSAT(int subComando, const std::string& cod, const std::string& cnpj, int cUF) {
        return {};
    }
    virtual TResposta AssociarAssinatura(const std::string& cod, const std::string& cnpjs,
                                         const std::string& assinatura) {
        return {};
    }
    virtual TResposta DesbloquearSAT(const std::string& cod) { return {}; }
    virtual TResposta BloquearSAT(const std::string& cod) { return {}; }
    virtual TResposta AtualizarSoftwareSAT(const std::string& cod) { return {}; }
    virtual TResposta ExtrairLogs(const std::string& cod) { return {}; }
    virtual TResposta TesteFimAFim(const std::string& cod, const std::string& dados) { return {}; }

    // The call that was in flight when the program stopped (sessao 0 when none), and its end.
    virtual TSessaoSat SessaoPendente() const { return {}; }
    virtual bool ConcluiSessao() { return true; }
    // The library and the driver's log file (for the status message and the log bundle).
    virtual std::string CaminhoBiblioteca() const { return Parametros().pathDll; }
    virtual std::string ArquivoLog() const { return Parametros().arqLog; }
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
