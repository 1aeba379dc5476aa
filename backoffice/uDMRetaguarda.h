#pragma once
// Connects the data module's back-office entry points (TDM::PegaSaldoCliente,
// InitTerm, PegaHoraServ) to the service calls of uDMServicos. The program
// calls it once at start-up, after creating the data module's process.
void InstalaRetaguardaDM();
