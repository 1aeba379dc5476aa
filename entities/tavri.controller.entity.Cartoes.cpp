/*
 * Builds the Cartoes controller on the Dat connection. FEntity's initializer can already use
 * FDataSet because base classes are constructed before members.
 */
#include "entities/tavri.controller.entity.Cartoes.h"

#include "entities/tavri.controller.entity.factory.h"
#include "entities/tavri.model.entity.factory.h"

TControllerEntityCartoes::TControllerEntityCartoes()
    : TControllerEntityBase(TBanco::Dat), FEntity(TModelEntityFactory::New()->Cartoes(FDataSet)) {}

std::shared_ptr<iControllerEntityCartoes> TControllerEntityFactory::Cartoes() {
    return std::make_shared<TControllerEntityCartoes>();
}
