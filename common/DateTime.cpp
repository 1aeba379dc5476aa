#include "common/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "common/FormatFloat.h"
#include "common/ports/ISistema.h"

namespace {
constexpr long long kMsDia = 86400000LL;
constexpr long long kDelta = 25569;  // days from 1899-12-30 to 1970-01-01

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long diasDeCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

void civilDeDias(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

// Splits into whole days (the classic integer part) and milliseconds of the day.
void separa(TDateTime dt, long long& dias, long long& ms) {
    if (dt >= 0) {
        long long t = std::llround(dt * double(kMsDia));
        dias = t / kMsDia;
        ms = t % kMsDia;
    } else {
        double ip = std::trunc(dt);
        dias = (long long)ip;
        ms = std::llround(std::fabs(dt - ip) * double(kMsDia));
        if (ms >= kMsDia) {
            ms -= kMsDia;
            --dias;
        }
    }
}

TDateTime compoe(long long dias, long long ms) {
    double t = double(ms) / double(kMsDia);
    return dias < 0 ? double(dias) - t : double(dias) + t;
}

const char* const kMesCurto[12] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                   "jul", "ago", "set", "out", "nov", "dez"};
const char* const kMesLongo[12] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                   "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
const char* const kDiaCurto[7] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const kDiaLongo[7] = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                  "quinta-feira", "sexta-feira",   "sábado"};

char maiuscula(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

bool comecaSemCaso(std::string_view s, size_t i, std::string_view p) {
    if (i + p.size() > s.size()) return false;
    for (size_t k = 0; k < p.size(); ++k)
        if (maiuscula(s[i + k]) != maiuscula(p[k])) return false;
    return true;
}

// True when the pattern (outside quotes) holds an am/pm marker.
bool temAmPm(std::string_view p) {
    char aspas = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (aspas) {
            if (c == aspas) aspas = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            aspas = c;
            continue;
        }
        if (comecaSemCaso(p, i, "am/pm") || comecaSemCaso(p, i, "a/p") || comecaSemCaso(p, i, "ampm"))
            return true;
    }
    return false;
}

std::string num(int v, int largura) {
    char b[16];
    std::snprintf(b, sizeof b, "%0*d", largura, v);
    return b;
}

void formata(std::string& out, std::string_view p, const DataHora& x, int dow, bool meiaNoite,
             int profundidade);

void formataInterno(std::string& out, std::string_view p, const DataHora& x, int dow, bool meiaNoite,
                    int prof) {
    if (prof < 3) formata(out, p, x, dow, meiaNoite, prof + 1);
}

void formata(std::string& out, std::string_view p, const DataHora& x, int dow, bool meiaNoite, int prof) {
    const bool doze = temAmPm(p);
    char ultimo = 0;
    size_t i = 0;
    while (i < p.size()) {
        char c = p[i];
        if (c == '"' || c == '\'') {
            size_t f = p.find(c, i + 1);
            if (f == std::string_view::npos) f = p.size();
            out.append(p.substr(i + 1, f - i - 1));
            i = f < p.size() ? f + 1 : f;
            continue;
        }
        char t = maiuscula(c);
        if (t == 'A') {
            bool pm = x.hora >= 12;
            if (comecaSemCaso(p, i, "am/pm")) {
                std::string_view orig = p.substr(pm ? i + 3 : i, 2);
                out.append(orig);
                i += 5;
            } else if (comecaSemCaso(p, i, "a/p")) {
                out += p[pm ? i + 2 : i];
                i += 3;
            } else if (comecaSemCaso(p, i, "ampm")) {
                out += pm ? "PM" : "AM";
                i += 4;
            } else {
                out += c;
                ++i;
            }
            continue;
        }
        if (t < 'A' || t > 'Z') {
            if (c == '/')
                out += '/';
            else if (c == ':')
                out += ':';
            else
                out += c;
            ++i;
            continue;
        }
        size_t n = 1;
        while (i + n < p.size() && maiuscula(p[i + n]) == t) ++n;
        if (t == 'M' && ultimo == 'H') t = 'N';
        bool token = true;
        switch (t) {
            case 'Y':
                out += n <= 2 ? num(x.ano % 100, 2) : num(x.ano, 4);
                break;
            case 'M':
                if (n <= 2)
                    out += num(x.mes, int(n));
                else
                    out += n == 3 ? kMesCurto[x.mes - 1] : kMesLongo[x.mes - 1];
                break;
            case 'D':
                if (n <= 2)
                    out += num(x.dia, int(n));
                else if (n == 3)
                    out += kDiaCurto[dow - 1];
                else if (n == 4)
                    out += kDiaLongo[dow - 1];
                else if (n == 5)
                    formataInterno(out, "dd/mm/yyyy", x, dow, meiaNoite, prof);
                else
                    formataInterno(out, "dddd, d 'de' mmmm 'de' yyyy", x, dow, meiaNoite, prof);
                break;
            case 'H': {
                int h = x.hora;
                if (doze) {
                    h %= 12;
                    if (h == 0) h = 12;
                }
                out += num(h, n >= 2 ? 2 : 1);
                break;
            }
            case 'N':
                out += num(x.minuto, n >= 2 ? 2 : 1);
                break;
            case 'S':
                out += num(x.segundo, n >= 2 ? 2 : 1);
                break;
            case 'Z':
                out += num(x.milissegundo, n >= 2 ? 3 : 1);
                break;
            case 'T':
                formataInterno(out, n == 1 ? "hh:nn" : "hh:nn:ss", x, dow, meiaNoite, prof);
                break;
            case 'C':
                formataInterno(out, "dd/mm/yyyy", x, dow, meiaNoite, prof);
                if (!meiaNoite) {
                    out += ' ';
                    formataInterno(out, "hh:nn:ss", x, dow, meiaNoite, prof);
                }
                n = 1;
                break;
            default:
                token = false;
                out.append(p.substr(i, n));
                break;
        }
        if (token) ultimo = t;
        i += n;
    }
}

// Two-digit years fall in the hundred years starting 50 years before now.
int seculo(int y) {
    int atual;
    int m, d;
    DecodeDate(Date(), atual, m, d);
    int base = atual - 50;
    y += base / 100 * 100;
    if (y < base) y += 100;
    return y;
}

std::string_view apara(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Reads up to `max` digits at s[i]; false when there is none.
bool leNumero(std::string_view s, size_t& i, int& v, int& digitos, size_t max = 9) {
    v = 0;
    digitos = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && size_t(digitos) < max) {
        v = v * 10 + (s[i] - '0');
        ++i;
        ++digitos;
    }
    return digitos > 0;
}

bool leData(std::string_view s, size_t& i, TDateTime& dt) {
    int d, m, y, nd;
    if (!leNumero(s, i, d, nd, 2)) return false;
    if (i >= s.size() || s[i] != '/') return false;
    ++i;
    if (!leNumero(s, i, m, nd, 2)) return false;
    if (i < s.size() && s[i] == '/') {
        ++i;
        if (!leNumero(s, i, y, nd, 4)) return false;
        if (nd <= 2) y = seculo(y);
    } else {
        int mm, dd;
        DecodeDate(Date(), y, mm, dd);
    }
    return TryEncodeDate(y, m, d, dt);
}

bool leHora(std::string_view s, size_t& i, TDateTime& dt) {
    int h, n, sec = 0, ms = 0, nd;
    if (!leNumero(s, i, h, nd, 2)) return false;
    if (i >= s.size() || s[i] != ':') return false;
    ++i;
    if (!leNumero(s, i, n, nd, 2)) return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!leNumero(s, i, sec, nd, 2)) return false;
        if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
            ++i;
            if (!leNumero(s, i, ms, nd, 3)) return false;
        }
    }
    size_t j = i;
    while (j < s.size() && s[j] == ' ') ++j;
    if (comecaSemCaso(s, j, "AM") || comecaSemCaso(s, j, "PM")) {
        if (h < 1 || h > 12) return false;
        bool pm = maiuscula(s[j]) == 'P';
        h = h % 12 + (pm ? 12 : 0);
        i = j + 2;
    }
    return TryEncodeTime(h, n, sec, ms, dt);
}

EConvertError erro(std::string_view s, const char* oque) {
    return EConvertError("'" + std::string(s) + "' não é uma " + oque + " válida");
}
}  // namespace

bool IsLeapYear(int ano) { return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0; }

int DaysInMonth(int ano, int mes) {
    static const int k[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes < 1 || mes > 12) return 0;
    return k[mes - 1] + (mes == 2 && IsLeapYear(ano) ? 1 : 0);
}

bool TryEncodeDate(int ano, int mes, int dia, TDateTime& dt) {
    if (ano < 1 || ano > 9999 || mes < 1 || mes > 12 || dia < 1 || dia > DaysInMonth(ano, mes)) return false;
    dt = double(diasDeCivil(ano, unsigned(mes), unsigned(dia)) + kDelta);
    return true;
}

bool TryEncodeTime(int hora, int minuto, int segundo, int milissegundo, TDateTime& dt) {
    if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59 ||
        milissegundo < 0 || milissegundo > 999)
        return false;
    dt = double(hora * 3600000LL + minuto * 60000LL + segundo * 1000LL + milissegundo) / double(kMsDia);
    return true;
}

TDateTime EncodeDate(int ano, int mes, int dia) {
    TDateTime dt;
    if (!TryEncodeDate(ano, mes, dia, dt))
        throw EConvertError("Data inválida: " + std::to_string(dia) + "/" + std::to_string(mes) + "/" +
                            std::to_string(ano));
    return dt;
}

TDateTime EncodeTime(int hora, int minuto, int segundo, int milissegundo) {
    TDateTime dt;
    if (!TryEncodeTime(hora, minuto, segundo, milissegundo, dt))
        throw EConvertError("Hora inválida: " + std::to_string(hora) + ":" + std::to_string(minuto) + ":" +
                            std::to_string(segundo));
    return dt;
}

TDateTime EncodeDateTime(int ano, int mes, int dia, int hora, int minuto, int segundo, int milissegundo) {
    TDateTime d = EncodeDate(ano, mes, dia);
    TDateTime t = EncodeTime(hora, minuto, segundo, milissegundo);
    return d < 0 ? d - t : d + t;
}

DataHora DecodeDateTime(TDateTime dt) {
    long long dias, ms;
    separa(dt, dias, ms);
    DataHora x;
    civilDeDias(dias - kDelta, x.ano, x.mes, x.dia);
    x.hora = int(ms / 3600000);
    x.minuto = int(ms / 60000 % 60);
    x.segundo = int(ms / 1000 % 60);
    x.milissegundo = int(ms % 1000);
    return x;
}

void DecodeDate(TDateTime dt, int& ano, int& mes, int& dia) {
    DataHora x = DecodeDateTime(dt);
    ano = x.ano;
    mes = x.mes;
    dia = x.dia;
}

void DecodeTime(TDateTime dt, int& hora, int& minuto, int& segundo, int& milissegundo) {
    DataHora x = DecodeDateTime(dt);
    hora = x.hora;
    minuto = x.minuto;
    segundo = x.segundo;
    milissegundo = x.milissegundo;
}

TDateTime DateOf(TDateTime dt) {
    long long dias, ms;
    separa(dt, dias, ms);
    return double(dias);
}

TDateTime TimeOf(TDateTime dt) {
    long long dias, ms;
    separa(dt, dias, ms);
    return double(ms) / double(kMsDia);
}

int DayOfWeek(TDateTime dt) {
    long long dias, ms;
    separa(dt, dias, ms);
    // 1899-12-30 was a Saturday (7).
    long long r = ((dias - 1) % 7 + 7) % 7;  // 0 = Sunday
    return int(r) + 1;
}

TDateTime IncDay(TDateTime dt, int dias) {
    long long d, ms;
    separa(dt, d, ms);
    return compoe(d + dias, ms);
}

static TDateTime incMs(TDateTime dt, long long delta) {
    long long d, ms;
    separa(dt, d, ms);
    // Work on a linear millisecond scale, then go back to the classic form.
    long long lin = d * kMsDia + ms + delta;
    long long nd = lin >= 0 ? lin / kMsDia : -((-lin + kMsDia - 1) / kMsDia);
    return compoe(nd, lin - nd * kMsDia);
}

TDateTime IncHour(TDateTime dt, long long horas) { return incMs(dt, horas * 3600000LL); }
TDateTime IncMinute(TDateTime dt, long long minutos) { return incMs(dt, minutos * 60000LL); }
TDateTime IncSecond(TDateTime dt, long long segundos) { return incMs(dt, segundos * 1000LL); }

TDateTime IncMonth(TDateTime dt, int meses) {
    DataHora x = DecodeDateTime(dt);
    int total = x.ano * 12 + (x.mes - 1) + meses;
    int y = total / 12, m = total % 12 + 1;
    int d = std::min(x.dia, DaysInMonth(y, m));
    return EncodeDateTime(y, m, d, x.hora, x.minuto, x.segundo, x.milissegundo);
}

TDateTime DeTimePoint(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    long long s = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    int resto = int(ms - s * 1000);
    std::time_t tt = std::time_t(s);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          tm.tm_sec > 59 ? 59 : tm.tm_sec, resto);
}

std::chrono::system_clock::time_point ParaTimePoint(TDateTime dt) {
    DataHora x = DecodeDateTime(dt);
    std::tm tm{};
    tm.tm_year = x.ano - 1900;
    tm.tm_mon = x.mes - 1;
    tm.tm_mday = x.dia;
    tm.tm_hour = x.hora;
    tm.tm_min = x.minuto;
    tm.tm_sec = x.segundo;
    tm.tm_isdst = -1;
    std::time_t tt = std::mktime(&tm);
    return std::chrono::system_clock::from_time_t(tt) + std::chrono::milliseconds(x.milissegundo);
}

TDateTime Now() { return DeTimePoint(Sistema().Agora()); }
TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }

std::string FormatDateTime(std::string_view padrao, TDateTime dt) {
    DataHora x = DecodeDateTime(dt);
    std::string out;
    bool meiaNoite = x.hora == 0 && x.minuto == 0 && x.segundo == 0 && x.milissegundo == 0;
    formata(out, padrao, x, DayOfWeek(dt), meiaNoite, 0);
    return out;
}

std::string DateToStr(TDateTime dt) { return FormatDateTime("dd/mm/yyyy", dt); }
std::string TimeToStr(TDateTime dt) { return FormatDateTime("hh:nn:ss", dt); }
std::string DateTimeToStr(TDateTime dt) { return FormatDateTime("c", dt); }

bool TryStrToDate(std::string_view s, TDateTime& dt) {
    s = apara(s);
    size_t i = 0;
    TDateTime d;
    if (!leData(s, i, d) || i != s.size()) return false;
    dt = d;
    return true;
}

bool TryStrToTime(std::string_view s, TDateTime& dt) {
    s = apara(s);
    size_t i = 0;
    TDateTime t;
    if (!leHora(s, i, t) || i != s.size()) return false;
    dt = t;
    return true;
}

bool TryStrToDateTime(std::string_view s, TDateTime& dt) {
    s = apara(s);
    size_t i = 0;
    TDateTime d, t = 0;
    if (!leData(s, i, d)) return false;
    if (i < s.size()) {
        if (s[i] != ' ') return false;
        while (i < s.size() && s[i] == ' ') ++i;
        if (!leHora(s, i, t) || i != s.size()) return false;
    }
    dt = d < 0 ? d - t : d + t;
    return true;
}

TDateTime StrToDate(std::string_view s) {
    TDateTime dt;
    if (!TryStrToDate(s, dt)) throw erro(s, "data");
    return dt;
}

TDateTime StrToTime(std::string_view s) {
    TDateTime dt;
    if (!TryStrToTime(s, dt)) throw erro(s, "hora");
    return dt;
}

TDateTime StrToDateTime(std::string_view s) {
    TDateTime dt;
    if (!TryStrToDateTime(s, dt)) throw erro(s, "data e hora");
    return dt;
}

TDateTime StrToDateDef(std::string_view s, TDateTime padrao) {
    TDateTime dt;
    return TryStrToDate(s, dt) ? dt : padrao;
}

TDateTime StrToDateTimeDef(std::string_view s, TDateTime padrao) {
    TDateTime dt;
    return TryStrToDateTime(s, dt) ? dt : padrao;
}

namespace {
bool digitos(std::string_view s, size_t ini, size_t n, int& v) {
    v = 0;
    for (size_t k = ini; k < ini + n; ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
        v = v * 10 + (s[k] - '0');
    }
    return true;
}
}  // namespace

TDateTime DataDeAnsi(std::string_view s) {
    int y, m, d;
    TDateTime dt;
    if (s.size() < 8 || !digitos(s, 0, 4, y) || !digitos(s, 4, 2, m) || !digitos(s, 6, 2, d) ||
        !TryEncodeDate(y, m, d, dt))
        throw erro(s, "data");
    return dt;
}

TDateTime DataHoraDeAnsi(std::string_view s) {
    int h, n, sec;
    TDateTime t;
    if (s.size() < 14 || !digitos(s, 8, 2, h) || !digitos(s, 10, 2, n) || !digitos(s, 12, 2, sec) ||
        !TryEncodeTime(h, n, sec, 0, t))
        throw erro(s, "data e hora");
    TDateTime d;
    try {
        d = DataDeAnsi(s);
    } catch (const EConvertError&) {
        throw erro(s, "data e hora");
    }
    return d + t;
}
