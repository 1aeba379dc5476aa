#pragma once
// The scale as the product lookup holds it: settings, activation and a
// weight-read event fired by every reading.
//
// Set up: Desativar, fill Config (model, port, baud, device time-out), set
// OnLePeso, Ativar. Each LePeso sends one request, waits for the answer and
// delivers it synchronously through OnLePeso(Peso, Resposta): Peso is the weight
// in kg, or one of the PesoSemValor codes (<= 0) when the scale has no valid
// weight; Resposta is the raw answer. The event is the place that decides whether
// the reading is over; LePeso's return value is the same Peso.
#include <functional>
#include <string>

#include "platform/scale/Balanca.h"

class TBalanca {
  public:
    using TEventoLePeso = std::function<void(double Peso, const std::string& Resposta)>;

    TConfigBalanca Config;
    TEventoLePeso OnLePeso;

    // Creates the driver for Config.modelo (the default model for an unknown
    // name) and opens the port. Throws ErroBalanca; the component is then inactive.
    void Ativar();
    void Desativar();
    bool Ativo() const;
    // The model in use ("" before the first Ativar).
    std::string Modelo() const;

    // One reading, waiting at most `timeoutMs` (0: Config.timeOutMs). Throws
    // ErroBalanca when inactive and ErroBalancaDesconectada when the port went
    // away (the component is then inactive; Ativar reopens it).
    double LePeso(int timeoutMs = 0);
    // The last reading with its status (unstable, negative, ...) for logs.
    const TLeitura& UltimaLeitura() const { return ultima_; }

  private:
    IBalancaPtr driver_;
    TLeitura ultima_;
};
