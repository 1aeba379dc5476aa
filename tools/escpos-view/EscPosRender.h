#pragma once
// Draws decoded ESC/POS (see platform/escpos/EscPosDecoder.h) as the paper would
// look: a monospaced receipt on an 80 mm roll, bold/double width/double height/
// inverted/underlined/condensed text, QR codes drawn from their data with
// libqrencode, and the commands that print nothing (cut, drawer) as marks.
#include <QImage>

#include "platform/escpos/EscPosDecoder.h"

namespace zorbal::escpos {

struct TOpcoesRender {
    int colunas = 48;      // characters per line in the normal font
    int pixelsFonte = 20;  // font size; the cell is about 0.6 of it wide
};

QImage RenderizarRecibo(const TDecodificacao& d, const TOpcoesRender& o = {});

}  // namespace zorbal::escpos
