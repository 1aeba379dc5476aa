/*
 * Builds the item controller on the Ite database with its model on the base's dataset; each
 * factory call makes a new, separate controller.
 */
#include "entities/tavri.controller.entity.Produtos.h"

#include "entities/tavri.controller.entity.factory.h"
#include "entities/tavri.model.entity.factory.h"

TControllerEntityProdutos::TControllerEntityProdutos()
    : TControllerEntityBase(TBanco::Ite), FEntity(TModelEntityFactory::New()->Produtos(FDataSet)) {}

std::shared_ptr<iControllerEntityProdutos> TControllerEntityFactory::Produtos() {
    return std::make_shared<TControllerEntityProdutos>();
}
