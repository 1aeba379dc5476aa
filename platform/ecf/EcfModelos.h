#pragma once
// The fiscal printer brands config.ini may name ("MARCA" of section "ECF") and what each one
// changes. Physical fiscal printers are no longer made and none can be attached here, so every
// brand selects the virtual fiscal printer (EcfVirtual); the brand only sets what differs between
// the real models as the fiscal core sees them.
#include <optional>
#include <string>

#include "platform/ecf/EcfDriver.h"
#include "platform/ecf/EcfVirtual.h"

// The printer family each brand name selects.
enum class TModeloEcf { Nenhum, Bematech, Daruma, Sweda, SwedaSTX, Mecaf, FiscNET, Epson, NCR };

struct EcfModelo {
    std::string Marca;  // the name as written in config.ini
    TModeloEcf Modelo = TModeloEcf::Nenhum;
    bool ReducaoZComDataHora = true;  // "SWEDA" reduces without a date-time
};

// The one table of ECF brands. The name is matched trimmed and in any case, as config.ini
// may have it; the eleven brand names of an ECF answer, anything else ("SAT", "NFC",
// "NFISC", unknown) is empty.
std::optional<EcfModelo> ModeloPorMarca(const std::string& marca);
bool EhMarcaECF(const std::string& marca);
// The family of a brand; Nenhum for a name that is not an ECF brand.
TModeloEcf ModeloEcfPorMarca(const std::string& marca);

// The driver for a brand: the virtual fiscal printer, with the brand recorded in its fiscal
// memory. Answers nullptr for a name that is not an ECF brand.
IEcfDriverPtr CriaEcf(const std::string& marca, EcfVirtualConfig config);
