#pragma once
// What the fiscal core reads from and writes to the transaction database while it
// configures itself and prints receipts: the system record (cdsis000), the branch
// (cdfil000) and the open transaction of each cash box (cdcup000).
//
// Once the data module exists (DMCriado) the system record and the branch are read
// through it, and the receipt counter advanced by it in one statement. Before that
// (the core is created before the data module) and in tools, it talks to tavri.dat
// through its own connection; SQLite's file locking and the busy time-out share the
// file. Every call reads the row again: others change the counters in between.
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
    // caminho: the database file; empty = the installation's tavri.dat.
    explicit TDadosEcf(std::string caminho = {});
    ~TDadosEcf();

    // The caption of a payment kind ("DIN", "CHQ", "COR", "CRD", "TKT", "PRM",
    // "BOL", "CRT"), trimmed; empty when the kind is not offered.
    std::string SisPag(const std::string& especie);
    int SisTamPap();
    int SisCarCab();
    int SisDav();
    // "update cdsis000 set SisDav=SisDav+1", then the new value.
    int ProxSisDav();
    // The branch (first row of cdfil000), when there is one.
    std::optional<TFilialEcf> Filial();
    // The emitter record (cdfil000) for the SAT and NFC-e set-ups.
    TCli PegaDadosEmi();
    // The transaction held open in cdcup000 for the box; 0 when none.
    int TrnAberta(int caixa);

  private:
    TSQLiteConexao& con();
    std::string campoSis(const std::string& campo);
    std::string caminho_;
    std::unique_ptr<TSQLiteConexao> con_;
};
