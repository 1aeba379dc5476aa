#include "common/HoraLegal.h"

#include <date/tz.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "common/Estados.h"

namespace {

using std::chrono::system_clock;

// Whole seconds (towards the past) and the milliseconds left.
void separa(system_clock::time_point t, long long& s, int& ms) {
    using namespace std::chrono;
    const long long total = duration_cast<milliseconds>(t.time_since_epoch()).count();
    s = total >= 0 ? total / 1000 : -((-total + 999) / 1000);
    ms = int(total - s * 1000);
}

}  // namespace

std::string THoraLegal::Fuso() const {
    const int m = minutosUTC < 0 ? -minutosUTC : minutosUTC;
    char b[16];
    std::snprintf(b, sizeof b, "%c%02d:%02d", minutosUTC < 0 ? '-' : '+', (m / 60) % 100, m % 60);
    return b;
}

std::string THoraLegal::Layout() const { return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", local) + Fuso(); }

THoraLegal HoraLegal(system_clock::time_point t, std::string_view zona) {
    long long s = 0;
    int ms = 0;
    separa(t, s, ms);
    THoraLegal h;
    if (zona.empty()) {
        // The machine's zone: localtime_r only reads TZ, safe on any thread.
        const std::time_t tt = std::time_t(s);
        std::tm tm{};
        localtime_r(&tt, &tm);
        h.local = EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                 tm.tm_sec > 59 ? 59 : tm.tm_sec, ms);
        h.minutosUTC = int(tm.tm_gmtoff / 60);
        return h;
    }
    const date::time_zone* z = nullptr;
    try {
        z = date::locate_zone(zona);
    } catch (const std::exception&) {
        throw std::runtime_error("Fuso horário desconhecido: '" + std::string(zona) + "'");
    }
    const date::sys_seconds seg{std::chrono::seconds(s)};
    const date::sys_info info = z->get_info(seg);
    const auto local = seg + info.offset;
    const auto dia = date::floor<date::days>(local);
    const date::year_month_day ymd{dia};
    const date::hh_mm_ss<std::chrono::seconds> hms{local - dia};
    h.local =
        EncodeDateTime(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())),
                       int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count()), ms);
    h.minutosUTC = int(info.offset.count() / 60);
    return h;
}

bool ZonaConhecida(std::string_view zona) {
    if (zona.empty()) return false;
    try {
        return date::locate_zone(zona) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

std::string ZonaLegal(std::string_view uf, std::string_view zonaConfig) {
    if (!zonaConfig.empty()) return std::string(zonaConfig);
    const TEstado* e = EstadoDaSigla(uf);
    return e ? std::string(e->zona) : std::string();
}

std::optional<system_clock::time_point> InstanteDoLayout(std::string_view s) {
    int a, me, d, h, mi, se, fh, fm;
    char sinal;
    const std::string t(s);
    if (t.size() != 25 ||
        std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d", &a, &me, &d, &h, &mi, &se, &sinal, &fh,
                    &fm) != 9 ||
        (sinal != '-' && sinal != '+'))
        return std::nullopt;
    const date::year_month_day ymd{date::year(a), date::month(unsigned(me)), date::day(unsigned(d))};
    if (!ymd.ok() || h > 23 || mi > 59 || se > 59 || fh > 14 || fm > 59) return std::nullopt;
    const auto local =
        date::sys_days(ymd) + std::chrono::hours(h) + std::chrono::minutes(mi) + std::chrono::seconds(se);
    const auto offset = std::chrono::minutes((sinal == '-' ? -1 : 1) * (fh * 60 + fm));
    return system_clock::time_point(local - offset);
}
