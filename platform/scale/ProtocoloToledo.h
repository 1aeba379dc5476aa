#pragma once
// The STX ... ETX frame family: Toledo, Filizola, Toledo 2180.
//
// Host:  ENQ (0x05)
// Scale: STX (0x02) | five characters | ETX (0x03)
//        "01250" = 1,250 kg (grams); "IIIII" unstable; "NNNNN" negative;
//        "SSSSS" overload.
//
// Toledo: as above, from the Toledo serial protocol for checkout scales.
// Filizola: reported to use the same request, frame and markers; not confirmed
// against a Filizola manual or device.
// Toledo 2180: assumed to use the same frame; some configurations are reported to
// send a wider field, so this variant also takes six or seven characters and a
// decimal separator ("01.250", "001250"). Not confirmed.
#include "platform/scale/ProtocoloBalanca.h"

namespace toledo {
constexpr char ENQ = 0x05;  // request one weight
constexpr char STX = 0x02;  // start of the answer frame
constexpr char ETX = 0x03;  // end of the answer frame
constexpr int kLarguraPeso = 5;
constexpr char kInstavel = 'I';
constexpr char kNegativo = 'N';
constexpr char kSobrecarga = 'S';
}  // namespace toledo

class TProtocoloToledo : public IProtocoloBalanca {
  public:
    enum class Variante { Toledo, Filizola, Toledo2180 };
    explicit TProtocoloToledo(Variante v = Variante::Toledo) : variante_(v) {}

    std::string Nome() const override;
    std::string Pedido() const override;
    std::optional<TLeitura> Analisa(std::string_view recebido) const override;

  private:
    Variante variante_;
};
