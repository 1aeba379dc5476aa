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

void TDependenciasEcf::SistemaAlterado() const {
    if (sistemaAlterado)
        sistemaAlterado();
    else if (DMCriado())
        DM().AtualizaSis();
}

TFabricaDispositivos TDependenciasEcf::Dispositivos() const {
    return CompletaFabrica(dispositivos, FabricaDispositivos());
}
