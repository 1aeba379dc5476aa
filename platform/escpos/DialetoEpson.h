#pragma once
// Epson ESC/POS, the reference dialect. The other makers' dialects derive from it
// and override only what their printers do differently.
#include "platform/escpos/Dialeto.h"

namespace zorbal::escpos {

class TDialetoEpson : public IDialetoPos {
  public:
    explicit TDialetoEpson(std::string_view nome = "EPSON") : nome_(nome) {}
    std::string_view Nome() const override { return nome_; }

    std::string Inicializar() const override;
    std::string Negrito(bool ligado) const override;
    std::string Sublinhado(bool ligado) const override;
    std::string Invertido(bool ligado) const override;
    std::string Condensado(bool ligado) const override;
    std::string Tamanho(bool larguraDupla, bool alturaDupla) const override;
    std::string Alinhamento(TAlinhamento a) const override;
    std::string PaginaCodigo(TPaginaCodigo p) const override;
    std::string EspacoEntreLinhas(int dots) const override;
    std::string AvancarLinhas(int linhas) const override;
    std::string Corte(bool parcial) const override;
    std::string Gaveta(int gaveta, int ligadoMs, int desligadoMs) const override;
    std::string QRCode(std::string_view dados, TQrCorrecao correcao, int modulo) const override;
    std::string FimDeLinha() const override;

  private:
    std::string_view nome_;
};

// Building blocks shared by the dialect files.
namespace bytes {
std::string Seq(std::initializer_list<int> b);
// Clamps to 0..255 and appends as one byte.
void Byte(std::string& s, int v);
}  // namespace bytes

}  // namespace zorbal::escpos
