#pragma once
// One open SQLite connection (RAII) with a small cache of compiled statements,
// so a statement text run again is not compiled again.
//
// Every connection: read-write, created when missing, busy timeout, double-quoted
// string literals accepted (the migration statements rely on them), write-ahead
// journal with full sync so a committed sale survives a power cut.
#include <sqlite3.h>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "store/TResultSet.h"
#include "store/Valor.h"

class TSQLiteConexao {
  public:
    static constexpr int kBusyTimeoutMs = 10000;

    // Opens the file; throws EDatabaseError ("Erro : ...") when it cannot be
    // opened or is not a database.
    explicit TSQLiteConexao(const std::string& caminho);
    ~TSQLiteConexao();
    TSQLiteConexao(const TSQLiteConexao&) = delete;
    TSQLiteConexao& operator=(const TSQLiteConexao&) = delete;

    // Runs a statement (or, without values, several separated by ';').
    void Executa(const std::string& sql, const Valores& valores = {});
    // Runs a query and reads every row.
    TResultSetPtr Consulta(const std::string& sql, const Valores& valores = {});

    int Alteradas() const { return sqlite3_changes(db_); }
    int64_t UltimoRowId() const { return sqlite3_last_insert_rowid(db_); }
    bool EmTransacao() const { return sqlite3_get_autocommit(db_) == 0; }
    const std::string& Caminho() const { return caminho_; }
    sqlite3* Handle() const { return db_; }

  private:
    class Stmt;
    struct Compilado {
        sqlite3_stmt* st;
        TCamposPtr campos;  // names of its rows, kept between runs
    };
    Compilado& prepara(const std::string& sql);
    void liga(sqlite3_stmt* st, const Valores& valores);
    [[noreturn]] void falha(int rc);
    void esvaziaCache();

    sqlite3* db_ = nullptr;
    std::string caminho_;
    // LRU cache of compiled statements by text.
    std::list<std::pair<std::string, Compilado>> lru_;
    std::unordered_map<std::string, std::list<std::pair<std::string, Compilado>>::iterator> cache_;
    static constexpr size_t kCacheMax = 64;
};

using TSQLiteConexaoPtr = std::shared_ptr<TSQLiteConexao>;
