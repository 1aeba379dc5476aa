#pragma once
// The back office's side of the transfer: the event "MovimentoPDV" on the transfer
// service (docs/backoffice-protocol.md, "Transfer of the movement"), sent through the
// back-office link with the [SERVER] settings, its authentication and TLS, like every
// other service call.
#include <optional>
#include <string>
#include <vector>

#include "backoffice/transferencia/uTransfLocal.h"

namespace Transf {

inline constexpr const char* kPathTransf = "/tavri/ZrbTransf.cgi";
inline constexpr const char* kEventoMovimento = "MovimentoPDV";
// One batch waits at most this long for its answer.
constexpr int kTimeoutLoteMs = 60000;

// What the back office said of one record of a batch.
struct TRecibo {
    TSituacao situacao = TSituacao::Recusado;
    std::string motivo;  // why it was refused
};

class TRetaguardaTransf {
  public:
    // Branch and terminal as the terminal identifies itself at login; `dspFiscal` the
    // device kind ("SAT", "NFC", "ECF" or "").
    TRetaguardaTransf(int filial, int pdv, std::string dspFiscal);
    ~TRetaguardaTransf();
    TRetaguardaTransf(const TRetaguardaTransf&) = delete;
    TRetaguardaTransf& operator=(const TRetaguardaTransf&) = delete;

    // Logs in; false with the reason in `erro`.
    [[nodiscard]] bool Entra(std::string& erro);
    // Sends one batch. True when the back office answered for it: `recibos[i]` is its
    // word on `lote[i]` (nothing for a record it did not answer for). False with the
    // reason in `erro` when the batch did not go through (the records wait).
    [[nodiscard]] bool Envia(const std::vector<const TRegistro*>& lote,
                             std::vector<std::optional<TRecibo>>& recibos, std::string& erro);
    // Releases the token (when there is one).
    void Sai();

  private:
    int FFilial, FPdv;
    std::string FDsp, FToken;
};

}  // namespace Transf
