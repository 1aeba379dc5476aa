#pragma once
// Ready-made connections to the two local files, and datasets on them.
#include "store/tavri.model.conexoes.interfaces.h"

class TModelConexoesFactoryConexao {
  public:
    // A new, unconfigured SQLite connection.
    static std::shared_ptr<iModelConexaoParametros> Zeos();
};

class TModelConexaoFactoryDataSet {
  public:
    static iModelDataSetPtr Zeos(const iModelConexaoPtr& conexao);
};

class TControllerConexoesFactoryConexao {
  public:
    // A new connection to the transaction database (dat/tavri.dat).
    static iModelConexaoPtr ConexaoDat();
    // A new connection to the item database (dat/tavri.ite).
    static iModelConexaoPtr ConexaoIte();
    // A new connection to any file (tools, tests).
    static iModelConexaoPtr Conexao(const std::string& caminho);
    // A connection already open, shared: a caller that owns its connection (the fiscal core)
    // keeps every statement of its records on it.
    static iModelConexaoPtr Existente(TSQLiteConexaoPtr aberta);
};

class TControllerFactoryDataSet {
  public:
    static iModelDataSetPtr DataSet(const iModelConexaoPtr& conexao);
};
