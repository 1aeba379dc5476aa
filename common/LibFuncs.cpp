#include "common/LibFuncs.h"

#include <cmath>

#include "common/Currency.h"
#include "common/FormatFloat.h"

size_t Utf8Tamanho(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string StrLTrim(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return std::string(s.substr(i));
}

std::string StrRTrim(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}

std::string StrAllTrim(std::string_view s) { return StrLTrim(StrRTrim(s)); }

std::string StrReplicate(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::string StrSpace(int n) { return n > 0 ? std::string(size_t(n), ' ') : std::string(); }

std::string StrLPad(std::string_view s, int n) {
    size_t len = Utf8Tamanho(s);
    std::string out(s);
    if (n > 0 && len < size_t(n)) out.append(size_t(n) - len, ' ');
    return out;
}

std::string StrZero(double numero, int len, int dec) {
    if (dec < 0) dec = 0;
    std::string mascara = "0";
    if (dec > 0) mascara += "." + std::string(size_t(dec), '0');
    std::string s = FormatFloat(mascara, numero, FormatoPonto());
    bool neg = !s.empty() && s[0] == '-';
    if (neg) s.erase(0, 1);
    int falta = len - int(s.size()) - (neg ? 1 : 0);
    if (falta > 0) s.insert(0, size_t(falta), '0');
    return neg ? "-" + s : s;
}

bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

long long DaysBetween(TDateTime d2, TDateTime d1) { return (long long)std::nearbyint(d2 - d1); }

long long SecondsBetween(TDateTime t2, TDateTime t1) {
    int h2, m2, s2, z2, h1, m1, s1, z1;
    DecodeTime(t2, h2, m2, s2, z2);
    DecodeTime(t1, h1, m1, s1, z1);
    return (h2 - h1) * 3600LL + (m2 - m1) * 60LL + (s2 - s1);
}
