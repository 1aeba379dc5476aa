#include "entities/tavri.controller.entity.Cupons.h"

#include "entities/tavri.controller.entity.factory.h"
#include "entities/tavri.model.entity.factory.h"

TControllerEntityCupons::TControllerEntityCupons()
    : TControllerEntityBase(TBanco::Dat), FEntity(TModelEntityFactory::New()->Cupons(FDataSet)) {}

std::shared_ptr<iControllerEntityCupons> TControllerEntityFactory::Cupons() {
    return std::make_shared<TControllerEntityCupons>();
}
