#pragma once
// The legal time of a place: an instant (the clock's reading, UTC) seen through the
// time-zone database (Debian's tzdata, read by the date library's tz.h). The fiscal
// documents write the time of the emitter's state with that time's own offset
// ("2026-12-13T10:00:00-03:00"), whatever zone the machine itself was set to: a kiosk
// image left on UTC writes the same instant as one set to the shop's zone.
//
// The zone of an emitter is its state's (Estados.h), or the one config.ini names for a
// municipality of a state with two legal times ([SISTEMA] FUSO HORARIO, e.g.
// "America/Noronha" for Fernando de Noronha, "America/Eirunepe" for the west of AM).
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/DateTime.h"

struct THoraLegal {
    TDateTime local = 0;  // the wall time of the zone
    int minutosUTC = 0;   // its offset from UTC (-180 for -03:00)

    // The offset as the fiscal layouts write it: "-03:00".
    std::string Fuso() const;
    // "yyyy-mm-ddThh:nn:ss" + Fuso(): dhEmi, dhCont, dhEvento.
    std::string Layout() const;
};

// The legal time of `zona` at instant `t`. An empty zone is the machine's own (the C
// library's local time). Raises std::runtime_error naming a zone the database lacks.
THoraLegal HoraLegal(std::chrono::system_clock::time_point t, std::string_view zona);
// True when the time-zone database knows the zone.
bool ZonaConhecida(std::string_view zona);
// The zone of an emitter: `zonaConfig` when given, else its state's; empty when the state
// is unknown (the machine's zone then answers).
std::string ZonaLegal(std::string_view uf, std::string_view zonaConfig);
// The instant a layout time names ("2026-12-13T10:00:00-03:00"); empty when the text is
// not one.
std::optional<std::chrono::system_clock::time_point> InstanteDoLayout(std::string_view s);
