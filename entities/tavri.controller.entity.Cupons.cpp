/*
 * Builds the sale-record controller in two ways: on the Dat connection, or on a SQLite connection
 * the caller already holds, wrapped by Existente. Either way the model entity gets the dataset
 * that the base creates on that connection. The factory has one overload for each constructor.
 */
#include "entities/tavri.controller.entity.Cupons.h"

#include "entities/tavri.controller.entity.factory.h"
#include "entities/tavri.model.entity.factory.h"

TControllerEntityCupons::TControllerEntityCupons()
    : TControllerEntityBase(TBanco::Dat), FEntity(TModelEntityFactory::New()->Cupons(FDataSet)) {}

// The caller's connection is shared, not replaced, so the model's statements run on that
// connection and inside any transaction it has open.
TControllerEntityCupons::TControllerEntityCupons(TSQLiteConexaoPtr conexao)
    : TControllerEntityBase(TControllerConexoesFactoryConexao::Existente(std::move(conexao))),
      FEntity(TModelEntityFactory::New()->Cupons(FDataSet)) {}

std::shared_ptr<iControllerEntityCupons> TControllerEntityFactory::Cupons() {
    return std::make_shared<TControllerEntityCupons>();
}

std::shared_ptr<iControllerEntityCupons> TControllerEntityFactory::Cupons(
    std::shared_ptr<TSQLiteConexao> conexao) {
    return std::make_shared<TControllerEntityCupons>(std::move(conexao));
}
