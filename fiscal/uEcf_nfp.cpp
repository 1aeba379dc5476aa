// TEcf: the state invoice programme files of fiscal-printer days (the work is TNfp's,
// fiscal/uEnvArq.h; the settings are read when the work starts, so a changed account
// needs no restart).
#include "common/IniFile.h"
#include "common/Paths.h"
#include "fiscal/uEcf.h"
#include "fiscal/uEnvArq.h"

namespace {
TNfpContexto contexto(const TDependenciasEcf& deps, IEcfDriver* ecf, const std::string& modelo,
                      const std::string& serie, int terminal, const std::string& configIni) {
    TNfpContexto c;
    c.Deps = deps;
    c.Ecf = ecf;
    c.CodModelo = modelo;
    c.Serie = serie;
    c.Terminal = terminal;
    c.Cfg = LeConfigNfp(TIniFile(configIni));
    return c;
}
}  // namespace

int TEcf::FazNFP() {
    TNfp nfp(contexto(FDeps, _ecf.get(), FEcfMod, FSer, FEcf, Pastas().ConfigIni()));
    const int r = nfp.FazNFP();
    FNFP.CNPJ = nfp.Nfp().CNPJ;
    FNFP.CRZ = nfp.Nfp().CRZ;
    return r;
}

int TEcf::FazNFPData(TDateTime data) {
    TNfp nfp(contexto(FDeps, _ecf.get(), FEcfMod, FSer, FEcf, Pastas().ConfigIni()));
    const int r = nfp.FazNFPData(data);
    FNFP.CNPJ = nfp.Nfp().CNPJ;
    FNFP.CRZ = nfp.Nfp().CRZ;
    return r;
}
