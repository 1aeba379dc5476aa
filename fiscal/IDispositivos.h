#pragma once
// The fiscal devices TEcf sets up besides the receipt printer: the SAT unit, the
// NFC-e engine, the card-payment route (TEF), the SAT library pack and the fiscal
// printer. The device interfaces and their parameter records are declared in platform/
// (sat/ISat.h, nfe/INfce.h, tef/ITef.h); IdEcf reads every setting of config.ini into
// those records and hands them over; what each device then does with them is its own work
// (uZrbSAT, the SAT and NFC-e units, the TEF routes).
//
// Each family has a "not available" implementation, which is what the default
// factory makes until the real device lands: it keeps the settings it is given
// and refuses to work with a readable message, so a terminal configured for a
// device this build does not carry stops at start-up instead of failing mid-sale.
// The program hands TEcf the factories of FabricaDoPrograma (its record, uDependenciasEcf.h);
// a test hands it its own stand-ins completed with FabricaPadrao.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/Pastas.h"
#include "common/uStructs.h"
#include "platform/ecf/EcfDriver.h"
#include "platform/nfe/INfce.h"
#include "platform/sat/ISat.h"
#include "platform/tef/ITef.h"

// ---- factories ------------------------------------------------------------------------

struct TFabricaDispositivos {
    std::function<ISatPtr()> Sat;
    std::function<IPacoteSatPtr(const std::string& marca)> PacoteSat;
    std::function<INfcePtr()> Nfce;
    std::function<ITefPtr()> Tef;
    // The fiscal printer of an ECF brand; nullptr for a name that is not one.
    std::function<IEcfDriverPtr(const std::string& marca)> Ecf;
};

// `f` with each empty member taken from `base`.
TFabricaDispositivos CompletaFabrica(TFabricaDispositivos f, const TFabricaDispositivos& base);
// The defaults of an installation: no SAT, no pack to install, the NFC-e engine of
// platform/nfe, the file-exchange TEF routes and the virtual fiscal printer, all below
// `pastas` (config.ini, dat/).
TFabricaDispositivos FabricaPadrao(const TPastas& pastas);
// What a program of this terminal (the checkout, the sale tool) runs with: the defaults
// plus the real SAT (the vendor-library driver and the pack kept in <root>/bin).
TFabricaDispositivos FabricaDoPrograma(const TPastas& pastas);

// The default ones, for tests that wrap them.
ISatPtr SatIndisponivel();
IPacoteSatPtr PacoteSatSemAtualizacao(const std::string& marca);
INfcePtr NfceIndisponivel();
ITefPtr TefIndisponivel();
// The real SAT: the vendor-library driver (platform/sat) and the library pack kept
// installed by TZrbSAT (the bundle <root>/bin/PZRBSAT.pack).
ISatPtr SatBiblioteca();
IPacoteSatPtr PacoteSatZrb(const TPastas& pastas, const std::string& marca);
// The virtual fiscal printer of platform/ecf, its memory kept under <root>/dat/ecf/.
IEcfDriverPtr EcfPadrao(const TPastas& pastas, const std::string& marca);
