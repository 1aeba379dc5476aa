#pragma once
// TSatDriver: the SAT unit through its vendor library.
//
// The library is a shared object named in the configuration (<root>/bin/libsat.so by
// default), loaded with dlopen and called through the standard function set of the SAT
// requirements (every function answers a '|'-separated text, read by SatResposta.h). On
// Linux both calling models of the configuration ("J" C, "P" standard) are the one x86-64
// convention; "0" (no library) makes a driver that refuses every call.
//
// Order of calls: Configura, then Inicializar (loads the library and asks the unit's
// status), then any function. A library or function that cannot be found is not a crash:
// Inicializar answers -1 and UltimoErro() says "SAT: biblioteca <path> não encontrada".
//
// Sessions. Every call takes a fresh random session number (1..999999, never the previous
// one), written with the function and the caller's label to Parametros().arqSessao and
// synced to disk before the library is called. The record stays until the caller ends it
// with ConcluiSessao(): a program that dies while the unit works finds it at the next start
// and asks the unit for that session's answer (ConsultarNumeroSessao) instead of sending
// the sale again.
//
// Threads. The library is called on a worker thread while the calling thread runs
// Parametros().bombear every few milliseconds (the screen keeps painting); the caller
// itself stays sequential. One call at a time.
#include <memory>
#include <mutex>
#include <string>

#include "platform/sat/ISat.h"

namespace zorbal::sat {

class TBibliotecaSat;

class TSatDriver : public ISat {
  public:
    TSatDriver();
    ~TSatDriver() override;

    bool Disponivel() const override;
    void Configura(const TSatParametros& p) override;
    const TSatParametros& Parametros() const override { return p_; }
    // Loads the library when not loaded yet and asks ConsultarSAT: 0 when it answered.
    int Inicializar() override;
    std::string NumeroSerie() const override { return serie_; }
    void DefineNumeroSerie(const std::string& s) { serie_ = s; }
    std::string UltimoErro() const override { return erro_; }

    TResposta ConsultarSAT() override;
    TResposta ConsultarStatusOperacional(const std::string& cod) override;
    TResposta EnviarDadosVenda(const std::string& cod, const std::string& dados,
                               const std::string& etiqueta) override;
    TResposta CancelarUltimaVenda(const std::string& cod, const std::string& chave, const std::string& dados,
                                  const std::string& etiqueta) override;
    TResposta ConsultarNumeroSessao(const std::string& cod, int sessao, TFuncaoSat funcao) override;
    TResposta AtivarSAT(int subComando, const std::string& cod, const std::string& cnpj, int cUF) override;
    TResposta AssociarAssinatura(const std::string& cod, const std::string& cnpjs,
                                 const std::string& assinatura) override;
    TResposta DesbloquearSAT(const std::string& cod) override;
    TResposta BloquearSAT(const std::string& cod) override;
    TResposta AtualizarSoftwareSAT(const std::string& cod) override;
    TResposta ExtrairLogs(const std::string& cod) override;
    TResposta TesteFimAFim(const std::string& cod, const std::string& dados) override;

    TSessaoSat SessaoPendente() const override;
    bool ConcluiSessao() override;

  private:
    template <class F>
    TResposta Chama(TFuncaoSat f, const std::string& etiqueta, F&& chamada);
    template <class F>
    TResposta ChamaUmaVez(TFuncaoSat f, const std::string& etiqueta, F& chamada);
    // The last three digits of a unit's answer refusing the session number, and how many
    // numbers one call may try.
    static constexpr int kSessaoRecusada = 97;
    static constexpr int kTentativasSessao = 5;
    bool Carrega();
    int NovaSessao();
    void Registra(const std::string& linha);

    TSatParametros p_;
    std::unique_ptr<TBibliotecaSat> lib_;
    std::string serie_;
    std::string erro_;
    int ultimaSessao_ = 0;
    std::mutex chamada_;
};

// The session record's file format: one line "sessao|FuncaoDaBiblioteca|etiqueta".
std::string FormataSessao(const TSessaoSat& s);
TSessaoSat LeSessao(const std::string& linha);

}  // namespace zorbal::sat
