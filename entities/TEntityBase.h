#pragma once
// Pieces every entity shares: the controller's own connection and dataset, the
// table-wide operations, and the "where" builder of Listar (a condition per
// value that is set: texts when not empty, numbers when not zero). Values are
// always bound, never spliced into the text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/tavri.controller.conexoes.factory.h"

enum class TBanco { Dat, Ite };

class TControllerEntityBase {
  protected:
    explicit TControllerEntityBase(TBanco banco)
        : FConexao(banco == TBanco::Dat ? TControllerConexoesFactoryConexao::ConexaoDat()
                                        : TControllerConexoesFactoryConexao::ConexaoIte()),
          FDataSet(TControllerFactoryDataSet::DataSet(FConexao)) {}
    // On a connection the caller already holds.
    explicit TControllerEntityBase(iModelConexaoPtr conexao)
        : FConexao(std::move(conexao)), FDataSet(TControllerFactoryDataSet::DataSet(FConexao)) {}

    bool zeraArquivo(const std::string& tabela) {
        return FDataSet->Sentenca("delete from " + tabela).EndExecute();
    }
    bool beginTransaction() {
        FIndicesSuspensos.clear();
        return FDataSet->BeginTransaction();
    }
    bool commit() { return FDataSet->Commit(); }
    bool rollBack() {
        // The rollback brings back whatever indexes the load had dropped.
        FIndicesSuspensos.clear();
        return FDataSet->RollBack();
    }
    bool vacuum() { return FDataSet->Vacuum(); }
    // kib > 0: the connection's page cache becomes kib KiB (the size in force is kept);
    // 0: the kept size is put back. The cache only takes memory as pages are read or
    // written, so a table smaller than the cache costs only its own pages.
    bool cacheCarga(int64_t kib);
    // A bulk replacement, inside its transaction and after emptying the table, drops the
    // table's non-unique indexes and makes them again just before the commit: one sort per
    // index instead of a seek into each index for every row. Both steps belong to the load's
    // transaction, so a rollback leaves the indexes as they were. Unique indexes stay, so a
    // duplicate is refused row by row as before. suspendeIndices answers false when an index
    // could not be dropped (those already dropped are still made again by refazIndices).
    bool suspendeIndices(const std::string& tabela);
    bool refazIndices();

    iModelConexaoPtr FConexao;
    iModelDataSetPtr FDataSet;

  private:
    std::optional<int64_t> FCacheAntes;          // "PRAGMA cache_size" before a load raised it
    std::vector<std::string> FIndicesSuspensos;  // the "create index" texts of the dropped indexes
};

class TFiltroSQL {
  public:
    TFiltroSQL& texto(const std::string& condicao, const std::string& valor) {
        if (!valor.empty()) add(condicao, valor);
        return *this;
    }
    TFiltroSQL& inteiro(const std::string& condicao, long long valor) {
        if (valor != 0) add(condicao, valor);
        return *this;
    }
    TFiltroSQL& sempre(const std::string& condicao, Valor valor) {
        add(condicao, std::move(valor));
        return *this;
    }
    // " where a=? and b=?" or empty.
    std::string where() const {
        std::string s;
        for (size_t i = 0; i < cond_.size(); ++i) s += (i ? " and " : " where ") + cond_[i];
        return s;
    }
    const Valores& valores() const { return valores_; }

  private:
    void add(const std::string& c, Valor v) {
        cond_.push_back(c);
        valores_.push_back(std::move(v));
    }
    std::vector<std::string> cond_;
    Valores valores_;
};

// Trims blanks at both ends, as values are stored.
std::string TrimSQL(const std::string& s);
