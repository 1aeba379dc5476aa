/*
 * Builds the Motivos controller on the Dat database, not the Ite one, with its model on the base's
 * dataset; the factory returns a new shared one per call.
 */
#include "entities/tavri.controller.entity.Motivos.h"

#include "entities/tavri.controller.entity.factory.h"
#include "entities/tavri.model.entity.factory.h"

TControllerEntityMotivos::TControllerEntityMotivos()
    : TControllerEntityBase(TBanco::Dat), FEntity(TModelEntityFactory::New()->Motivos(FDataSet)) {}

std::shared_ptr<iControllerEntityMotivos> TControllerEntityFactory::Motivos() {
    return std::make_shared<TControllerEntityMotivos>();
}
