/*
 * Declares a factory whose methods each take a dataset and return one entity behind its interface
 * as a shared pointer; callers create it with New() and ask it for the entity they need.
 */
#pragma once
// Hands out the model entities on a given dataset. Every entity's model source
// defines its factory entry.
#include <memory>

#include "store/tavri.model.conexoes.interfaces.h"

// Forward declarations suffice because only shared pointers to these types are named here.
class iModelEntityUsuarios;
class iModelEntityProdutos;
class iModelEntityIcms;
class iModelEntityUnid;
class iModelEntityClientes;
class iModelEntityCartoes;
class iModelEntityMotivos;
class iModelEntityCupons;
class iModelEntityAtualizaDB;

class TModelEntityFactory {
  public:
    static std::shared_ptr<TModelEntityFactory> New() { return std::make_shared<TModelEntityFactory>(); }

    std::shared_ptr<iModelEntityProdutos> Produtos(iModelDataSetPtr ds);
    std::shared_ptr<iModelEntityIcms> Icms(iModelDataSetPtr ds);
    std::shared_ptr<iModelEntityUnid> Unid(iModelDataSetPtr ds);
    std::shared_ptr<iModelEntityClientes> Clientes(iModelDataSetPtr ds);
    std::shared_ptr<iModelEntityUsuarios> Usuarios(iModelDataSetPtr ds);
    std::shared_ptr<iModelEntityCartoes> Cartoes(iModelDataSetPtr ds);
    std::shared_ptr<iModelEntityMotivos> Motivos(iModelDataSetPtr ds);
    std::shared_ptr<iModelEntityCupons> Cupons(iModelDataSetPtr ds);
    // AtualizaDB alone takes two datasets, named for the Dat and Ite sides.
    std::shared_ptr<iModelEntityAtualizaDB> AtualizaDB(iModelDataSetPtr dsDat, iModelDataSetPtr dsIte);
};
using iModelEntityFactory = TModelEntityFactory;
