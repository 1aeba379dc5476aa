#pragma once
// One run of the transfer program: every record waiting goes to the back office in
// batches of whole transactions, in the order they happened; each batch's flags are set
// from the back office's answer before the next batch goes. A batch that does not go
// through ends the run (its records and the rest wait for the next one); a record the
// back office refuses is set aside ("R") with its reason and the others go on.
#include <chrono>
#include <string>
#include <vector>

#include "backoffice/transferencia/uSaidaTransf.h"
#include "backoffice/transferencia/uTransfLocal.h"
#include "backoffice/transferencia/uTransfRetaguarda.h"

namespace Transf {

struct TCfgTransf {
    // A batch holds whole transactions, up to about this many records (one transaction
    // larger than that goes alone).
    size_t maxRegistros = 50;
};

struct TResumo {
    TSaida saida = TSaida::Enviado;
    int gravados = 0;   // stored by the back office now
    int jaTinha = 0;    // the back office already had them (a send repeated after a loss)
    int recusados = 0;  // refused and set aside
    int lotes = 0;
    int abertas = 0;         // transactions still being rung up, left for later
    int restantes = 0;       // transactions left waiting because the run stopped
    int deLado = 0;          // records refused now or before, set aside until someone mends them
    double travaMaxMs = 0;   // the longest the run held the till's write lock
    double travaP99Ms = 0;   // and its 99th percentile
    double esperaMaxMs = 0;  // the longest it waited for it
    std::string erro;
    std::vector<std::string> recusas;  // "<set> <terminal>/<session>/<transaction>: <reason>"
};

class TTransferencia {
  public:
    TTransferencia(TMovimentoLocal& local, TRetaguardaTransf& retaguarda, TCfgTransf cfg = {})
        : FLocal(local), FBo(retaguarda), FCfg(cfg) {}
    // Runs once. Errors of the local databases end the run as TSaida::FalhaLocal.
    [[nodiscard]] TResumo Executa();

  private:
    // Sends the batch and flags what was answered; false when it did not go through.
    bool envia(std::vector<TUnidade>& lote, TResumo& r);

    TMovimentoLocal& FLocal;
    TRetaguardaTransf& FBo;
    TCfgTransf FCfg;
};

// The run's line for the log (no secret: counts, and the error text of the link).
std::string LinhaLog(const TResumo& r, std::chrono::milliseconds duracao);

}  // namespace Transf
