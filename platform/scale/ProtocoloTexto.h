#pragma once
// Scales that answer the request with a line of text holding the weight.
//
// Host:  ENQ (0x05)
// Scale: [STX] [label] weight [kg] terminator
//        label: letters, blanks, ':' or '=' ("PESO: ")
//        weight: digits with an optional decimal separator ('.' or ','); without
//                one, the digits are grams ("01250")
//        terminator: CR, LF or ETX
//        a field of one repeated marker: "IIIII" unstable, "NNNNN" negative,
//        "SSSSS" overload; a '-' before the weight: negative
//
// Urano: reported to answer "PESO: x,xxx kg" to ENQ; not confirmed against a
// Urano manual or device (nor Urano POP, taken to answer the same way).
// Lucastec, Magna, Digitron: no public protocol description was at hand. They are
// read with this tolerant parser, which also takes the Toledo STX/ETX frame that
// many scales sold here offer as an option. Not confirmed.
#include "platform/scale/ProtocoloBalanca.h"

namespace texto_balanca {
constexpr char ENQ = 0x05;
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char CR = 0x0D;
constexpr char LF = 0x0A;
// Longest line taken before giving up on it as garbage.
constexpr size_t kLinhaMax = 64;
constexpr double kPesoMaxKg = 999.999;
}  // namespace texto_balanca

class TProtocoloTexto : public IProtocoloBalanca {
  public:
    explicit TProtocoloTexto(std::string modelo) : modelo_(std::move(modelo)) {}

    std::string Nome() const override { return modelo_; }
    std::string Pedido() const override { return std::string(1, texto_balanca::ENQ); }
    std::optional<TLeitura> Analisa(std::string_view recebido) const override;

  private:
    std::string modelo_;
};
