#pragma once
// The data module's back-office operations (server clock, customer balance).
// TDM calls these with its own branch, terminal and fiscal-device kind.
#include <chrono>
#include <optional>
#include <string>

#include "common/Pastas.h"

class ISistema;

// Text the data module reports when the clock could not be taken from the server.
inline constexpr const char* kMsgErroConsumindoServico = "Erro Consumindo serviço";

// Reads the server's date-time "yyyymmddhhnnss" into dataHora; returns 0.
// Raises EServico "Erro de Conexão : " + error + " - " + native. Branch and
// terminal are not sent.
int InitTerm(int filial, int pdv, std::string& dataHora);

// Sets the workstation clock from the server through the system port given
// (AcertaRelogio; a refusal is ignored). 0, or -1 on any failure with the clock left
// alone; the reason goes to *erro when given. When the system's time service keeps the
// clock synchronised (RelogioSincronizado) the clock is not set: the difference (server
// minus local, seconds) is kept and written once per run to relogio.log in the log folder
// of `pastas`.
int PegaHoraServ(int filial, int pdv, ISistema& sistema, const TPastas& pastas, std::string* erro = nullptr);
// The difference kept by PegaHoraServ on a synchronised clock; nullopt before any.
std::optional<long long> DiferencaRelogioServidor();
// Forgets it (and the log already written), as at a new run.
void EsqueceDiferencaRelogio();

// Local time of a "yyyymmddhhnnss" text (milliseconds 0); nullopt when the text
// is not a valid date-time.
std::optional<std::chrono::system_clock::time_point> DataHoraServidor(const std::string& texto);

// The customer's account balance at the back office, for today (by the clock of `sistema`).
//  -1: no token could be obtained (saldo set to 0; the caller says there is no communication;
//      the reason goes to *erro when given);
//   0: saldo holds the balance (or, with an empty token, is left as it was).
// Raises EServico error + " - " + native when the balance call fails, after
// releasing the token.
int PegaSaldoCliente(int cliente, double& saldo, int filial, int pdv, const std::string& dspFiscal,
                     ISistema& sistema, std::string* erro = nullptr);
