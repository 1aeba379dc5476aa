#pragma once
// Windows-1252 <-> UTF-8.
//
// The terminal keeps every text as UTF-8 in memory. Files written on the
// Windows workstations (config.ini, receipt headers) and the bytes most
// receipt printers expect are Windows-1252, so the conversion sits at those
// edges only.
#include <string>
#include <string_view>

namespace CodePage {

// How the five byte values that Windows-1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) are treated.
enum class Indefinidos {
    Preserva,  // mapped to the C1 control with the same number, so the round trip is exact
    Interroga  // become "?", as the 8-bit conversion of the workstation does
};

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool Utf8Valido(std::string_view s);

// Windows-1252 bytes to UTF-8.
std::string Cp1252ParaUtf8(std::string_view s, Indefinidos modo = Indefinidos::Preserva);

// UTF-8 to Windows-1252 bytes. A character the code page cannot represent
// becomes `substituto` ('?'); malformed UTF-8 bytes are taken as Windows-1252
// already (a file mixing both is common after hand edits).
std::string Utf8ParaCp1252(std::string_view s, char substituto = '?');

// UTF-8 when the bytes are valid UTF-8, else read as Windows-1252.
std::string ParaUtf8(std::string_view s);

// Unicode code point of one Windows-1252 byte (undefined bytes map to themselves).
char32_t Cp1252ParaUnicode(unsigned char b);
// Windows-1252 byte of a code point, or -1 when it has none.
int UnicodeParaCp1252(char32_t cp);

// Decodes UTF-8 into code points; malformed bytes are read as Windows-1252.
std::u32string Utf8ParaU32(std::string_view s);
std::string U32ParaUtf8(std::u32string_view s);
void AnexaUtf8(std::string& out, char32_t cp);

}  // namespace CodePage
