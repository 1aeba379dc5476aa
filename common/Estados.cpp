#include "common/Estados.h"

#include <array>

namespace {

// IBGE codes: the IBGE's table of the federation units. Zones: the time-zone database's
// zone.tab for BR (tzdata), the capital's zone of each state.
constexpr std::array<TEstado, 27> kEstados{{
    {"RO", 11, "America/Porto_Velho"}, {"AC", 12, "America/Rio_Branco"}, {"AM", 13, "America/Manaus"},
    {"RR", 14, "America/Boa_Vista"},   {"PA", 15, "America/Belem"},      {"AP", 16, "America/Belem"},
    {"TO", 17, "America/Araguaina"},   {"MA", 21, "America/Fortaleza"},  {"PI", 22, "America/Fortaleza"},
    {"CE", 23, "America/Fortaleza"},   {"RN", 24, "America/Fortaleza"},  {"PB", 25, "America/Fortaleza"},
    {"PE", 26, "America/Recife"},      {"AL", 27, "America/Maceio"},     {"SE", 28, "America/Maceio"},
    {"BA", 29, "America/Bahia"},       {"MG", 31, "America/Sao_Paulo"},  {"ES", 32, "America/Sao_Paulo"},
    {"RJ", 33, "America/Sao_Paulo"},   {"SP", 35, "America/Sao_Paulo"},  {"PR", 41, "America/Sao_Paulo"},
    {"SC", 42, "America/Sao_Paulo"},   {"RS", 43, "America/Sao_Paulo"},  {"MS", 50, "America/Campo_Grande"},
    {"MT", 51, "America/Cuiaba"},      {"GO", 52, "America/Sao_Paulo"},  {"DF", 53, "America/Sao_Paulo"},
}};

}  // namespace

std::span<const TEstado> Estados() { return kEstados; }

const TEstado* EstadoDaSigla(std::string_view sigla) {
    for (const auto& e : kEstados)
        if (e.sigla == sigla) return &e;
    return nullptr;
}

const TEstado* EstadoDoCodigo(int cUF) {
    for (const auto& e : kEstados)
        if (e.cUF == cUF) return &e;
    return nullptr;
}

int CodigoUF(std::string_view sigla) {
    const TEstado* e = EstadoDaSigla(sigla);
    return e ? e->cUF : 0;
}
