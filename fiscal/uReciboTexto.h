#pragma once
// The text of the non-fiscal receipt before it reaches a printer: the shop's header read
// from cabec.dat and one receipt line fitted to the paper. Pure functions of their input,
// so the receipt's text rules are tested (and fuzzed) without a printer.
//
// Widths count characters, not bytes: text stays UTF-8 until it leaves for the printer.
#include <array>
#include <string>
#include <string_view>

namespace recibo {

// Characters of a UTF-8 text.
int Largura(std::string_view s);
// The first n characters (n < 0 counts as 0), as UTF-8: bytes that are not UTF-8 are
// taken as Windows-1252 characters.
std::string Corta(std::string_view s, int n);
// n blanks (none when n <= 0).
std::string Espacos(int n);

// The header lines of cabec.dat (Windows-1252 or UTF-8, any line ending): the file's lines
// but the last (the signature line), the first five of them each centred on `largura`
// characters and padded to it; a longer line is kept whole. Missing lines are empty.
std::array<std::string, 5> LinhasCabecalho(std::string_view bytes, int largura);

// One line as it is printed: cut to `largura` characters and padded with blanks to it.
std::string LinhaCheiaTexto(std::string_view linha, int largura);

}  // namespace recibo
