#pragma once
#include "store/tavri.model.conexoes.interfaces.h"

// A SQLite connection configured through chained parameters.
class TModelConexaoZeos : public iModelConexaoParametros,
                          public iModelConexao,
                          public std::enable_shared_from_this<TModelConexaoZeos> {
  public:
    static std::shared_ptr<TModelConexaoZeos> New() { return std::make_shared<TModelConexaoZeos>(); }
    // On a connection already open (shared with its other users).
    static std::shared_ptr<TModelConexaoZeos> Sobre(TSQLiteConexaoPtr aberta) {
        auto c = New();
        c->FDataBase = aberta ? aberta->Caminho() : std::string();
        c->FConexao = std::move(aberta);
        return c;
    }

    iModelConexaoParametros& DataBase(const std::string& v) override {
        FDataBase = v;
        return *this;
    }
    iModelConexaoParametros& UserName(const std::string& v) override {
        FUserName = v;
        return *this;
    }
    iModelConexaoParametros& Password(const std::string& v) override {
        FPassword = v;
        return *this;
    }
    iModelConexaoParametros& DriverID(const std::string& v) override {
        FDriverID = v;
        return *this;
    }
    iModelConexaoParametros& LibDir(const std::string& v) override {
        FLibDir = v;
        return *this;
    }
    iModelConexaoParametros& Server(const std::string& v) override {
        FServer = v;
        return *this;
    }
    iModelConexaoParametros& Porta(int v) override {
        FPorta = v;
        return *this;
    }
    iModelConexao& EndParametros() override { return *this; }

    iModelConexao& Conectar() override;
    TSQLiteConexaoPtr EndConexao() override { return FConexao; }
    iModelConexaoParametros& Parametros() override { return *this; }

  private:
    TSQLiteConexaoPtr FConexao;
    std::string FDataBase, FUserName, FPassword, FDriverID, FLibDir, FServer;
    int FPorta = 0;
};

// One query object on a connection.
class TModelConexoesDataSetZeos : public iModelDataSet {
  public:
    explicit TModelConexoesDataSetZeos(TSQLiteConexaoPtr conexao) : FConexao(std::move(conexao)) {}
    static iModelDataSetPtr New(TSQLiteConexaoPtr conexao) {
        return std::make_shared<TModelConexoesDataSetZeos>(std::move(conexao));
    }

    iModelDataSet& Open() override;
    iModelDataSet& Sentenca(const std::string& sql) override;
    iModelDataSet& Parametros(Valores valores) override;
    bool BeginTransaction() override;
    bool Commit() override;
    bool RollBack() override;
    bool Vacuum() override;
    bool EndExecute() override;
    TResultSetPtr EndDataSet() override { return FTable ? FTable : std::make_shared<TResultSet>(); }
    int Alteradas() override { return FConexao->Alteradas(); }
    TSQLiteConexaoPtr Conexao() override { return FConexao; }

  private:
    bool executa(const std::string& sql, const Valores& valores);
    TSQLiteConexaoPtr FConexao;
    TResultSetPtr FTable;
    std::string FSentenca;
    Valores FValores;
};
