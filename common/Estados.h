#pragma once
// The Brazilian states as the fiscal documents know them: one row of facts per state, the
// only place they are written.
//   sigla  the abbreviation of the documents' UF fields ("SP")
//   cUF    the IBGE code of the state: the first two digits of an access key, ide/cUF,
//          cOrgao, the cUF of consStatServ and of the SAT's activation
//   zona   the time-zone database's zone of the state's legal time (its capital's): the
//          offset written with dhEmi, dhCont and dhEvento comes from it, never from a
//          table of fixed offsets (Decree 9.772/2019 ended daylight saving; should it
//          return, the zone data carries it)
// A municipality of a state with two legal times (Fernando de Noronha in PE, the west of
// AM) names its own zone in config.ini (HoraLegal.h, ZonaLegal).
#include <span>
#include <string_view>

struct TEstado {
    std::string_view sigla;
    int cUF;
    std::string_view zona;
};

// The 27 states, in the order of their codes.
std::span<const TEstado> Estados();
// The row of an abbreviation (upper case, as the documents write it); nullptr when unknown.
const TEstado* EstadoDaSigla(std::string_view sigla);
// The row of an IBGE code; nullptr when unknown.
const TEstado* EstadoDoCodigo(int cUF);
// cUF of an abbreviation ("SP" -> 35); 0 when unknown.
int CodigoUF(std::string_view sigla);
