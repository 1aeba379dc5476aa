// Bematech MP-4200 TH / MP-2800 in their own command set (ESC/Bema), from the
// maker's public programmer's manual. Differences from ESC/POS:
//   bold      ESC E (on) / ESC F (off)
//   width     ESC W 1 / ESC W 0        height  ESC d 1 / ESC d 0
//   condensed SI (on) / DC2 (off)
//   cut       ESC w (full) / ESC m (partial)
//   drawer    ESC v n (drawer 1) / ESC 0x80 n (drawer 2), n = pulse in ms
//   code page ESC t n with the maker's numbers (2 = 850, 3 = 437, 4 = 860, 8 = UTF-8)
// The maker's numbers for 852 and 1252 are not in the public manual: those pages
// are not selected (the printer keeps its own). Its native QR command is not
// publicly documented either: QR data is printed as text on this model.
#include <algorithm>

#include "platform/escpos/DialetoEpson.h"
#include "platform/escpos/EscPosCommands.h"

namespace zorbal::escpos {
namespace {
using namespace cmd;
using bytes::Seq;

inline constexpr char kBemaNegritoOff = 'F';
inline constexpr char kBemaLarguraDupla = 'W';
inline constexpr char kBemaAlturaDupla = 'd';
inline constexpr char kBemaCorteTotal = 'w';
inline constexpr char kBemaCorteParcial = 'm';
inline constexpr char kBemaGaveta1 = 'v';
inline constexpr unsigned char kBemaGaveta2 = 0x80;
inline constexpr int kBema850 = 2, kBema437 = 3, kBema860 = 4, kBemaUtf8 = 8;

class TDialetoBematech final : public TDialetoEpson {
  public:
    TDialetoBematech() : TDialetoEpson("BEMATECH") {}
    std::string Negrito(bool l) const override { return Seq({kESC, l ? kNegrito : kBemaNegritoOff}); }
    std::string Condensado(bool l) const override { return std::string(1, l ? kSI : kDC2); }
    std::string Tamanho(bool largura, bool altura) const override {
        return Seq({kESC, kBemaLarguraDupla, largura ? 1 : 0, kESC, kBemaAlturaDupla, altura ? 1 : 0});
    }
    std::string PaginaCodigo(TPaginaCodigo p) const override {
        switch (p) {
            case TPaginaCodigo::Nenhuma:
            case TPaginaCodigo::Cp437:
                return Seq({kESC, kTabelaCaracteres, kBema437});
            case TPaginaCodigo::Cp850:
                return Seq({kESC, kTabelaCaracteres, kBema850});
            case TPaginaCodigo::Cp860:
                return Seq({kESC, kTabelaCaracteres, kBema860});
            case TPaginaCodigo::Utf8:
                return Seq({kESC, kTabelaCaracteres, kBemaUtf8});
            default:
                return {};
        }
    }
    std::string AvancarLinhas(int linhas) const override {
        // ESC d is double height here, so feed with plain line feeds.
        return std::string(static_cast<size_t>(std::max(0, linhas)), kLF);
    }
    std::string Corte(bool parcial) const override {
        return Seq({kESC, parcial ? kBemaCorteParcial : kBemaCorteTotal});
    }
    std::string Gaveta(int gaveta, int ligadoMs, int) const override {
        std::string s = Seq({kESC, gaveta == 2 ? kBemaGaveta2 : kBemaGaveta1});
        bytes::Byte(s, ligadoMs);
        return s;
    }
    std::string QRCode(std::string_view, TQrCorrecao, int) const override { return {}; }
};
}  // namespace

std::unique_ptr<IDialetoPos> CriarDialetoBematech() { return std::make_unique<TDialetoBematech>(); }

}  // namespace zorbal::escpos
