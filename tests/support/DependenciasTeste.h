#pragma once
// The fiscal core's record (fiscal/uDependenciasEcf.h) for tests, and the device factories
// a test installs for the cores it makes.
//
// DependenciasDeTeste: a complete record for a test root with the test's own operator, clock
// and connection; the data-module hooks do nothing and the back office's balance is never
// known. DependenciasDoProcesso: the record of the ports the test installed for the
// process (DefineOperador, DefineSistema, DefineFabricaDispositivos, the root of
// Caminhos::), each looked up at each call, and the data module's connection (or one of
// its own on the root's tavri.dat before the data module exists) with the data module's
// hooks while it exists: what the screens' tests and the older core tests run with.
#include <string>

#include "common/ports/IOperador.h"
#include "common/ports/ISistema.h"
#include "fiscal/IDispositivos.h"
#include "fiscal/uDependenciasEcf.h"
#include "store/SQLiteConexao.h"

// Installs the devices of the cores made with DependenciasDoProcesso (empty members: the
// root's defaults, FabricaPadrao); an empty record restores them all.
void DefineFabricaDispositivos(TFabricaDispositivos f);
// What is installed, completed with the defaults of the process's root.
TFabricaDispositivos FabricaDispositivos();

TDependenciasEcf DependenciasDeTeste(const std::string& raiz, IOperadorPtr operador, ISistemaPtr relogio,
                                     TSQLiteConexaoPtr banco);
TDependenciasEcf DependenciasDoProcesso();
// The clock of DependenciasDoProcesso: the process's system port at each call.
ISistemaPtr RelogioDoProcesso();
