/*
 * Declares the interface for the five service objects, each returned through a shared pointer
 * alias, and the factory that implements it.
 */
#pragma once
// Makes the service objects, each over a fresh service client.
#include <memory>

#include "backoffice/tavri.model.servicos.interfaces.h"

class iControllerServicoFactory {
  public:
    virtual ~iControllerServicoFactory() = default;
    virtual iModelServicoLoginPtr Login() = 0;
    virtual iModelServicoCargaInicialPtr CargaInicial() = 0;
    virtual iModelServicoSistemaPtr ServicoSistema() = 0;
    virtual iModelServicoClientesPtr Clientes() = 0;
    virtual iModelServicoComandasPtr Comandas() = 0;
};
using iControllerServicoFactoryPtr = std::shared_ptr<iControllerServicoFactory>;

class TControllerServicoFactory : public iControllerServicoFactory {
  public:
    // Gives a fresh factory as an interface pointer. The factory declares no data members, so
    // every call stands alone.
    static iControllerServicoFactoryPtr New();
    iModelServicoLoginPtr Login() override;
    iModelServicoCargaInicialPtr CargaInicial() override;
    iModelServicoSistemaPtr ServicoSistema() override;
    iModelServicoClientesPtr Clientes() override;
    iModelServicoComandasPtr Comandas() override;
};
