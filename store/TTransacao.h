#pragma once
// One write transaction on a connection, for as long as the object lives (RAII).
//
// The constructor takes the write lock at once ("begin immediate"): counters read inside
// cannot be changed by another connection before the commit, and a busy database makes
// the constructor wait (busy timeout) instead of failing half-way through. Inside a
// transaction already open on the same connection it opens a savepoint instead, so a
// writer may be called from within another's transaction.
//
// Confirma() commits (or releases the savepoint); leaving the scope without it, an
// exception included, rolls everything back. Every place that writes more than one
// statement as a unit goes through here.
#include <string>

class TSQLiteConexao;

class TTransacao {
  public:
    explicit TTransacao(TSQLiteConexao& db);
    ~TTransacao();
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;

    // Commits; raises the connection's error when the commit fails (and the destructor
    // then rolls back).
    void Confirma();
    bool Aninhada() const { return FAninhada; }

  private:
    TSQLiteConexao& FDb;
    bool FAninhada;
    bool FAberta = true;
    std::string FPonto;  // the savepoint's name when nested
};

// The next transaction number of the open session (cdsis000.SisTrn), advanced and read
// in one statement: no other connection can slip in between, and a crash leaves either
// the old or the new number. Numbers once taken are never given back. Raises when the
// system row is missing.
int ProximaTransacao(TSQLiteConexao& db);
// The other counters of the system row, the same way: the next receipt (DAV) number
// (SisDav) and the next NFC-e number (SisNFC).
int ProximoDav(TSQLiteConexao& db);
int ProximoNFC(TSQLiteConexao& db);
