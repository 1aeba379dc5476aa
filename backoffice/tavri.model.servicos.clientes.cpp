#include "backoffice/tavri.model.servicos.clientes.h"

bool TModelServicoClientes::SaldoCC() {
    FSaldo = Currency();
    return Chama(
        "ClientesSaldoCC", "S", 10000,
        [&](rest::TDWParams& p) {
            p.ParamByName("Token").SetString(FToken);
            p.ParamByName("Filial").SetInteger(FFilial);
            p.ParamByName("Cliente").SetInteger(FCliente);
            p.ParamByName("Data").SetString(FData);
        },
        [&](rest::TDWParams& p) { FSaldo = p.ParamByName("Saldo").AsCurrency(); });
}
