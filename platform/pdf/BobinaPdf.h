#pragma once
// A receipt on roll paper as a one-page PDF: the page is as wide as the roll and as long as
// the document, so a roll printer's CUPS driver prints it without scaling or page breaks.
//
// Input: the receipt's lines in the tag vocabulary the ESC/POS printer takes (one tag per
// line start, closing tags anywhere): <ce> centred, <n> bold, <c> condensed, <linha> a rule
// across, <qrcode>text</qrcode> a QR code, <code128>text</code128> a CODE 128 bar code.
// Text is UTF-8, set in a monospaced face whose size fills Colunas() characters across.
//
// With the QR code beside the text, the QR code takes the left of the width and the text
// lines that follow it (up to the next <linha>) are wrapped into the column to its right.
#include <string>
#include <vector>

namespace zorbal::pdf {

struct TPaginaBobina {
    double largura = 80;  // all in millimetres
    double topo = 5, fundo = 10, esquerda = 2, direita = 2;
    double espacoFinal = 0;  // blank paper after the document
};

class TBobinaPdf {
  public:
    explicit TBobinaPdf(TPaginaBobina pagina);

    // Characters across the printable width at the nominal size (7.5 pt), at least 20.
    int Colunas() const { return colunas_; }

    // The PDF bytes; throws std::runtime_error naming the step that failed.
    std::string Gera(const std::vector<std::string>& linhas, bool qrCodeLateral) const;

  private:
    TPaginaBobina pagina_;
    int colunas_ = 48;
    double avanco_ = 0.6;  // advance of one character per point of size
    double fonte_ = 8;     // points: the size at which Colunas() characters fill the width
};

}  // namespace zorbal::pdf
