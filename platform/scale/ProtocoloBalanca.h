#pragma once
// One scale protocol: the request the host sends and the reading of the answer.
//
// Parsers are pure functions of the bytes received so far, so they are tested
// by tables of byte strings without a port.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scale/Balanca.h"

class IProtocoloBalanca {
  public:
    virtual ~IProtocoloBalanca() = default;

    virtual std::string Nome() const = 0;
    // Bytes that ask the scale for one weight.
    virtual std::string Pedido() const = 0;
    // Reads one answer out of `recebido` (everything received since the request).
    // nullopt: no complete answer yet, keep reading. A complete but malformed
    // frame gives EStatusPeso::Invalida. Line noise before a frame is skipped.
    // The caller fills TLeitura::resposta.
    virtual std::optional<TLeitura> Analisa(std::string_view recebido) const = 0;
};

using IProtocoloBalancaPtr = std::unique_ptr<IProtocoloBalanca>;

// The protocol a model name speaks; a name not in ModelosBalanca() gets the
// default model's.
IProtocoloBalancaPtr CriaProtocolo(const std::string& modelo);

// Helpers shared by the parsers.
namespace protocolo_balanca {
// True when `campo` is not empty and every byte of it is `c`.
bool Repetido(std::string_view campo, char c);
// A weight field: digits with at most one decimal separator ('.' or ','), blanks
// around it allowed. Without a separator the digits are `casasSemSeparador`
// decimal places of a kilogram (3: grams). nullopt when it is not such a field.
std::optional<double> CampoPeso(std::string_view campo, int casasSemSeparador);
}  // namespace protocolo_balanca
