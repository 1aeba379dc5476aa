#include "store/tavri.controller.conexoes.factory.h"

#include "common/Paths.h"
#include "store/tavri.model.conexoes.Zeos.h"

std::shared_ptr<iModelConexaoParametros> TModelConexoesFactoryConexao::Zeos() {
    return TModelConexaoZeos::New();
}

iModelDataSetPtr TModelConexaoFactoryDataSet::Zeos(const iModelConexaoPtr& conexao) {
    return TModelConexoesDataSetZeos::New(conexao->EndConexao());
}

iModelConexaoPtr TControllerConexoesFactoryConexao::Conexao(const std::string& caminho) {
    auto c = TModelConexaoZeos::New();
    c->DataBase(caminho)
        .DriverID("sqlite-3")
        .LibDir(Caminhos::Bin() + "libsqlite3.so")
        .EndParametros()
        .Conectar();
    return c;
}

iModelConexaoPtr TControllerConexoesFactoryConexao::ConexaoDat() { return Conexao(Caminhos::TavriDat()); }
iModelConexaoPtr TControllerConexoesFactoryConexao::ConexaoIte() { return Conexao(Caminhos::TavriIte()); }

iModelConexaoPtr TControllerConexoesFactoryConexao::Existente(TSQLiteConexaoPtr aberta) {
    return TModelConexaoZeos::Sobre(std::move(aberta));
}

iModelDataSetPtr TControllerFactoryDataSet::DataSet(const iModelConexaoPtr& conexao) {
    return TModelConexaoFactoryDataSet::Zeos(conexao);
}
