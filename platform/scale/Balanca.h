#pragma once
// The serial scale family.
//
// A scale here is a checkout scale on a serial line that weighs on request: the
// host sends the protocol's request and the scale answers with one frame. One
// protocol file per family sits behind IBalanca (ProtocoloToledo: STX/ETX frames;
// ProtocoloTexto: a text line; ProtocoloMagellan: the scanner-scale commands);
// CriaBalanca picks it by the model name of "BALANCA"/"MODELO". TBalanca
// (ComponenteBalanca.h) wraps it with the weight-read event, Pesagem.h holds the
// weighing loop.
//
// Units: weights in kilograms. Times in milliseconds.
// Legal order: Ativar -> LePeso ... -> Desativar. Ativar may be called again after
// Desativar, or after LePeso raised ErroBalancaDesconectada (the port is then
// closed). All calls come from one thread (the user-interface thread).
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// What one reading gave. Only Ok carries a weight; every other outcome is
// reported in TLeitura::peso as one of the PesoSemValor codes below (all <= 0),
// so a caller that only looks at the number keeps waiting on all of them.
enum class EStatusPeso {
    Ok,           // a stable weight (0 when the plate is empty)
    SemResposta,  // nothing arrived within the time-out
    Instavel,     // the plate is moving
    Negativo,     // below zero (tare taken off, plate lifted)
    Sobrecarga,   // above the scale's capacity
    Invalida,     // bytes arrived but no frame of the protocol could be read
};

namespace PesoSemValor {
constexpr double SemResposta = 0.0;
constexpr double Instavel = -1.0;
constexpr double Negativo = -2.0;
constexpr double Sobrecarga = -3.0;
constexpr double Invalida = -4.0;
}  // namespace PesoSemValor

struct TLeitura {
    EStatusPeso status = EStatusPeso::SemResposta;
    double peso = PesoSemValor::SemResposta;  // kg when status is Ok, else the code
    std::string resposta;                     // bytes received, as they came (device log)
};

// Builds the reading for a status, with its code in `peso`.
TLeitura LeituraDeStatus(EStatusPeso status);
// Builds an Ok reading of `kg` kilograms.
TLeitura LeituraDePeso(double kg);
// Short name of a status for logs: "ok", "sem resposta", "instavel", ...
const char* NomeStatus(EStatusPeso status);

enum class EParidade { Nenhuma, Par, Impar };
enum class EControleFluxo { Nenhum, RtsCts, XonXoff };

// Settings of one scale, filled by the caller from "BALANCA" in config.ini.
struct TConfigBalanca {
    std::string modelo = "TOLEDO";  // "MODELO"
    std::string porta = "COM1";     // "PORTA": COMn, a tty name or a full path
    int baud = 2400;                // "BAUD"
    int bitsDados = 8;
    EParidade paridade = EParidade::Nenhuma;
    int bitsParada = 1;
    EControleFluxo fluxo = EControleFluxo::Nenhum;
    int timeOutMs = 1000;  // device time-out: the longest one reading may take
    std::string arqLog;    // device log (requests, answers, outcomes); empty: none
};

// Failures of the port: cannot open, bad settings, not active. The message names
// the operation and the port.
class ErroBalanca : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
// The port went away under us (USB adapter or cable pulled, pty closed).
class ErroBalancaDesconectada : public ErroBalanca {
  public:
    using ErroBalanca::ErroBalanca;
};

class IBalanca {
  public:
    virtual ~IBalanca() = default;

    // Opens and sets up the port of `cfg` (the model was chosen at creation).
    // Throws ErroBalanca. Re-activating closes the previous port first.
    virtual void Ativar(const TConfigBalanca& cfg) = 0;
    virtual void Desativar() = 0;
    virtual bool Ativo() const = 0;
    // The model name the driver was created for.
    virtual std::string Modelo() const = 0;

    // Sends one request and waits up to `timeoutMs` for the answer. Throws
    // ErroBalanca when not active, ErroBalancaDesconectada when the port is gone
    // (the driver is then inactive).
    virtual TLeitura LePeso(int timeoutMs) = 0;
};

using IBalancaPtr = std::unique_ptr<IBalanca>;

// The model names accepted in "BALANCA"/"MODELO", exactly as written there.
const std::vector<std::string>& ModelosBalanca();
bool ModeloBalancaConhecido(const std::string& modelo);
// The model used for a name that is not in the list.
constexpr const char* kModeloBalancaPadrao = "TOLEDO";

// The driver for a model name; a name not in the list gets the default model.
IBalancaPtr CriaBalanca(const std::string& modelo);
