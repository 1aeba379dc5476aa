/*
 * Builds the database-update controller and its factory entries: one connection and one dataset
 * for each of the two databases, and a model entity that receives both datasets.
 */
#include "entities/tavri.controller.entity.AtualizaDB.h"

#include "entities/tavri.controller.entity.factory.h"
#include "entities/tavri.model.entity.factory.h"
#include "store/tavri.controller.conexoes.factory.h"

TControllerEntityAtualizaDB::TControllerEntityAtualizaDB() {
    FConexaoDat = TControllerConexoesFactoryConexao::ConexaoDat();
    FConexaoIte = TControllerConexoesFactoryConexao::ConexaoIte();
    FDataSetDat = TControllerFactoryDataSet::DataSet(FConexaoDat);
    FDataSetIte = TControllerFactoryDataSet::DataSet(FConexaoIte);
    // The model takes the datasets in Dat, Ite order. Swapping the arguments would send each
    // update to the other database.
    FEntity = TModelEntityFactory::New()->AtualizaDB(FDataSetDat, FDataSetIte);
}

iControllerEntityAtualizaDBPtr TControllerEntityFactory::AtualizaDB() {
    return TControllerEntityAtualizaDB::New();
}
iModelEntityAtualizaDBPtr TModelEntityFactory::AtualizaDB(iModelDataSetPtr dat, iModelDataSetPtr ite) {
    return TModelEntityAtualizaDB::New(std::move(dat), std::move(ite));
}
