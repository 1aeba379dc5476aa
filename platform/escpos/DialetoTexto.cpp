// "TEXTO": a plain text printer (or a file meant to be read). No control byte at
// all: styles, cut, drawer and QR send nothing; lines end with CR LF.
#include <algorithm>

#include "platform/escpos/Dialeto.h"

namespace zorbal::escpos {
namespace {

class TDialetoTexto final : public IDialetoPos {
  public:
    std::string_view Nome() const override { return "TEXTO"; }
    std::string Inicializar() const override { return {}; }
    std::string Negrito(bool) const override { return {}; }
    std::string Sublinhado(bool) const override { return {}; }
    std::string Invertido(bool) const override { return {}; }
    std::string Condensado(bool) const override { return {}; }
    std::string Tamanho(bool, bool) const override { return {}; }
    std::string Alinhamento(TAlinhamento) const override { return {}; }
    std::string PaginaCodigo(TPaginaCodigo) const override { return {}; }
    std::string EspacoEntreLinhas(int) const override { return {}; }
    std::string AvancarLinhas(int linhas) const override {
        std::string s;
        for (int i = 0; i < linhas; ++i) s += "\r\n";
        return s;
    }
    std::string Corte(bool) const override { return {}; }
    std::string Gaveta(int, int, int) const override { return {}; }
    std::string QRCode(std::string_view, TQrCorrecao, int) const override { return {}; }
    std::string FimDeLinha() const override { return "\r\n"; }
};
}  // namespace

std::unique_ptr<IDialetoPos> CriarDialetoTexto() { return std::make_unique<TDialetoTexto>(); }

}  // namespace zorbal::escpos
