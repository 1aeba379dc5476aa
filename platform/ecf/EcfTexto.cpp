#include "platform/ecf/EcfTexto.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/ecf/EcfSaida.h"

namespace ecf {

std::string FmtValor(Currency v) {
    long long c = v.Cents();
    bool neg = c < 0;
    if (neg) c = -c;
    std::string inteiro = std::to_string(c / 100);
    std::string agrupado;
    int n = 0;
    for (auto it = inteiro.rbegin(); it != inteiro.rend(); ++it) {
        if (n > 0 && n % 3 == 0) agrupado.insert(agrupado.begin(), '.');
        agrupado.insert(agrupado.begin(), *it);
        ++n;
    }
    char cent[4];
    std::snprintf(cent, sizeof cent, "%02lld", c % 100);
    return (neg ? "-" : "") + agrupado + "," + cent;
}

std::string FmtQtd(double q) {
    long long mil = std::llround(q * 1000.0);
    std::string s = std::to_string(mil / 1000);
    long long frac = std::llabs(mil % 1000);
    if (frac != 0) {
        char b[8];
        std::snprintf(b, sizeof b, "%03lld", frac);
        std::string f(b);
        while (!f.empty() && f.back() == '0') f.pop_back();
        s += "," + f;
    }
    return s;
}

std::string FmtAliq(double a) {
    long long c = std::llround(a * 100.0);
    char b[32];
    std::snprintf(b, sizeof b, "%lld,%02lld", c / 100, c % 100);
    return b;
}

std::string CortaUtf8(const std::string& s, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == n) return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

std::string Ajusta(const std::string& s, size_t n) {
    std::string r = CortaUtf8(s, n);
    size_t w = EcfLargura(r);
    if (w < n) r += std::string(n - w, ' ');
    return r;
}

std::string DoisLados(const std::string& esq, const std::string& dir, int largura) {
    size_t wd = EcfLargura(dir);
    size_t livre = size_t(largura) > wd + 1 ? size_t(largura) - wd - 1 : 0;
    std::string e = CortaUtf8(esq, livre);
    size_t we = EcfLargura(e);
    size_t esp = size_t(largura) > we + wd ? size_t(largura) - we - wd : 1;
    return e + std::string(esp, ' ') + dir;
}

std::string Zeros(long long v, int n) {
    if (v < 0) v = 0;
    std::string s = std::to_string(v);
    if (int(s.size()) < n) s.insert(0, size_t(n) - s.size(), '0');
    if (int(s.size()) > n) s = s.substr(s.size() - size_t(n));
    return s;
}

std::string Maiusculas(std::string s) {
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Apara(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::tm Local(EcfRelogio t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm r{};
    localtime_r(&tt, &r);
    return r;
}

std::string AAAAMMDD(const std::tm& t) {
    char b[64];
    std::snprintf(b, sizeof b, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return b;
}

std::string AAAAMMDDHHNNSS(const std::tm& t) {
    char b[96];
    std::snprintf(b, sizeof b, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return b;
}

std::string DataBR(const std::string& d) {
    if (d.size() < 8) return d;
    return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
}

std::string DataHoraBR(const std::string& ts) {
    if (ts.size() < 14) return DataBR(ts);
    return DataBR(ts) + " " + ts.substr(8, 2) + ":" + ts.substr(10, 2) + ":" + ts.substr(12, 2);
}

}  // namespace ecf
