#include "store/tavri.model.conexoes.Zeos.h"

#include "store/EDatabaseError.h"

iModelConexao& TModelConexaoZeos::Conectar() {
    // Only the file path matters for SQLite; user, password, host and port are kept
    // for the parameter interface's sake.
    FConexao = std::make_shared<TSQLiteConexao>(FDataBase);
    return *this;
}

iModelDataSet& TModelConexoesDataSetZeos::Open() {
    FTable.reset();
    FTable = FConexao->Consulta(FSentenca, FValores);
    return *this;
}

iModelDataSet& TModelConexoesDataSetZeos::Sentenca(const std::string& sql) {
    FSentenca = sql;
    FValores.clear();
    return *this;
}

iModelDataSet& TModelConexoesDataSetZeos::Parametros(Valores valores) {
    FValores = std::move(valores);
    return *this;
}

bool TModelConexoesDataSetZeos::executa(const std::string& sql, const Valores& valores) {
    FTable.reset();
    FConexao->Executa(sql, valores);
    return true;
}

bool TModelConexoesDataSetZeos::EndExecute() { return executa(FSentenca, FValores); }
// The write lock at once, as every transaction of the terminal (store/TTransacao.h).
bool TModelConexoesDataSetZeos::BeginTransaction() { return executa("begin immediate transaction", {}); }
bool TModelConexoesDataSetZeos::Commit() { return executa("commit transaction", {}); }
bool TModelConexoesDataSetZeos::RollBack() { return executa("rollback transaction", {}); }
bool TModelConexoesDataSetZeos::Vacuum() { return executa("vacuum", {}); }
