/*
 * Converts between Windows-1252 bytes, Unicode code points and UTF-8. decodifica is the one strict
 * UTF-8 reader behind Utf8Valido, Utf8ParaU32 and Utf8ParaCp1252, and AnexaUtf8 is the one writer.
 * kAltos covers only bytes 0x80..0x9F; every other byte equals its code point, and a zero entry
 * marks an undefined byte. Where decodifica rejects a byte, the lenient conversions take that
 * single byte as Windows-1252 and continue with the next, so mixed text survives.
 */
#include "common/CodePage.h"

namespace CodePage {
namespace {
// 0x80..0x9F of Windows-1252 (0 = undefined); the rest of the page is Latin-1.
constexpr char32_t kAltos[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88..8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98..9F
};

// Length of the UTF-8 sequence at s[i] and its code point; 0 when malformed.
size_t decodifica(std::string_view s, size_t i, char32_t& cp) {
    // The lead byte's high bits choose the sequence length and the smallest code point that length
    // may carry.
    unsigned char c = s[i];
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    size_t n;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else
        return 0;
    // A sequence cut off by the end of the text is malformed.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        unsigned char d = s[i + k];
        // Each continuation byte must be 10xxxxxx and adds six bits: C3 A9 gives 0x03, then
        // (0x03<<6)|0x29 = 0xE9.
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // This rejects overlong forms (C0 80 decodes to 0, below 0x80), values beyond U+10FFFF and
    // UTF-16 surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}
}  // namespace

char32_t Cp1252ParaUnicode(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) {
        char32_t cp = kAltos[b - 0x80];
        // A zero entry maps the byte to the C1 control of the same number, which UnicodeParaCp1252
        // maps back.
        return cp ? cp : char32_t(b);
    }
    return b;
}

int UnicodeParaCp1252(char32_t cp) {
    // Otherwise a linear search over the 32 entries finds the byte for characters placed in
    // 0x80..0x9F.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (int k = 0; k < 32; ++k)
        if (kAltos[k] == cp) return 0x80 + k;
    // The undefined bytes, carried as C1 controls by Indefinidos::Preserva.
    if (cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D) return int(cp);
    return -1;
}

// Writes 1 to 4 bytes according to the code point's size; U+00E9 gives C3 A9.
void AnexaUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool Utf8Valido(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        size_t n = decodifica(s, i, cp);
        if (!n) return false;
        i += n;
    }
    return true;
}

std::string Cp1252ParaUtf8(std::string_view s, Indefinidos modo) {
    std::string out;
    // Only a size hint; a byte may grow to three.
    out.reserve(s.size() + s.size() / 8);
    for (unsigned char b : s) {
        // Only the five undefined bytes are affected. In Interroga mode they become '?', and in
        // Preserva mode they become C1 controls.
        if (b >= 0x80 && b <= 0x9F && kAltos[b - 0x80] == 0 && modo == Indefinidos::Interroga)
            out += '?';
        else
            AnexaUtf8(out, Cp1252ParaUnicode(b));
    }
    return out;
}

std::u32string Utf8ParaU32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        size_t n = decodifica(s, i, cp);
        if (!n) {
            // The offending byte alone is taken as Windows-1252 and decoding resumes after it. A
            // lone E9 followed by ASCII yields U+00E9, then the ASCII.
            out += Cp1252ParaUnicode(static_cast<unsigned char>(s[i]));
            ++i;
        } else {
            out += cp;
            i += n;
        }
    }
    return out;
}

std::string U32ParaUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s) AnexaUtf8(out, cp);
    return out;
}

std::string Utf8ParaCp1252(std::string_view s, char substituto) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        size_t n = decodifica(s, i, cp);
        if (!n) {
            // A malformed byte is copied unchanged, as if it were already Windows-1252.
            out += s[i];
            ++i;
            continue;
        }
        i += n;
        int b = UnicodeParaCp1252(cp);
        out += b < 0 ? substituto : char(b);
    }
    return out;
}

std::string ParaUtf8(std::string_view s) {
    // Valid text is returned as is. Otherwise the whole text is read as Windows-1252, valid
    // multibyte sequences included.
    if (Utf8Valido(s)) return std::string(s);
    return Cp1252ParaUtf8(s);
}

}  // namespace CodePage
