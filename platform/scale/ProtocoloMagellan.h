#pragma once
// Scanner-scales on the single-cable RS-232 scale protocol (the "S1x" command set
// of NCR-compatible scanner-scales, offered by the Magellan family).
//
// Host:  "S11" CR                      weight request
// Scale: "S11" ddddd CR                stable weight, metric: thousandths of a kg
//        "S14" s CR                    no weight, s = status:
//            '0' not ready, '1' in motion, '2' over capacity, '3' under zero,
//            '4' zero weight
//        an STX before the answer is tolerated.
//
// From public descriptions of the protocol; the status digits and the metric
// five-digit form were not confirmed against a Magellan manual or device. Pound
// mode (four digits of hundredths of a pound) is not taken: shops here weigh in kg.
#include "platform/scale/ProtocoloBalanca.h"

namespace magellan {
constexpr char STX = 0x02;
constexpr char CR = 0x0D;
constexpr char LF = 0x0A;
constexpr const char* kPedidoPeso = "S11";
constexpr const char* kRespostaPeso = "S11";
constexpr const char* kRespostaStatus = "S14";
constexpr int kDigitosPeso = 5;
constexpr char kNaoPronta = '0';
constexpr char kEmMovimento = '1';
constexpr char kSobrecarga = '2';
constexpr char kAbaixoDeZero = '3';
constexpr char kPesoZero = '4';
constexpr size_t kLinhaMax = 32;
}  // namespace magellan

class TProtocoloMagellan : public IProtocoloBalanca {
  public:
    std::string Nome() const override { return "MAGELLAN"; }
    std::string Pedido() const override;
    std::optional<TLeitura> Analisa(std::string_view recebido) const override;
};
