#pragma once
// Reads ESC/POS bytes (the Epson dialect our TPosPrinter writes) back into what a
// person would see on paper: text in UTF-8 with its style, and the commands that
// print no text (cut, drawer pulse, QR code, feeds, code-page changes). Used by
// the tests, by the escpos-view tool and to show a receipt on screen.
//
// The text form marks style changes with the printer's own tags (<n> </n>, <e>
// </e>, <a> </a>, <s> </s>, <i> </i>, <c> </c>, <ce> <ad> <ae>) and commands in
// brackets:
//   [INICIALIZAR]  [PAGINA 850]  [ESPACO 30] [ESPACO PADRAO]  [AVANCO 3]
//   [CORTE TOTAL] [CORTE PARCIAL]  [GAVETA 1 50ms/500ms]
//   [QRCODE M 4: <data>]  [STATUS ...]  [?? 1B 78] (bytes not understood)
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/escpos/CodePage.h"
#include "platform/escpos/Dialeto.h"

namespace zorbal::escpos {

struct TEstiloTexto {
    bool negrito = false, sublinhado = false, invertido = false, condensado = false;
    bool larguraDupla = false, alturaDupla = false;
    TAlinhamento alinhamento = TAlinhamento::Esquerda;
    bool operator==(const TEstiloTexto&) const = default;
};

enum class TTipoEvento {
    Texto,         // texto: UTF-8, estilo: the style it prints in
    FimDeLinha,    // LF
    Inicializar,   // ESC @
    Estilo,        // estilo: the style from here on
    PaginaCodigo,  // pagina
    EspacoLinhas,  // valor: dots, 0 = default
    Avanco,        // valor: lines
    Corte,         // parcial
    Gaveta,        // gaveta 1/2, ligadoMs, desligadoMs
    QRCode,        // texto: the data; valor: module size; correcao
    CodBarras,     // texto: the data of a CODE128 bar code (digits of set C as digits); valor: module width
    Status,        // texto: which request
    Desconhecido   // texto: the bytes in hex
};

struct TEventoEscPos {
    TTipoEvento tipo = TTipoEvento::Texto;
    std::string texto;
    TEstiloTexto estilo;
    TPaginaCodigo pagina = TPaginaCodigo::Cp437;
    TQrCorrecao correcao = TQrCorrecao::L;
    bool parcial = false;
    int gaveta = 0, ligadoMs = 0, desligadoMs = 0;
    int valor = 0;
};

struct TDecodificacao {
    std::vector<TEventoEscPos> eventos;
    // The text form described above.
    std::string Texto() const;
    // Only what prints as characters, lines joined by '\n' (no tags, no brackets).
    std::string TextoPlano() const;
    int Contar(TTipoEvento t) const;
};

// paginaInicial: the page a printer starts in before any ESC t (PC437 for Epson).
TDecodificacao DecodificarEscPos(std::string_view bytes, TPaginaCodigo paginaInicial = TPaginaCodigo::Cp437);

}  // namespace zorbal::escpos
