#pragma once
// The DANFE NFC-e printout as lines for the ESC/POS printer (TPosPrinter tags:
// <ce>, <n>, <c>, <linha>, <qrcode>…</qrcode>), read from the stored note: the signed
// <NFe> or, once authorised, the <nfeProc> with its protocol. Nothing is printed that
// the XML does not hold.
//
// Layout: emitter; title; items one per line; totals, payments and change; key lookup
// address and the access key in groups of four; consumer; number, series, date and
// protocol (or the contingency warning); the QR code; the approximate-tax line.
#include <string>
#include <vector>

namespace nfe {

struct TOpcoesDanfe {
    int colunas = 48;
    // In offline contingency two copies are printed: "Via do Consumidor" and
    // "Via do Estabelecimento"; empty prints none (normal emission).
    std::string via;
};

// Raises std::runtime_error when the XML is not an NFC-e.
std::vector<std::string> LinhasDanfe(const std::string& xml, const TOpcoesDanfe& o);

// The key in groups of four ("4117 0310 …").
std::string ChaveEmGrupos(const std::string& chave);

// Whether the note was issued in offline contingency (tpEmis 9).
bool EmContingencia(const std::string& xml);

// <nfeProc versao="4.00"> holding the signed note and the protocol SEFAZ answered: the
// file the law requires to keep and hand over once the note is authorised.
std::string MontaNfeProc(const std::string& nfeAssinada, const std::string& protNFe);

}  // namespace nfe
