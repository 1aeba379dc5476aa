#pragma once
// Hands out the controller entities; each controller opens its own connection.
// Every entity's controller source defines its factory entry.
#include <memory>

class iControllerEntityUsuarios;
class iControllerEntityProdutos;
class iControllerEntityIcms;
class iControllerEntityUnid;
class iControllerEntityClientes;
class iControllerEntityCartoes;
class iControllerEntityMotivos;
class iControllerEntityCupons;
class iModelEntityAtualizaDB;
class TSQLiteConexao;

class TControllerEntityFactory {
  public:
    static std::shared_ptr<TControllerEntityFactory> New() {
        return std::make_shared<TControllerEntityFactory>();
    }

    std::shared_ptr<iControllerEntityUsuarios> Usuarios();
    std::shared_ptr<iControllerEntityProdutos> Produtos();
    std::shared_ptr<iControllerEntityIcms> Icms();
    std::shared_ptr<iControllerEntityUnid> Unid();
    std::shared_ptr<iControllerEntityClientes> Clientes();
    std::shared_ptr<iControllerEntityCartoes> Cartoes();
    std::shared_ptr<iControllerEntityMotivos> Motivos();
    std::shared_ptr<iControllerEntityCupons> Cupons();
    // On a connection the caller already holds (the fiscal core's own).
    std::shared_ptr<iControllerEntityCupons> Cupons(std::shared_ptr<TSQLiteConexao> conexao);
    std::shared_ptr<iModelEntityAtualizaDB> AtualizaDB();
};
using iControllerEntityFactory = TControllerEntityFactory;
