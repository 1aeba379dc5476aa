// Daruma DR700/DR800 in the maker's own command set (public command manual):
//   bold      ESC E (on) / ESC F (off)
//   width     ESC W 1 / ESC W 0        height  ESC w 1 / ESC w 0
//   condensed SI (on) / DC2 (off)
//   alignment ESC j n (0 left, 1 centre, 2 right)
//   cut       ESC m (the cutter has one mode)
//   drawer    ESC p (no parameters: the printer times the pulse)
// No code-page selection, reverse printing or native QR command is relied on:
// text goes in the configured page as it stands and QR data is printed as text.
#include <algorithm>

#include "platform/escpos/DialetoEpson.h"
#include "platform/escpos/EscPosCommands.h"

namespace zorbal::escpos {
namespace {
using namespace cmd;
using bytes::Seq;

inline constexpr char kDarumaNegritoOff = 'F';
inline constexpr char kDarumaLarguraDupla = 'W';
inline constexpr char kDarumaAlturaDupla = 'w';
inline constexpr char kDarumaAlinhamento = 'j';
inline constexpr char kDarumaCorte = 'm';
inline constexpr char kDarumaGaveta = 'p';

class TDialetoDaruma final : public TDialetoEpson {
  public:
    TDialetoDaruma() : TDialetoEpson("DARUMA") {}
    std::string Negrito(bool l) const override { return Seq({kESC, l ? kNegrito : kDarumaNegritoOff}); }
    std::string Invertido(bool) const override { return {}; }
    std::string Condensado(bool l) const override { return std::string(1, l ? kSI : kDC2); }
    std::string Tamanho(bool largura, bool altura) const override {
        return Seq({kESC, kDarumaLarguraDupla, largura ? 1 : 0, kESC, kDarumaAlturaDupla, altura ? 1 : 0});
    }
    std::string Alinhamento(TAlinhamento a) const override {
        return Seq({kESC, kDarumaAlinhamento,
                    a == TAlinhamento::Centro    ? 1
                    : a == TAlinhamento::Direita ? 2
                                                 : 0});
    }
    std::string PaginaCodigo(TPaginaCodigo) const override { return {}; }
    std::string EspacoEntreLinhas(int) const override { return {}; }
    std::string AvancarLinhas(int linhas) const override {
        return std::string(static_cast<size_t>(std::max(0, linhas)), kLF);
    }
    std::string Corte(bool) const override { return Seq({kESC, kDarumaCorte}); }
    std::string Gaveta(int, int, int) const override { return Seq({kESC, kDarumaGaveta}); }
    std::string QRCode(std::string_view, TQrCorrecao, int) const override { return {}; }
};
}  // namespace

std::unique_ptr<IDialetoPos> CriarDialetoDaruma() { return std::make_unique<TDialetoDaruma>(); }

}  // namespace zorbal::escpos
