/*
 * Helpers used across the terminal: number texts between the displayed form, SQL and money;
 * truncation; accent folding for search, both in C++ and as an SQLite expression; CPF and CNPJ
 * check digits; the XOR password routine with its key; MD5; and host facts such as idle time,
 * clock, IPv4 address and version. The functions keep no mutable state of their own. Storing a
 * password runs SenhaCifrada, then Funcoes::crypt, then ChaveSenha, which opens a TIniFile on each
 * call. SemAcento and SqlSemAcento both walk kAcentos, so one table keeps the in-memory folding
 * and the SQL folding alike.
 */
#include "common/Funcoes.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "common/CodePage.h"
#include "common/FormatFloat.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "common/ports/ISistema.h"

#ifndef ZORBAL_VERSAO
// With an empty version, VersaoEXE returns "".
#define ZORBAL_VERSAO ""
#endif

std::string QuotedStr(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '\'';
    for (char c : s) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

std::string ToAnsi(std::string_view s) {
    // Starting from "0" keeps the result a numeric literal when the text begins with the comma:
    // ",5" becomes "0.5".
    std::string out = "0";
    for (char c : s) {
        if (c == '.') continue;
        out += c == ',' ? '.' : c;
    }
    return out;
}

std::string ToAnsiReverse(std::string_view s) {
    std::string out = "0";
    for (char c : s) {
        if (c == '-') continue;
        out += c == '.' ? ',' : c;
    }
    return out;
}

std::string Val2Ansi(Currency v) {
    // The mask has no comma, so there is no grouping: the text before the comma is the signed
    // whole part and the last two characters are the cents. For example, -7.5 gives "-7,50", which
    // becomes "-7" + "." + "50".
    std::string s = FormatFloat("#########0.00", v);
    size_t p = s.find(',');
    return s.substr(0, p) + "." + s.substr(s.size() - 2);
}

Currency Ansi2Currency(std::string_view s) {
    size_t ponto = s.find('.');
    int casas = 0;
    // casas counts the characters after the first point. A trailing point leaves it at 0, so "12."
    // reads as 12.
    if (ponto != std::string_view::npos && ponto + 1 < s.size()) casas = int(s.size() - ponto - 1);
    std::string semPontos;
    for (char c : s)
        if (c != '.') semPontos += c;
    // Only an optional sign and decimal digits make a number here.
    std::string_view t = semPontos;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    bool neg = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        neg = t.front() == '-';
        t.remove_prefix(1);
    }
    // At most thirty digits keep n below 10^30, well inside __int128, so the digit loop cannot
    // overflow.
    if (t.empty() || t.size() > 30) return Currency();
    __int128 n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return Currency();
        n = n * 10 + (c - '0');
    }
    // n / 10^casas in ten-thousandths, rounded half away from zero.
    __int128 raw;
    // Trace for "12.3": n=123 and casas=1, so raw=123000 ten-thousandths. Trace for "12.345678":
    // casas=6 and d=100, giving raw=123456 with remainder 78; since 156>=100, raw becomes 123457,
    // which is 12.3457.
    if (casas <= 4) {
        raw = n;
        for (int k = casas; k < 4; ++k) raw *= 10;
    } else {
        __int128 d = 1;
        // The k<40 cap stops d growing past 10^36, which keeps it inside __int128.
        for (int k = 4; k < casas && k < 40; ++k) d *= 10;
        raw = n / d;
        if ((n % d) * 2 >= d) raw += 1;
    }
    // A result that does not fit int64 comes back as zero, like any unreadable text.
    if (raw > (__int128)INT64_MAX) return Currency();
    return Currency::FromRaw(neg ? -int64_t(raw) : int64_t(raw));
}

// A text shorter than eight characters is passed whole.
TDateTime Ansi2Date(std::string_view s) { return DataDeAnsi(s.substr(0, std::min<size_t>(8, s.size()))); }

std::string UnquotedStr(std::string_view s) {
    // A lone double quote loses its only character here, so the next check finds the text empty
    // and the result is "".
    if (!s.empty() && s.front() == '"') s.remove_prefix(1);
    if (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return std::string(s);
}

double truncar(double valor, int decimais) {
    // The power of ten is computed in float and then widened to double before the multiply.
    const float f = std::pow(10.0f, float(decimais));
    double x = valor * double(f);
    // Nearest multiple of 1e-9, halves away from zero (std::round).
    double r = std::round(x * 1e9) / 1e9;
    return std::trunc(r) / double(f);
}

Currency truncar(Currency valor, int decimais) {
    if (decimais >= 4) return valor;
    // A negative count is treated as zero decimals.
    if (decimais < 0) decimais = 0;
    return valor.Trunc(decimais);
}

std::string SoNumero(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

namespace {
bool soDigitos(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// If the weighted sum mod 11 is 0 or 1, the digit is 0. Otherwise it is 11 minus the remainder, so
// a remainder of 3 gives 8.
int digitoMod11(std::string_view d, const int* pesos, size_t n) {
    int soma = 0;
    for (size_t i = 0; i < n; ++i) soma += (d[i] - '0') * pesos[i];
    int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}
}  // namespace

namespace {
// Each accented letter (UTF-8) and the upper-case letter it is searched as.
// Portuguese only: SQLite's parser takes about 28 nested calls, and the SQL form
// nests one replace() per letter.
constexpr std::pair<const char*, char> kAcentos[] = {
    {"Á", 'A'}, {"À", 'A'}, {"Â", 'A'}, {"Ã", 'A'}, {"á", 'A'}, {"à", 'A'}, {"â", 'A'},
    {"ã", 'A'}, {"É", 'E'}, {"Ê", 'E'}, {"é", 'E'}, {"ê", 'E'}, {"Í", 'I'}, {"í", 'I'},
    {"Ó", 'O'}, {"Ô", 'O'}, {"Õ", 'O'}, {"ó", 'O'}, {"ô", 'O'}, {"õ", 'O'}, {"Ú", 'U'},
    {"Ü", 'U'}, {"ú", 'U'}, {"ü", 'U'}, {"Ç", 'C'}, {"ç", 'C'},
};
}  // namespace

std::string SemAcento(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        bool trocou = false;
        // Only a byte at or above 0x80 can begin a table entry, so ASCII skips the search.
        // Unmatched high bytes fall through and are copied one byte at a time; they are not in
        // 'a'..'z', so the case change leaves them alone.
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            for (const auto& [de, para] : kAcentos) {
                const std::string_view d(de);
                if (s.substr(i, d.size()) == d) {
                    r += para;
                    i += d.size();
                    trocou = true;
                    break;
                }
            }
        if (trocou) continue;
        const char c = s[i++];
        r += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    }
    return r;
}

std::string SqlSemAcento(std::string_view coluna) {
    std::string e(coluna);
    for (const auto& [de, para] : kAcentos)
        e = "replace(" + e + ",'" + de + "','" + std::string(1, para) + "')";
    return "upper(" + e + ")";
}

// Eleven (or fourteen) equal digits pass the check digits but are no one's number.
static bool todosIguais(const std::string& d) { return d.find_first_not_of(d[0]) == std::string::npos; }

bool ChkCpf(std::string_view s) {
    std::string d;
    if (s.size() == 11) {
        d = std::string(s);
    } else if (s.size() == 14 && s[3] == '.' && s[7] == '.' && s[11] == '-') {
        d = std::string(s.substr(0, 3)) + std::string(s.substr(4, 3)) + std::string(s.substr(8, 3)) +
            std::string(s.substr(12, 2));
    } else {
        return false;
    }
    if (!soDigitos(d) || todosIguais(d)) return false;
    static const int p1[9] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int p2[10] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    // p1 weighs the first nine digits to get the tenth. p2 weighs the first ten, including the
    // first check digit, to get the eleventh.
    return digitoMod11(d, p1, 9) == d[9] - '0' && digitoMod11(d, p2, 10) == d[10] - '0';
}

bool ChkCgc(std::string_view s) {
    std::string d;
    if (s.size() == 14) {
        d = std::string(s);
    } else if (s.size() == 18 && s[2] == '.' && s[6] == '.' && s[10] == '/' && s[15] == '-') {
        d = std::string(s.substr(0, 2)) + std::string(s.substr(3, 3)) + std::string(s.substr(7, 3)) +
            std::string(s.substr(11, 4)) + std::string(s.substr(16, 2));
    } else {
        return false;
    }
    if (!soDigitos(d) || todosIguais(d)) return false;
    static const int p1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int p2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    // The CNPJ weights run 5..2 and then 9..2. The second pass adds a leading 6 and takes in the
    // first check digit.
    return digitoMod11(d, p1, 12) == d[12] - '0' && digitoMod11(d, p2, 13) == d[13] - '0';
}

const char* ChaveSenhaPadrao() { return "ZPDV"; }

std::string ChaveSenha() {
    TIniFile ini(Caminhos::ConfigIni());
    std::string k = ini.ReadString("SISTEMA", "CHAVE SENHA", ChaveSenhaPadrao());
    // A key that is present but empty also falls back to the default.
    return k.empty() ? ChaveSenhaPadrao() : k;
}

namespace Funcoes {

std::string crypt(std::string_view senha, std::string_view chave) {
    std::string s = CodePage::Utf8ParaCp1252(senha);
    std::string k = CodePage::Utf8ParaCp1252(chave);
    // With an empty key, the original UTF-8 text comes back rather than its round trip through the
    // code page.
    if (k.empty()) return std::string(senha);
    for (size_t j = 0; j < s.size(); ++j) s[j] = char(s[j] ^ k[j % k.size()]);
    return CodePage::Cp1252ParaUtf8(s, CodePage::Indefinidos::Interroga);
}

std::string crypt(std::string_view senha) { return crypt(senha, ChaveSenha()); }

}  // namespace Funcoes

std::string SenhaCifrada(std::string_view digitada) {
    std::u32string u = CodePage::Utf8ParaU32(digitada);
    // resize counts characters, not bytes, so an accented password is padded or cut at six
    // letters.
    u.resize(6, U' ');
    return Funcoes::crypt(CodePage::U32ParaUtf8(u));
}

std::string MD5Str(std::string_view s) {
    // The text taken as 7-bit ASCII: any other character counts as "?".
    std::string ascii;
    // Decoding to code points first turns each multibyte character into a single "?".
    for (char32_t cp : CodePage::Utf8ParaU32(s)) ascii += cp < 0x80 ? char(cp) : '?';
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), ascii.data(), ascii.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), md, &n) != 1)
        throw std::runtime_error("MD5 indisponível");
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

bool tbKeyIsDown(int tecla) { return Operador().KeyIsDown(tecla); }

// Integer division drops partial seconds: 2999 ms gives 2.
long long IdleTime() { return Sistema().IdleMs() / 1000; }

bool AcertaDataHora(std::string_view dataHora) {
    // If the text does not convert, this throws before the clock is touched. Otherwise the result
    // is true whatever AcertaRelogio does.
    TDateTime dt = DataHoraDeAnsi(dataHora);
    Sistema().AcertaRelogio(ParaTimePoint(dt));
    return true;
}

namespace {
std::string ipTexto(const in_addr& a) {
    // s_addr is in network byte order, so b[0] is the first octet.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&a.s_addr);
    char buf[20];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return buf;
}
bool loopback(const in_addr& a) { return (ntohl(a.s_addr) >> 24) == 127; }
}  // namespace

std::string GetIp() {
    std::string primeiroLoopback;
    char nome[256] = {};
    if (gethostname(nome, sizeof nome - 1) == 0) {
        addrinfo dicas{};
        dicas.ai_family = AF_INET;
        dicas.ai_socktype = SOCK_STREAM;
        addrinfo* res = nullptr;
        if (getaddrinfo(nome, nullptr, &dicas, &res) == 0) {
            for (addrinfo* p = res; p; p = p->ai_next) {
                const in_addr& a = reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr;
                if (!loopback(a)) {
                    std::string ip = ipTexto(a);
                    // res is freed before this early return as well as after the loop.
                    freeaddrinfo(res);
                    return ip;
                }
                // The first loopback address is kept as the last fallback.
                if (primeiroLoopback.empty()) primeiroLoopback = ipTexto(a);
            }
            freeaddrinfo(res);
        }
    }
    // Linux host names usually resolve to 127.0.1.1: take the first interface address.
    ifaddrs* ifs = nullptr;
    if (getifaddrs(&ifs) == 0) {
        for (ifaddrs* p = ifs; p; p = p->ifa_next) {
            // Entries with no address or a family other than IPv4 are skipped.
            if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET) continue;
            const in_addr& a = reinterpret_cast<sockaddr_in*>(p->ifa_addr)->sin_addr;
            if (!loopback(a)) {
                std::string ip = ipTexto(a);
                freeifaddrs(ifs);
                return ip;
            }
        }
        freeifaddrs(ifs);
    }
    return primeiroLoopback.empty() ? "0.0.0.0" : primeiroLoopback;
}

std::string VersaoEXE() {
    std::string v = ZORBAL_VERSAO;
    if (v.empty()) return "";
    int pontos = 0;
    for (char c : v) pontos += c == '.';
    for (; pontos < 3; ++pontos) v += ".0";
    return v;
}
