/*
 * Wraps each raw service client in its service object. Each method asks a new connection factory
 * for the client, so credentials and server settings are taken anew for every object.
 */
#include "backoffice/tavri.controller.servicos.factory.h"

#include "backoffice/tavri.controller.conexao.servicos.factory.h"
#include "backoffice/tavri.model.servicos.cargainicial.h"
#include "backoffice/tavri.model.servicos.clientes.h"
#include "backoffice/tavri.model.servicos.comandas.h"
#include "backoffice/tavri.model.servicos.login.h"
#include "backoffice/tavri.model.servicos.sistema.h"

iControllerServicoFactoryPtr TControllerServicoFactory::New() {
    // Returned as the interface pointer, so callers chain ->Login() or the others straight off it.
    return std::make_shared<TControllerServicoFactory>();
}

iModelServicoLoginPtr TControllerServicoFactory::Login() {
    // PegaToken and Deslogar both come through here, so each login and each logout gets its own
    // client.
    return std::make_shared<TModelServicoLogin>(TControllerServicoConexaoFactory::New()->Login());
}
iModelServicoCargaInicialPtr TControllerServicoFactory::CargaInicial() {
    return std::make_shared<TModelServicoCargaInicial>(TControllerServicoConexaoFactory::New()->Cargas());
}
iModelServicoSistemaPtr TControllerServicoFactory::ServicoSistema() {
    return std::make_shared<TModelServicoSistema>(TControllerServicoConexaoFactory::New()->ServicoSistema());
}
iModelServicoClientesPtr TControllerServicoFactory::Clientes() {
    return std::make_shared<TModelServicoClientes>(TControllerServicoConexaoFactory::New()->Clientes());
}
iModelServicoComandasPtr TControllerServicoFactory::Comandas() {
    return std::make_shared<TModelServicoComandas>(TControllerServicoConexaoFactory::New()->Comandas());
}
