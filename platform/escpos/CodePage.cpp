/*
 * Converts text between UTF-8 and the single-byte code pages an ESC/POS printer uses, and maps
 * code page names from configuration. Codificar decodes UTF-8 one character at a time with LerUtf8
 * and keeps ASCII as is. It looks up other characters in the page's 128-entry table for the bytes
 * 0x80..0xFF. When that lookup fails, it folds them to an ASCII look-alike or '?'. Decodificar
 * maps high bytes back through the same table and encodes them with AnexarUtf8. The UTF8 page only
 * re-encodes, which turns malformed sequences into U+FFFD.
 */
#include "platform/escpos/CodePage.h"

#include <array>

#include "platform/escpos/CodePageTables.h"

namespace zorbal::escpos {
namespace {

constexpr char32_t kSubstituto = 0xFFFD;

// Each table holds the characters for bytes 0x80..0xFF in order. Nenhuma and Utf8 get null, so
// encoding folds every non-ASCII character and decoding yields U+FFFD for every high byte.
const std::array<char16_t, 128>* Tabela(TPaginaCodigo p) {
    switch (p) {
        case TPaginaCodigo::Cp437:
            return &tabelas::kCp437;
        case TPaginaCodigo::Cp850:
            return &tabelas::kCp850;
        case TPaginaCodigo::Cp852:
            return &tabelas::kCp852;
        case TPaginaCodigo::Cp860:
            return &tabelas::kCp860;
        case TPaginaCodigo::Cp1252:
            return &tabelas::kCp1252;
        default:
            return nullptr;
    }
}

// Latin-1 letters U+00C0..U+00FF without their marks, for pages that lack them.
constexpr std::string_view kSemAcento =
    "AAAAAAACEEEEIIII"   // C0..CF (Æ -> A)
    "DNOOOOO*OUUUUYTs"   // D0..DF
    "aaaaaaaceeeeiiii"   // E0..EF
    "dnooooo/ouuuuyty";  // F0..FF

// One ASCII stand-in for a character the page lacks; 0 when there is none.
char Dobrar(char32_t c) {
    // The string is indexed from U+00C0. For example, ç is U+00E7, which gives index 0x27 = 39,
    // the eighth character of the third row, 'c'.
    if (c >= 0xC0 && c <= 0xFF) return kSemAcento[c - 0xC0];
    switch (c) {
        case 0xAA:
            return 'a';  // ª
        case 0xBA:
            return 'o';  // º
        case 0xB0:
            return 'o';  // °
        case 0xA0:
            return ' ';  // no-break space
        case 0x2010:
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014:
            return '-';
        case 0x2018:
        case 0x2019:
        case 0x201A:
            return '\'';
        case 0x201C:
        case 0x201D:
        case 0x201E:
            return '"';
        case 0x2022:
            return '*';
        default:
            // 0 tells Codificar to print '?'.
            return 0;
    }
}

}  // namespace

std::optional<TPaginaCodigo> PaginaPorNome(std::string_view nome) {
    // Names must match exactly: only the four UTF-8 spellings vary in case, so "cp850" gives
    // nullopt and the caller can reject it.
    if (nome.empty() || nome == "0") return TPaginaCodigo::Nenhuma;
    if (nome == "437") return TPaginaCodigo::Cp437;
    if (nome == "850") return TPaginaCodigo::Cp850;
    if (nome == "852") return TPaginaCodigo::Cp852;
    if (nome == "860") return TPaginaCodigo::Cp860;
    if (nome == "1252") return TPaginaCodigo::Cp1252;
    if (nome == "UTF8" || nome == "UTF-8" || nome == "utf8" || nome == "utf-8") return TPaginaCodigo::Utf8;
    return std::nullopt;
}

// Every listed page maps back through PaginaPorNome to itself; "?" is reached only by a value
// outside the enumeration.
std::string_view NomeDaPagina(TPaginaCodigo p) {
    switch (p) {
        case TPaginaCodigo::Nenhuma:
            return "0";
        case TPaginaCodigo::Cp437:
            return "437";
        case TPaginaCodigo::Cp850:
            return "850";
        case TPaginaCodigo::Cp852:
            return "852";
        case TPaginaCodigo::Cp860:
            return "860";
        case TPaginaCodigo::Cp1252:
            return "1252";
        case TPaginaCodigo::Utf8:
            return "UTF8";
    }
    return "?";
}

void AnexarUtf8(std::string& out, char32_t c) {
    // Values above U+10FFFF and surrogates become U+FFFD. For example, U+00E7 is below 0x800 and
    // gives 0xC3 0xA7.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kSubstituto;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Requires i < s.size() and advances i past the bytes consumed. A bad continuation byte is not
// consumed, so the next call rereads it as a fresh start. A stray continuation byte or a byte of
// 0xF8 and above consumes one byte and yields U+FFFD.
char32_t LerUtf8(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra;
    char32_t c;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        c = b0 & 0x07;
    } else
        return kSubstituto;
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return kSubstituto;
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    static constexpr char32_t kMinimo[] = {0, 0x80, 0x800, 0x10000};
    // kMinimo is indexed by the count of extra bytes. For example, C0 AF decodes to 0x2F, below
    // 0x80, so it is rejected.
    if (c < kMinimo[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kSubstituto;
    return c;
}

std::string Codificar(std::string_view utf8, TPaginaCodigo p) {
    std::string out;
    out.reserve(utf8.size());
    if (p == TPaginaCodigo::Utf8) {
        for (size_t i = 0; i < utf8.size();) AnexarUtf8(out, LerUtf8(utf8, i));
        return out;
    }
    const auto* tab = Tabela(p);
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = LerUtf8(utf8, i);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        bool achou = false;
        if (tab) {
            // A linear search of 128 entries per non-ASCII character; the first matching position
            // wins.
            for (size_t k = 0; k < tab->size(); ++k) {
                if ((*tab)[k] == c) {
                    out += static_cast<char>(0x80 + k);
                    achou = true;
                    break;
                }
            }
        }
        if (achou) continue;
        const char d = Dobrar(c);
        // Anything neither in the table nor foldable, U+FFFD from bad input included unless the
        // table holds it, prints as '?'.
        out += d ? d : '?';
    }
    return out;
}

std::string Decodificar(std::string_view bytes, TPaginaCodigo p) {
    std::string out;
    out.reserve(bytes.size() * 2);
    if (p == TPaginaCodigo::Utf8) {
        for (size_t i = 0; i < bytes.size();) AnexarUtf8(out, LerUtf8(bytes, i));
        return out;
    }
    const auto* tab = Tabela(p);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
            continue;
        }
        // A zero table entry marks an unmapped byte and, like a null table, yields U+FFFD. ASCII
        // bytes, control bytes included, are copied unchanged.
        const char32_t c = tab ? (*tab)[b - 0x80] : 0;
        AnexarUtf8(out, c ? c : kSubstituto);
    }
    return out;
}

}  // namespace zorbal::escpos
