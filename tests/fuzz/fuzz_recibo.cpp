// Any bytes as the shop's cabec.dat and as the text of a receipt line (a description or a
// customer name from the back office, a reason typed by the cashier): the header and the
// line must come out as valid UTF-8 of exactly the paper's width (a longer header line is
// kept whole), and their Windows-1252 bytes for the raw printer one byte per character.
// The first byte gives the paper width; the input splits at its first NUL into the header
// file and the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/CodePage.h"
#include "fiscal/uReciboTexto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    if (n == 0) return 0;
    const int largura = dados[0] % 81;
    const std::string_view resto(reinterpret_cast<const char*>(dados + 1), n - 1);
    const size_t nul = resto.find('\0');
    const std::string_view cabec = resto.substr(0, nul);
    const std::string_view linha = nul == std::string_view::npos ? resto : resto.substr(nul + 1);

    for (const std::string& l : recibo::LinhasCabecalho(cabec, largura)) {
        if (!CodePage::Utf8Valido(l)) std::abort();
        if (!l.empty() && recibo::Largura(l) < largura) std::abort();
    }

    const std::string l = recibo::LinhaCheiaTexto(linha, largura);
    if (!CodePage::Utf8Valido(l) || recibo::Largura(l) != largura) std::abort();
    if (CodePage::Utf8ParaCp1252(l).size() != size_t(largura)) std::abort();
    if (recibo::Largura(recibo::Corta(linha, largura)) > largura) std::abort();
    // Nothing but the line's own characters and the blanks after them.
    if (linha.find('\0') == std::string_view::npos && l.find('\0') != std::string::npos) std::abort();
    return 0;
}
