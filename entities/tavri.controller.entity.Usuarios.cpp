/*
 * Defines the Usuarios controller's constructor, whose base is built on TBanco::Dat, and the
 * factory's Usuarios entry, which makes a new controller per call.
 */
#include "entities/tavri.controller.entity.Usuarios.h"

#include "entities/tavri.controller.entity.factory.h"
#include "entities/tavri.model.entity.factory.h"

TControllerEntityUsuarios::TControllerEntityUsuarios()
    : TControllerEntityBase(TBanco::Dat), FEntity(TModelEntityFactory::New()->Usuarios(FDataSet)) {}

std::shared_ptr<iControllerEntityUsuarios> TControllerEntityFactory::Usuarios() {
    return std::make_shared<TControllerEntityUsuarios>();
}
