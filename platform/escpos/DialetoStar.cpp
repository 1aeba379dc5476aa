// Star line mode (TSP100/TSP650/SM series; Star "Line Mode Command Specifications"):
//   bold      ESC E / ESC F            reverse  ESC 4 / ESC 5
//   size      ESC i n1 n2 (n1 height - 1, n2 width - 1)
//   condensed ESC P (15-dot pitch) / ESC M (12-dot pitch, the default)
//   alignment ESC GS a n
//   code page ESC GS t n (1 = 437, 4 = 858, 5 = 852, 6 = 860, 32 = 1252); 858 is
//             850 with the euro sign at 0xD5, close enough for Portuguese text
//   cut       ESC d 0 (full) / ESC d 1 (partial)
//   drawer    BEL (drawer 1) / SUB (drawer 2); the pulse width is the printer's
//   QR        ESC GS y S 0 n (model), S 1 n (correction), S 2 n (cell), D 1 0 nL nH
//             data (store), P (print)
#include <algorithm>

#include "platform/escpos/DialetoEpson.h"
#include "platform/escpos/EscPosCommands.h"

namespace zorbal::escpos {
namespace {
using namespace cmd;
using bytes::Seq;

inline constexpr char kStarNegritoOff = 'F';
inline constexpr char kStarInvertidoOn = '4';
inline constexpr char kStarInvertidoOff = '5';
inline constexpr char kStarExpansao = 'i';
inline constexpr char kStarPitch15 = 'P';
inline constexpr char kStarPitch12 = 'M';
inline constexpr char kStarCorte = 'd';
inline constexpr char kStarBEL = 0x07;
inline constexpr char kStarSUB = 0x1A;
inline constexpr char kStarEspaco = 'z';
inline constexpr int kStar437 = 1, kStar858 = 4, kStar852 = 5, kStar860 = 6, kStar1252 = 32;

class TDialetoStar final : public TDialetoEpson {
  public:
    TDialetoStar() : TDialetoEpson("STAR") {}
    std::string Negrito(bool l) const override { return Seq({kESC, l ? kNegrito : kStarNegritoOff}); }
    std::string Invertido(bool l) const override {
        return Seq({kESC, l ? kStarInvertidoOn : kStarInvertidoOff});
    }
    std::string Condensado(bool l) const override { return Seq({kESC, l ? kStarPitch15 : kStarPitch12}); }
    std::string Tamanho(bool largura, bool altura) const override {
        return Seq({kESC, kStarExpansao, altura ? 1 : 0, largura ? 1 : 0});
    }
    std::string Alinhamento(TAlinhamento a) const override {
        return Seq({kESC, kGS, 'a', a == TAlinhamento::Centro ? 1 : a == TAlinhamento::Direita ? 2 : 0});
    }
    std::string PaginaCodigo(TPaginaCodigo p) const override {
        auto t = [](int n) { return Seq({kESC, kGS, 't', n}); };
        switch (p) {
            case TPaginaCodigo::Nenhuma:
            case TPaginaCodigo::Cp437:
                return t(kStar437);
            case TPaginaCodigo::Cp850:
                return t(kStar858);
            case TPaginaCodigo::Cp852:
                return t(kStar852);
            case TPaginaCodigo::Cp860:
                return t(kStar860);
            case TPaginaCodigo::Cp1252:
                return t(kStar1252);
            case TPaginaCodigo::Utf8:
                return {};
        }
        return {};
    }
    std::string EspacoEntreLinhas(int dots) const override {
        // ESC z 1 = 1/6 inch, the default pitch; other spacings are not used here.
        return dots <= 0 ? Seq({kESC, kStarEspaco, 1}) : std::string{};
    }
    std::string AvancarLinhas(int linhas) const override {
        return std::string(static_cast<size_t>(std::max(0, linhas)), kLF);
    }
    std::string Corte(bool parcial) const override { return Seq({kESC, kStarCorte, parcial ? 1 : 0}); }
    std::string Gaveta(int gaveta, int, int) const override {
        return std::string(1, gaveta == 2 ? kStarSUB : kStarBEL);
    }
    std::string QRCode(std::string_view dados, TQrCorrecao correcao, int modulo) const override {
        std::string s;
        s += Seq({kESC, kGS, 'y', 'S', '0', 2});                           // model 2
        s += Seq({kESC, kGS, 'y', 'S', '1', static_cast<int>(correcao)});  // L/M/Q/H = 0..3
        s += Seq({kESC, kGS, 'y', 'S', '2', std::clamp(modulo, 1, 8)});    // cell size
        s += Seq({kESC, kGS, 'y', 'D', '1', 0, static_cast<int>(dados.size() & 0xFF),
                  static_cast<int>(dados.size() >> 8)});
        s.append(dados);
        s += Seq({kESC, kGS, 'y', 'P'});
        return s;
    }
};
}  // namespace

std::unique_ptr<IDialetoPos> CriarDialetoStar() { return std::make_unique<TDialetoStar>(); }

}  // namespace zorbal::escpos
