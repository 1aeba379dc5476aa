#pragma once
// The transfer of pending NFC-e documents — notes issued in contingency ("F"), notes
// cancelled before they were sent ("H") and cancellations waiting ("I") — as the main
// screen's timer runs it: at most two documents per run, oldest first, stopping at the
// first that cannot reach the authority (no connection, -6) or cannot be signed (-4/-7).
//
// It runs on a worker thread with a database connection of its own and touches nothing of
// the sale at hand: each document is read from the store, sent (TEnvioNfce), and its new
// XML and status letter written back in one transaction; an "H" that is authorised goes on
// at once to its cancellation; a cancellation's procEventoNFe is kept in cdcup00xc.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/DateTime.h"
#include "fiscal/uEnvioNfce.h"

struct TResultadoTransf {
    int tratados = 0;        // documents whose send was attempted
    int concluidos = 0;      // documents that left the pending letters ("O", "C", "J")
    bool parou = false;      // stopped early (no connection or no signature)
    int ultimaResposta = 0;  // of the last document handled
    TDateTime dhc = 0;       // FDHC after the run
    std::string erro;        // a storage failure (the run stops there)
    // Documents the authority refused for their content: the caller keeps them apart for
    // the rest of the day's run, so they do not hold up the ones behind them (their log
    // says why; they are tried again when the terminal starts again).
    std::vector<std::pair<std::string, int>> recusados;  // (PagDHA, PagTrn)
};
using TPularNfce = std::set<std::pair<std::string, int>>;

// The letters of documents waiting to be sent.
inline constexpr const char* kPendentesNfce[] = {"F", "H", "I"};
// At most this many documents per run.
inline constexpr int kMaxPorTransferencia = 2;

// Counts the sales whose NFC-e is pending ("F", "H", "I"); 0 on error.
int ContaPendentesNfce(const std::string& bancoPdv);

// One run over the transaction database at `bancoPdv` (a connection of its own) for the
// terminal `pdv`. `dhc` is FDHC at the start.
[[nodiscard]] TResultadoTransf TransfereContingencia(const std::string& bancoPdv, int pdv, TMeiosEnvio meios,
                                                     TDateTime dhc, const TPularNfce& pular = {});
