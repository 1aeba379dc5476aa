#pragma once
// One command dialect of a receipt printer family. TPosPrinter keeps the state
// (styles, alignment, code page) and asks its dialect for the bytes of each change;
// every maker's variant lives in its own file (Dialeto<Marca>.cpp).
//
// Models, by the configuration names of "MARCA" ("IMPSAT", "IMPNFC", "POSPRINTER"):
//   "TEXTO"                        -> Texto (plain text, no control bytes at all)
//   "EPSON", "ELGIN"               -> EscPosEpson
//   "BEMATECH"                     -> EscBematech
//   "DARUMA"                       -> EscDaruma
//   "VOX"                          -> EscVox
//   "DIEBOLD"                      -> EscDiebold
//   "EPSONP2"                      -> EscEpsonP2
//   "CUSTOM"                       -> CustomPos
//   "STAR"                         -> EscPosStar
//   "ZJIANG"                       -> EscZJiang
//   "GPRINTER"                     -> EscGPrinter
//   anything else                  -> EscPosEpson
#include <memory>
#include <string>
#include <string_view>

#include "platform/escpos/CodePage.h"

namespace zorbal::escpos {

enum class TModeloPos {
    Texto,
    EscPosEpson,
    EscBematech,
    EscDaruma,
    EscVox,
    EscDiebold,
    EscEpsonP2,
    CustomPos,
    EscPosStar,
    EscZJiang,
    EscGPrinter
};

enum class TAlinhamento { Esquerda, Centro, Direita };

// QR error correction levels (ISO/IEC 18004).
enum class TQrCorrecao { L, M, Q, H };

TModeloPos ModeloPorNome(std::string_view nome);
std::string_view NomeDoModelo(TModeloPos m);

class IDialetoPos {
  public:
    virtual ~IDialetoPos() = default;
    virtual std::string_view Nome() const = 0;

    virtual std::string Inicializar() const = 0;
    virtual std::string Negrito(bool ligado) const = 0;
    virtual std::string Sublinhado(bool ligado) const = 0;
    virtual std::string Invertido(bool ligado) const = 0;
    virtual std::string Condensado(bool ligado) const = 0;
    // Character size; both flags at once because several makers set them together.
    virtual std::string Tamanho(bool larguraDupla, bool alturaDupla) const = 0;
    virtual std::string Alinhamento(TAlinhamento a) const = 0;
    // Empty when the model has no table for the page (its bytes then go unselected).
    virtual std::string PaginaCodigo(TPaginaCodigo p) const = 0;
    // dots = 0 returns to the default spacing.
    virtual std::string EspacoEntreLinhas(int dots) const = 0;
    virtual std::string AvancarLinhas(int linhas) const = 0;
    virtual std::string Corte(bool parcial) const = 0;
    // gaveta 1 = pin 2, gaveta 2 = pin 5; times in milliseconds.
    virtual std::string Gaveta(int gaveta, int ligadoMs, int desligadoMs) const = 0;
    // Empty when the model prints no native QR (the caller prints the data as text).
    virtual std::string QRCode(std::string_view dados, TQrCorrecao correcao, int modulo) const = 0;
    // The byte ending a printed line.
    virtual std::string FimDeLinha() const = 0;
};

std::unique_ptr<IDialetoPos> CriarDialeto(TModeloPos modelo);

}  // namespace zorbal::escpos
