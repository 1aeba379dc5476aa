/*
 * Builds the Clientes controller on the Dat connection, and provides the helper that joins a
 * street and a number into the single address text the model stores.
 */
#include "entities/tavri.controller.entity.Clientes.h"

#include "entities/tavri.controller.entity.factory.h"
#include "entities/tavri.model.entity.factory.h"

// Example: rua "Rua A   " and numero " 12 " give "Rua A , 12". A blank numero "   " gives "Rua A".
// An empty street with numero "12" gives " , 12".
std::string EnderecoCliente(const std::string& rua, const std::string& numero) {
    // Fixed-width fields from the back office come padded: the blanks go.
    std::string r = TrimSQL(rua), n = TrimSQL(numero);
    return n.empty() ? r : r + " , " + n;
}

TControllerEntityClientes::TControllerEntityClientes()
    : TControllerEntityBase(TBanco::Dat), FEntity(TModelEntityFactory::New()->Clientes(FDataSet)) {}

std::shared_ptr<iControllerEntityClientes> TControllerEntityFactory::Clientes() {
    return std::make_shared<TControllerEntityClientes>();
}
