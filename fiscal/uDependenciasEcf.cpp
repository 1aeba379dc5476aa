#include "fiscal/uDependenciasEcf.h"

#include "common/Paths.h"
#include "store/uDM.h"

std::chrono::system_clock::time_point TDependenciasEcf::Instante() const {
    return sistema ? sistema->Agora() : Sistema().Agora();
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

void TDependenciasEcf::ConfiguracaoLida(const TConfiguracaoLida& c) const {
    if (configuracaoLida) {
        configuracaoLida(c);
        return;
    }
    if (!DMCriado()) return;
    TDM& dm = DM();
    if (c.servidores) dm.SrvPDV = *c.servidores;
    if (c.filial) dm.fil = *c.filial;
    if (c.dispositivo) dm.DspFiscal = *c.dispositivo;
    if (c.terminal) dm.ecf = *c.terminal;
}

TFabricaDispositivos TDependenciasEcf::Dispositivos() const {
    return CompletaFabrica(dispositivos, FabricaDispositivos());
}
