/*
 * Polls the scale until the caller's condition clears or Escape is down, and decides whether a
 * weight leaves a reading pending.
 */
#include "platform/scale/Pesagem.h"

EFimPesagem AguardaPeso(TBalanca& bal, const std::function<bool()>& pendente, IOperador& op,
                        int timeoutLeituraMs) {
    if (!bal.Ativo()) bal.Ativar();
    while (pendente()) {
        bal.LePeso(timeoutLeituraMs);
        op.ProcessMessages();
        if (op.KeyIsDown(Tecla::Escape)) return EFimPesagem::Escape;
    }
    return EFimPesagem::Aceito;
}

bool PesoPendente(double peso, double pesoMinimo, int& descartados) {
    // With pesoMinimo 0.1, a 0.05 reading is discarded while descartados goes from 0 to 4; at 4
    // the test fails and 0.05 is accepted.
    if (peso > 0 && pesoMinimo != 0 && peso < pesoMinimo && descartados < kDescartesPesoMinimo) {
        ++descartados;
        return true;
    }
    return peso <= 0;
}
