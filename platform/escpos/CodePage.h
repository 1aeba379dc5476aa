#pragma once
// Code pages of the receipt printers and the conversion from the program's UTF-8
// text. Written here, on purpose, with no dependency on common/: the printer layer
// must give the same bytes whatever the rest of the program does with text.
//
// Configuration names ("PAGINA DE CODIGO"): "0" (none: plain ASCII), "437", "850",
// "852", "860", "1252", "UTF8".
#include <optional>
#include <string>
#include <string_view>

namespace zorbal::escpos {

enum class TPaginaCodigo { Nenhuma, Cp437, Cp850, Cp852, Cp860, Cp1252, Utf8 };

// "850" -> Cp850 ... ; "UTF8" and "UTF-8" -> Utf8; "0" and "" -> Nenhuma.
// Any other name answers nullopt (the caller decides; TPosPrinter keeps 850).
std::optional<TPaginaCodigo> PaginaPorNome(std::string_view nome);
std::string_view NomeDaPagina(TPaginaCodigo p);

// Turns UTF-8 text into the bytes of the page. A character the page lacks is
// printed without its accent ("Ã" -> "A" on PC437), and anything else as '?'.
// Invalid UTF-8 sequences become '?'. Nenhuma keeps only ASCII (accents folded).
std::string Codificar(std::string_view utf8, TPaginaCodigo p);

// The reverse, for the decoder and the tests: page bytes to UTF-8. Undefined bytes
// become U+FFFD. For Utf8 the bytes are checked and returned as they are (invalid
// sequences become U+FFFD).
std::string Decodificar(std::string_view bytes, TPaginaCodigo p);

// Appends the UTF-8 form of a code point.
void AnexarUtf8(std::string& out, char32_t c);
// Reads one code point at i (advancing i); answers U+FFFD for a bad sequence.
char32_t LerUtf8(std::string_view s, size_t& i);

}  // namespace zorbal::escpos
