#pragma once
// Creating a new installation: the folders under the root, both databases with
// their base tables as shipped (before the first schema step, so every step
// runs on a new installation), the system row, the payment kinds, a commented
// config.ini and the receipt header. What exists already is never touched.
#include <string>

#include "store/SQLiteConexao.h"

namespace Instalacao {

// Creates what is missing below Caminhos::Raiz(); true when the databases were created.
// Throws std::runtime_error naming the path when the root cannot be written.
bool CriaSeNecessario();

// True when both database files exist.
bool BancosExistem();

// The base tables of the transaction database as shipped, and their content.
void CriaBaseDat(TSQLiteConexao& c);
// The item table as shipped (before its first step).
void CriaBaseIte(TSQLiteConexao& c);

// The commented configuration file written on a new installation.
const std::string& ConfigIniPadrao();
// The receipt header written on a new installation.
const std::string& CabecDatPadrao();

}  // namespace Instalacao
