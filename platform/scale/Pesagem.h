#pragma once
// The weighing loop of the product lookup and the minimum-weight rule of its
// weight-read event, kept here beside the scale so the lookup only wires them.
//
// Use from the lookup:
//     LendoBal = -1;
//     auto fim = AguardaPeso(*bal, [&] { return LendoBal == -1; });
//     // in OnLePeso (balLePeso):
//     if (PesoPendente(Peso, PesMin, FCntPes)) return;
//     qtd = Peso; ...; LendoBal = 0;
#include <functional>

#include "common/ports/IOperador.h"
#include "platform/scale/ComponenteBalanca.h"

enum class EFimPesagem {
    Aceito,  // the event took a weight (`pendente` turned false)
    Escape,  // the operator held Escape
};

// How long each poll of the loop waits for the scale.
constexpr int kTimeoutLeituraPesagem = 500;

// Activates the scale if it is not active, then, while `pendente()`: one reading
// (which fires the weight-read event), let the screen process its messages, and
// stop with Escape when that key is down at that moment. Escape is looked at
// after every poll, also the one whose weight was accepted: the operator asked to
// stop. Failures of the scale (cannot open, unplugged) propagate as ErroBalanca,
// so a dead scale ends the reading instead of polling it for ever.
EFimPesagem AguardaPeso(TBalanca& bal, const std::function<bool()>& pendente, IOperador& op = Operador(),
                        int timeoutLeituraMs = kTimeoutLeituraPesagem);

// Under-minimum weights discarded per reading before one is taken anyway.
constexpr int kDescartesPesoMinimo = 4;

// The weight-read event's first two rules: true when `peso` leaves the reading
// pending. A positive weight under `pesoMinimo` (kg; 0 = no minimum) is discarded
// up to four times per reading, counted in `descartados` (reset it to 0 when a
// reading starts), and the fifth is accepted; a value <= 0 (no valid weight:
// empty plate, unstable, negative, overload, silence, garbage) always stays pending.
bool PesoPendente(double peso, double pesoMinimo, int& descartados);
