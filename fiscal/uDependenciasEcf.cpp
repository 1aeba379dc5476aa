#include "fiscal/uDependenciasEcf.h"

#include "common/Paths.h"
#include "store/uDM.h"

TDateTime TDependenciasEcf::Agora() const {
    if (sistema) return DeTimePoint(sistema->Agora());
    return Now();
}

TSQLiteConexaoPtr TDependenciasEcf::Banco() const {
    if (banco) return banco;
    if (DMCriado()) return DM().dbPDV;
    return std::make_shared<TSQLiteConexao>(Pastas().TavriDat());
}

TFabricaDispositivos TDependenciasEcf::Dispositivos() const {
    TFabricaDispositivos f = FabricaDispositivos();
    if (dispositivos.Sat) f.Sat = dispositivos.Sat;
    if (dispositivos.PacoteSat) f.PacoteSat = dispositivos.PacoteSat;
    if (dispositivos.Nfce) f.Nfce = dispositivos.Nfce;
    if (dispositivos.Tef) f.Tef = dispositivos.Tef;
    if (dispositivos.Ecf) f.Ecf = dispositivos.Ecf;
    return f;
}
