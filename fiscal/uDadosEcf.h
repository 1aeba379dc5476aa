#pragma once
// What the fiscal core reads from and writes to the transaction database while it
// configures itself and prints receipts: the system record (cdsis000), the branch
// (cdfil000) and the open transaction of each cash box (cdcup000).
//
// Everything goes through the connection the core was given (its dependencies record), so
// a core working off the screen's thread shares none of the screen's query objects. Every
// call reads the row again: others change the counters in between.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/uStructs.h"

class TSQLiteConexao;

// The branch's fiscal data as the SAT set-up needs it.
struct TFilialEcf {
    std::string FilCrt;
    std::string FilAss;  // SAT signature of the commercial application
    std::string FilCGC, FilIns, FilInsMun;
};

class TDadosEcf {
  public:
    // banco: the connection of each call (never null; it raises when the file cannot be
    // opened).
    // `registra`: where a read that failed is logged (the core's error log).
    TDadosEcf(std::function<std::shared_ptr<TSQLiteConexao>()> banco,
              std::function<void(const std::string&)> registra);
    ~TDadosEcf();

    // The caption of a payment kind ("DIN", "CHQ", "COR", "CRD", "TKT", "PRM",
    // "BOL", "CRT"), trimmed; empty when the kind is not offered.
    std::string SisPag(const std::string& especie);
    int SisTamPap();
    int SisCarCab();
    int SisDav();
    // The open session's stamp and last transaction number.
    std::string SisDHA();
    int SisTrn();
    // The next receipt number (SisDav), advanced and read in one statement.
    int ProxSisDav();
    // The branch (first row of cdfil000), when there is one.
    std::optional<TFilialEcf> Filial();
    // The emitter record (cdfil000) for the SAT and NFC-e set-ups; cod 0 when none.
    TCli PegaDadosEmi();
    // The transaction held open in cdcup000 for the box; 0 when none.
    int TrnAberta(int caixa);

  private:
    std::string campoSis(const std::string& campo);
    std::function<std::shared_ptr<TSQLiteConexao>()> banco_;
    std::function<void(const std::string&)> registra_;
};
