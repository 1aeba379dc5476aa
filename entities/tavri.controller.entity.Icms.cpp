/*
 * Builds the Icms controller on the Ite database with its model on the base's dataset; the
 * controller factory returns a new shared one per call.
 */
#include "entities/tavri.controller.entity.Icms.h"

#include "entities/tavri.controller.entity.factory.h"
#include "entities/tavri.model.entity.factory.h"

TControllerEntityIcms::TControllerEntityIcms()
    : TControllerEntityBase(TBanco::Ite), FEntity(TModelEntityFactory::New()->Icms(FDataSet)) {}

std::shared_ptr<iControllerEntityIcms> TControllerEntityFactory::Icms() {
    return std::make_shared<TControllerEntityIcms>();
}
