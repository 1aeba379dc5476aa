#pragma once
// Connects the data module's back-office entry points (TDM::PegaSaldoCliente,
// InitTerm, PegaHoraServ) to the service calls of uDMServicos, with the program's
// system port (clock) and installation folders. The program calls it once at start-up,
// after creating the data module; both outlive it.
#include "common/Pastas.h"

class ISistema;

void InstalaRetaguardaDM(ISistema& sistema, TPastas pastas);
