#pragma once
// The fiscal printer brands config.ini may name ("MARCA" of section "ECF") and what each one
// changes. Physical fiscal printers are no longer made and none can be attached here, so every
// brand selects the virtual fiscal printer (EcfVirtual); the brand only sets what differs between
// the real models as the fiscal core sees them.
#include <optional>
#include <string>

#include "platform/ecf/EcfDriver.h"
#include "platform/ecf/EcfVirtual.h"

struct EcfModelo {
    std::string Marca;                // the name as written in config.ini
    bool ReducaoZComDataHora = true;  // "SWEDA" reduces without a date-time
};

// The eleven brand names of an ECF; empty for anything else ("SAT", "NFC", "NFISC", unknown).
std::optional<EcfModelo> ModeloPorMarca(const std::string& marca);
bool EhMarcaECF(const std::string& marca);

// The driver for a brand: the virtual fiscal printer, with the brand recorded in its fiscal
// memory. Answers nullptr for a name that is not an ECF brand.
IEcfDriverPtr CriaEcf(const std::string& marca, EcfVirtualConfig config);
