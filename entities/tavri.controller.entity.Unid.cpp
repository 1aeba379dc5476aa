/*
 * Defines the Unid controller's constructor and the factory's Unid entry, which makes a new
 * controller on each call.
 */
#include "entities/tavri.controller.entity.Unid.h"

#include "entities/tavri.controller.entity.factory.h"
#include "entities/tavri.model.entity.factory.h"

TControllerEntityUnid::TControllerEntityUnid()
    : TControllerEntityBase(TBanco::Ite), FEntity(TModelEntityFactory::New()->Unid(FDataSet)) {}

std::shared_ptr<iControllerEntityUnid> TControllerEntityFactory::Unid() {
    return std::make_shared<TControllerEntityUnid>();
}
