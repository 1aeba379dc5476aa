// Epson ESC/POS (TM-T20/TM-T88 series): ESC/POS Application Programming Guide.
#include "platform/escpos/DialetoEpson.h"

#include <algorithm>

#include "platform/escpos/EscPosCommands.h"

namespace zorbal::escpos {
using namespace cmd;

namespace bytes {
// The unsigned char cast keeps only the low byte, with no clamping: 256 becomes 0x00 and -1
// becomes 0xFF. Callers keep their values in 0..255.
std::string Seq(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(static_cast<unsigned char>(v));
    return s;
}
// Unlike Seq, this clamps before the cast: 300 gives 0xFF and -5 gives 0x00.
void Byte(std::string& s, int v) {
    s += static_cast<char>(static_cast<unsigned char>(std::clamp(v, 0, 255)));
}
}  // namespace bytes
using bytes::Seq;

std::string TDialetoEpson::Inicializar() const { return Seq({kESC, kInicializar}); }
std::string TDialetoEpson::Negrito(bool l) const { return Seq({kESC, kNegrito, l ? 1 : 0}); }
std::string TDialetoEpson::Sublinhado(bool l) const { return Seq({kESC, kSublinhado, l ? 1 : 0}); }
std::string TDialetoEpson::Invertido(bool l) const { return Seq({kGS, kInvertido, l ? 1 : 0}); }
std::string TDialetoEpson::Condensado(bool l) const { return Seq({kESC, kFonte, l ? 1 : 0}); }

// Example: Tamanho(true, false) gives GS ! 0x10, which is double width at normal height.
std::string TDialetoEpson::Tamanho(bool largura, bool altura) const {
    // GS ! n: high nibble = width multiplier - 1, low nibble = height multiplier - 1.
    return Seq({kGS, kTamanho, (largura ? 0x10 : 0) | (altura ? 0x01 : 0)});
}

std::string TDialetoEpson::Alinhamento(TAlinhamento a) const {
    return Seq({kESC, kAlinhamento, a == TAlinhamento::Centro ? 1 : a == TAlinhamento::Direita ? 2 : 0});
}

std::string TDialetoEpson::PaginaCodigo(TPaginaCodigo p) const {
    // Nenhuma shares PC437 with Cp437 because Codificar gives only ASCII bytes for it.
    auto tabela = [](std::uint8_t n) { return Seq({kESC, kTabelaCaracteres, n}); };
    switch (p) {
        case TPaginaCodigo::Nenhuma:
        case TPaginaCodigo::Cp437:
            return tabela(kEpsonPC437);
        case TPaginaCodigo::Cp850:
            return tabela(kEpsonPC850);
        case TPaginaCodigo::Cp852:
            return tabela(kEpsonPC852);
        case TPaginaCodigo::Cp860:
            return tabela(kEpsonPC860);
        case TPaginaCodigo::Cp1252:
            return tabela(kEpsonWPC1252);
        case TPaginaCodigo::Utf8:
            // FS ( C pL=2 pH=0 fn=48 m=2 (TM-T88VI and later; older models ignore it).
            return Seq({kFS, kCodificacao, kCodificacao_C, 2, 0, kCodFnSelecionar, kCodUtf8});
    }
    // Reached only by an out-of-range enum value; the empty answer leaves the printer's table
    // unchanged.
    return {};
}

std::string TDialetoEpson::EspacoEntreLinhas(int dots) const {
    // Zero or negative restores the default spacing with ESC 2. A value over 255 is clamped to 255
    // dots by Byte.
    if (dots <= 0) return Seq({kESC, kEspacoPadrao});
    std::string s = Seq({kESC, kEspacoLinhas});
    bytes::Byte(s, dots);
    return s;
}

std::string TDialetoEpson::AvancarLinhas(int linhas) const {
    std::string s;
    // ESC d takes a one-byte count, so large feeds are split: 600 gives ESC d 255, ESC d 255, ESC
    // d 90. Zero or negative gives an empty string.
    while (linhas > 0) {
        const int n = std::min(linhas, 255);
        s += Seq({kESC, kAvancarLinhas, n});
        linhas -= n;
    }
    return s;
}

std::string TDialetoEpson::Corte(bool parcial) const {
    return Seq({kGS, kCorte, parcial ? kCorteParcial : kCorteTotal});
}

std::string TDialetoEpson::Gaveta(int gaveta, int ligadoMs, int desligadoMs) const {
    // Any gaveta other than 2 uses pin 2.
    std::string s = Seq({kESC, kPulsoGaveta, gaveta == 2 ? kGavetaPino5 : kGavetaPino2});
    // Milliseconds become 2 ms units by integer division, with a floor of 1 and a cap of 255 from
    // Byte. So 100 ms gives 50, 1 ms gives 1, and 1000 ms is capped at 255 (510 ms).
    bytes::Byte(s, std::max(1, ligadoMs / kGavetaUnidadeMs));
    bytes::Byte(s, std::max(1, desligadoMs / kGavetaUnidadeMs));
    return s;
}

std::string TDialetoEpson::QRCode(std::string_view dados, TQrCorrecao correcao, int modulo) const {
    // GS ( k, cn 49: model 2, module size, error correction, store, print.
    const int nivel = kQrCorrecaoL + static_cast<int>(correcao);
    std::string s;
    s += Seq({kGS, kSimbolo2D, kSimbolo2D_k, 4, 0, kQrCn, kQrFnModelo, kQrModelo2, 0});
    s += Seq({kGS, kSimbolo2D, kSimbolo2D_k, 3, 0, kQrCn, kQrFnTamanhoModulo, std::clamp(modulo, 1, 16)});
    s += Seq({kGS, kSimbolo2D, kSimbolo2D_k, 3, 0, kQrCn, kQrFnCorrecao, nivel});
    // pL/pH count cn, fn and m as well as the data, hence the +3. For 100 data bytes the length is
    // 103, so pL is 103 and pH is 0.
    const size_t len = dados.size() + 3;
    s += Seq({kGS, kSimbolo2D, kSimbolo2D_k, static_cast<int>(len & 0xFF), static_cast<int>(len >> 8), kQrCn,
              kQrFnArmazenar, kQrM});
    s.append(dados);
    // Prints the symbol just stored, using the model, module size and correction level set by the
    // earlier commands.
    s += Seq({kGS, kSimbolo2D, kSimbolo2D_k, 3, 0, kQrCn, kQrFnImprimir, kQrM});
    return s;
}

std::string TDialetoEpson::FimDeLinha() const { return std::string(1, kLF); }

}  // namespace zorbal::escpos
