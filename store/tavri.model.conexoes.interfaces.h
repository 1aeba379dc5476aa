#pragma once
// The connection layer every entity reaches the two local files through:
// a connection configured by chained parameters and then connected, and a
// dataset that runs one SQL text at a time on it. Every database failure
// raises EDatabaseError, whose message begins "Erro : ".
#include <memory>
#include <string>

#include "store/SQLiteConexao.h"
#include "store/TResultSet.h"
#include "store/Valor.h"

class iModelConexao;

class iModelConexaoParametros {
  public:
    virtual ~iModelConexaoParametros() = default;
    virtual iModelConexaoParametros& DataBase(const std::string& v) = 0;
    virtual iModelConexaoParametros& UserName(const std::string& v) = 0;
    virtual iModelConexaoParametros& Password(const std::string& v) = 0;
    virtual iModelConexaoParametros& DriverID(const std::string& v) = 0;
    virtual iModelConexaoParametros& LibDir(const std::string& v) = 0;
    virtual iModelConexaoParametros& Server(const std::string& v) = 0;
    virtual iModelConexaoParametros& Porta(int v) = 0;
    virtual iModelConexao& EndParametros() = 0;
};

class iModelConexao {
  public:
    virtual ~iModelConexao() = default;
    // Applies the parameters and opens the file.
    virtual iModelConexao& Conectar() = 0;
    // The open connection, for datasets to run on.
    virtual TSQLiteConexaoPtr EndConexao() = 0;
    virtual iModelConexaoParametros& Parametros() = 0;
};
using iModelConexaoPtr = std::shared_ptr<iModelConexao>;

class iModelDataSet {
  public:
    virtual ~iModelDataSet() = default;
    // Runs the current text and keeps its rows (read them from EndDataSet).
    virtual iModelDataSet& Open() = 0;
    // Sets the SQL text; values bound with Valores() are cleared.
    virtual iModelDataSet& Sentenca(const std::string& sql) = 0;
    // Values for the '?' placeholders of the current text.
    virtual iModelDataSet& Parametros(Valores valores) = 0;
    virtual bool BeginTransaction() = 0;
    virtual bool Commit() = 0;
    virtual bool RollBack() = 0;
    virtual bool Vacuum() = 0;
    virtual bool EndExecute() = 0;
    // Rows of the last Open; valid until the next operation on this dataset.
    virtual TResultSetPtr EndDataSet() = 0;
    // Rows changed by the last statement.
    virtual int Alteradas() = 0;
    virtual TSQLiteConexaoPtr Conexao() = 0;
};
using iModelDataSetPtr = std::shared_ptr<iModelDataSet>;
