#include "common/FormatFloat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// A decimal number as text: sign, integer digits (no leading zeros; empty for
// zero) and fraction digits.
struct Decimal {
    bool neg = false;
    std::string ip;
    std::string fp;

    bool zero() const {
        for (char c : ip)
            if (c != '0') return false;
        for (char c : fp)
            if (c != '0') return false;
        return true;
    }
};

void tiraZerosEsquerda(std::string& s) {
    size_t k = 0;
    while (k < s.size() && s[k] == '0') ++k;
    s.erase(0, k);
}

Decimal deDouble(double v) {
    Decimal d;
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string_view s(buf, size_t(r.ptr - buf));
    if (!s.empty() && s[0] == '-') {
        d.neg = true;
        s.remove_prefix(1);
    }
    size_t p = s.find('.');
    d.ip = std::string(s.substr(0, p));
    if (p != std::string_view::npos) d.fp = std::string(s.substr(p + 1));
    tiraZerosEsquerda(d.ip);
    return d;
}

Decimal deCurrency(Currency c) {
    Decimal d;
    int64_t raw = c.Raw();
    // Magnitude as unsigned so INT64_MIN does not overflow.
    uint64_t a = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    d.neg = raw < 0;
    d.ip = std::to_string(a / 10000);
    std::string f = std::to_string(a % 10000);
    d.fp = std::string(4 - f.size(), '0') + f;
    tiraZerosEsquerda(d.ip);
    return d;
}

// Half away from zero to `casas` decimals (on the magnitude).
void arredonda(Decimal& d, int casas) {
    if (int(d.fp.size()) <= casas) return;
    bool sobe = d.fp[size_t(casas)] >= '5';
    d.fp.resize(size_t(casas));
    if (!sobe) return;
    std::string s = d.ip + d.fp;
    int k = int(s.size()) - 1;
    while (k >= 0 && s[size_t(k)] == '9') {
        s[size_t(k)] = '0';
        --k;
    }
    if (k < 0)
        s.insert(s.begin(), '1');
    else
        ++s[size_t(k)];
    d.ip = s.substr(0, s.size() - size_t(casas));
    d.fp = s.substr(s.size() - size_t(casas));
    tiraZerosEsquerda(d.ip);
}

// The sections of a mask, split at ';' outside quotes.
std::vector<std::string_view> secoes(std::string_view m) {
    std::vector<std::string_view> out;
    size_t ini = 0;
    char aspas = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        char c = m[i];
        if (aspas) {
            if (c == aspas) aspas = 0;
        } else if (c == '"' || c == '\'')
            aspas = c;
        else if (c == ';') {
            out.push_back(m.substr(ini, i - ini));
            ini = i + 1;
        }
    }
    out.push_back(m.substr(ini));
    return out;
}

struct Analise {
    int digitos = 0;        // placeholders
    int decimal = -1;       // placeholders before the first '.'
    int primeiroZero = -1;  // index of the first '0'
    int ultimoZero = -1;    // index after the last '0'
    bool milhar = false;
};

Analise analisa(std::string_view sec) {
    Analise a;
    char aspas = 0;
    for (char c : sec) {
        if (aspas) {
            if (c == aspas) aspas = 0;
            continue;
        }
        switch (c) {
            case '"':
            case '\'':
                aspas = c;
                break;
            case '#':
                ++a.digitos;
                break;
            case '0':
                if (a.primeiroZero < 0) a.primeiroZero = a.digitos;
                ++a.digitos;
                a.ultimoZero = a.digitos;
                break;
            case '.':
                if (a.decimal < 0) a.decimal = a.digitos;
                break;
            case ',':
                a.milhar = true;
                break;
            default:
                break;
        }
    }
    if (a.decimal < 0) a.decimal = a.digitos;
    return a;
}

std::string aplica(std::string_view sec, const Analise& a, Decimal d, bool sinal, const FormatSettings& fs) {
    const int minDec = a.ultimoZero > a.decimal ? a.ultimoZero - a.decimal : 0;
    const int minInt = (a.primeiroZero >= 0 && a.primeiroZero < a.decimal) ? a.decimal - a.primeiroZero : 0;

    std::string I = d.ip;
    if (int(I.size()) < minInt) I.insert(0, size_t(minInt) - I.size(), '0');
    std::string F = d.fp;
    if (int(F.size()) < minDec) F.append(size_t(minDec) - F.size(), '0');
    while (int(F.size()) > minDec && F.back() == '0') F.pop_back();

    std::string out;
    if (sinal) out += '-';
    const int n = int(I.size());
    auto digitoInteiro = [&](int pos) {  // pos: 0 = units
        out += I[size_t(n - 1 - pos)];
        if (a.milhar && pos > 0 && pos % 3 == 0) out += fs.ThousandSeparator;
    };
    bool inteirosEscritos = false;
    auto escreveInteirosRestantes = [&]() {
        if (inteirosEscritos) return;
        inteirosEscritos = true;
        for (int pos = n - 1; pos >= 0; --pos) digitoInteiro(pos);
    };

    int idx = 0;
    char aspas = 0;
    for (char c : sec) {
        if (aspas) {
            if (c == aspas)
                aspas = 0;
            else
                out += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            aspas = c;
            continue;
        }
        if (c == '#' || c == '0') {
            if (idx < a.decimal) {
                int pos = a.decimal - 1 - idx;
                if (idx == 0) {
                    inteirosEscritos = true;
                    for (int p = n - 1; p >= pos; --p) digitoInteiro(p);
                } else if (pos < n) {
                    digitoInteiro(pos);
                }
            } else {
                if (a.decimal == 0) escreveInteirosRestantes();
                int j = idx - a.decimal;
                if (j < int(F.size())) {
                    if (j == 0) out += fs.DecimalSeparator;
                    out += F[size_t(j)];
                }
            }
            ++idx;
            continue;
        }
        if (c == '.' || c == ',') continue;
        out += c;
    }
    return out;
}

std::string formata(std::string_view mascara, Decimal d, const FormatSettings& fs) {
    auto secs = secoes(mascara);
    // Section: 0 positive (and negative without its own section), 1 negative, 2 zero.
    size_t s = 0;
    bool sinal = d.neg;
    if (d.neg && secs.size() > 1 && !secs[1].empty()) {
        s = 1;
        sinal = false;
    }
    Analise a = analisa(secs[s]);
    Decimal r = d;
    arredonda(r, a.digitos - a.decimal);
    if (r.zero()) {
        sinal = false;
        if (secs.size() > 2 && !secs[2].empty()) {
            s = 2;
            a = analisa(secs[2]);
            r = d;
            arredonda(r, a.digitos - a.decimal);
        } else if (s == 1) {
            s = 0;
            a = analisa(secs[0]);
            r = d;
            arredonda(r, a.digitos - a.decimal);
        }
    }
    return aplica(secs[s], a, r, sinal, fs);
}

// General format with `prec` significant digits.
std::string geral(Decimal d, int prec, const FormatSettings& fs) {
    // Significant digits and the exponent of the first one.
    std::string dig = d.ip + d.fp;
    int exp10 = int(d.ip.size()) - 1;  // exponent of dig[0]
    size_t k = 0;
    while (k < dig.size() && dig[k] == '0') ++k;
    if (k == dig.size()) return "0";
    dig.erase(0, k);
    exp10 -= int(k);
    if (int(dig.size()) > prec) {
        bool sobe = dig[size_t(prec)] >= '5';
        dig.resize(size_t(prec));
        if (sobe) {
            int j = prec - 1;
            while (j >= 0 && dig[size_t(j)] == '9') {
                dig[size_t(j)] = '0';
                --j;
            }
            if (j < 0) {
                dig.insert(dig.begin(), '1');
                dig.pop_back();
                ++exp10;
            } else
                ++dig[size_t(j)];
        }
    }
    while (dig.size() > 1 && dig.back() == '0') dig.pop_back();
    std::string out = d.neg ? "-" : "";
    if (exp10 >= prec || exp10 < -5) {
        out += dig[0];
        if (dig.size() > 1) {
            out += fs.DecimalSeparator;
            out += dig.substr(1);
        }
        out += 'E';
        out += std::to_string(exp10);
        return out;
    }
    if (exp10 < 0) {
        out += '0';
        out += fs.DecimalSeparator;
        out.append(size_t(-exp10 - 1), '0');
        out += dig;
        return out;
    }
    if (int(dig.size()) <= exp10 + 1) {
        out += dig;
        out.append(size_t(exp10 + 1) - dig.size(), '0');
        return out;
    }
    out += dig.substr(0, size_t(exp10 + 1));
    out += fs.DecimalSeparator;
    out += dig.substr(size_t(exp10 + 1));
    return out;
}

std::string naoFinito(double v) {
    if (std::isnan(v)) return "NAN";
    return v < 0 ? "-INF" : "INF";
}

std::string_view apara(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Parses the regional form into sign, digits and a power of ten. False when malformed.
struct Lido {
    bool neg = false;
    std::string dig;  // all digits, integer then fraction
    int exp10 = 0;    // value = dig * 10^exp10
};

bool le(std::string_view s, const FormatSettings& fs, Lido& l) {
    s = apara(s);
    if (s.empty()) return false;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') {
        l.neg = s[i] == '-';
        ++i;
    }
    bool algum = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        l.dig += s[i++];
        algum = true;
    }
    if (i < s.size() && s[i] == fs.DecimalSeparator) {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            l.dig += s[i++];
            --l.exp10;
            algum = true;
        }
    }
    if (!algum) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool en = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            en = s[i] == '-';
            ++i;
        }
        if (i >= s.size()) return false;
        long e = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            e = e * 10 + (s[i++] - '0');
            if (e > 100000) return false;
        }
        l.exp10 += int(en ? -e : e);
    }
    return i == s.size();
}

std::string erroFloat(std::string_view s) {
    return "'" + std::string(s) + "' não é um valor de ponto flutuante válido";
}

bool leInteiro(std::string_view s, long long minimo, long long maximo, long long& v) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    unsigned long long u = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), u, base);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    if (neg) {
        if (u > (unsigned long long)(-(minimo + 1)) + 1ULL) return false;
        v = u == 0 ? 0 : -(long long)(u - 1) - 1;
    } else {
        if (u > (unsigned long long)maximo) return false;
        v = (long long)u;
    }
    return v >= minimo && v <= maximo;
}

}  // namespace

const FormatSettings& FormatoBR() {
    static const FormatSettings fs{',', '.'};
    return fs;
}

const FormatSettings& FormatoPonto() {
    static const FormatSettings fs{'.', ','};
    return fs;
}

std::string FormatFloat(std::string_view mascara, double valor, const FormatSettings& fs) {
    if (!std::isfinite(valor)) return naoFinito(valor);
    if (mascara.empty()) return FloatToStr(valor, fs);
    return formata(mascara, deDouble(valor), fs);
}

std::string FormatFloat(std::string_view mascara, Currency valor, const FormatSettings& fs) {
    if (mascara.empty()) return CurrToStr(valor, fs);
    return formata(mascara, deCurrency(valor), fs);
}

std::string FloatToStr(double valor, const FormatSettings& fs) {
    if (!std::isfinite(valor)) return naoFinito(valor);
    return geral(deDouble(valor), 15, fs);
}

std::string CurrToStr(Currency valor, const FormatSettings& fs) {
    Decimal d = deCurrency(valor);
    while (!d.fp.empty() && d.fp.back() == '0') d.fp.pop_back();
    std::string out = d.neg ? "-" : "";
    out += d.ip.empty() ? "0" : d.ip;
    if (!d.fp.empty()) {
        out += fs.DecimalSeparator;
        out += d.fp;
    }
    return out;
}

std::string IntToStr(long long valor) { return std::to_string(valor); }

bool TryStrToFloat(std::string_view s, double& valor, const FormatSettings& fs) {
    Lido l;
    if (!le(s, fs, l)) return false;
    std::string t = (l.neg ? "-" : "") + l.dig + "e" + std::to_string(l.exp10);
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
    valor = v;
    return true;
}

double StrToFloat(std::string_view s, const FormatSettings& fs) {
    double v;
    if (!TryStrToFloat(s, v, fs)) throw EConvertError(erroFloat(s));
    return v;
}

double StrToFloatDef(std::string_view s, double padrao, const FormatSettings& fs) {
    double v;
    return TryStrToFloat(s, v, fs) ? v : padrao;
}

bool TryStrToCurr(std::string_view s, Currency& valor, const FormatSettings& fs) {
    Lido l;
    if (!le(s, fs, l)) return false;
    // Scale to ten-thousandths: keep digits up to 10^-4, round on the next one.
    int shift = l.exp10 + 4;  // value*10^4 = dig * 10^shift
    std::string dig = l.dig;
    tiraZerosEsquerda(dig);
    bool sobe = false;
    if (shift < 0) {
        size_t corta = size_t(-shift);
        if (corta > dig.size()) {
            dig.clear();
        } else {
            sobe = dig[dig.size() - corta] >= '5';
            dig.resize(dig.size() - corta);
        }
        shift = 0;
    }
    if (dig.size() + size_t(shift) > 19) return false;
    __int128 v = 0;
    for (char c : dig) v = v * 10 + (c - '0');
    for (int k = 0; k < shift; ++k) v *= 10;
    if (sobe) v += 1;
    if (v > std::numeric_limits<int64_t>::max()) return false;
    valor = Currency::FromRaw(l.neg ? -int64_t(v) : int64_t(v));
    return true;
}

Currency StrToCurr(std::string_view s, const FormatSettings& fs) {
    Currency v;
    if (!TryStrToCurr(s, v, fs)) throw EConvertError(erroFloat(s));
    return v;
}

Currency StrToCurrDef(std::string_view s, Currency padrao, const FormatSettings& fs) {
    Currency v;
    return TryStrToCurr(s, v, fs) ? v : padrao;
}

namespace {
// The typed amount without its grouping points ("-1.234,5" -> "-1234,5"), or
// false when it is not an amount.
bool semMilhar(std::string_view s, int decimais, std::string& saida) {
    size_t i = 0, f = s.size();
    while (i < f && (s[i] == ' ' || s[i] == '\t')) ++i;
    while (f > i && (s[f - 1] == ' ' || s[f - 1] == '\t')) --f;
    s = s.substr(i, f - i);
    std::string out;
    if (!s.empty() && s[0] == '-') {
        out = "-";
        s.remove_prefix(1);
    }
    const size_t virgula = s.find(',');
    std::string_view inteira = s.substr(0, virgula);
    std::string_view fracao = virgula == std::string_view::npos ? std::string_view() : s.substr(virgula + 1);
    auto digitos = [](std::string_view t) {
        return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digitos(fracao) || int(fracao.size()) > decimais) return false;
    if (inteira.find('.') != std::string_view::npos) {
        // Grouped: one to three digits, then groups of exactly three.
        const size_t p = inteira.find('.');
        if (p == 0 || p > 3 || !digitos(inteira.substr(0, p))) return false;
        out += inteira.substr(0, p);
        for (size_t k = p; k < inteira.size(); k += 4) {
            if (inteira[k] != '.' || k + 4 > inteira.size()) return false;
            std::string_view g = inteira.substr(k + 1, 3);
            if (!digitos(g)) return false;
            out += g;
        }
    } else {
        if (!digitos(inteira)) return false;
        out += inteira;
    }
    if (inteira.empty() && fracao.empty()) return false;
    if (out.empty() || out == "-") out += "0";
    if (!fracao.empty()) {
        out += ',';
        out += fracao;
    }
    saida = out;
    return true;
}
}  // namespace

bool TryStrToValor(std::string_view s, Currency& valor, int decimais) {
    std::string t;
    return semMilhar(s, decimais, t) && TryStrToCurr(t, valor, FormatoBR());
}

bool TryStrToValor(std::string_view s, double& valor, int decimais) {
    std::string t;
    return semMilhar(s, decimais, t) && TryStrToFloat(t, valor, FormatoBR());
}

bool TryStrToInt64(std::string_view s, long long& valor) {
    return leInteiro(s, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), valor);
}

bool TryStrToInt(std::string_view s, int& valor) {
    long long v;
    if (!leInteiro(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v)) return false;
    valor = int(v);
    return true;
}

int StrToInt(std::string_view s) {
    int v;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' não é um valor inteiro válido");
    return v;
}

int StrToIntDef(std::string_view s, int padrao) {
    int v;
    return TryStrToInt(s, v) ? v : padrao;
}

long long StrToInt64(std::string_view s) {
    long long v;
    if (!TryStrToInt64(s, v)) throw EConvertError("'" + std::string(s) + "' não é um valor inteiro válido");
    return v;
}

long long StrToInt64Def(std::string_view s, long long padrao) {
    long long v;
    return TryStrToInt64(s, v) ? v : padrao;
}
