#include "fiscal/uDependenciasEcf.h"

#include "store/uDM.h"

std::string NomeDaFalta(TFaltaDependencia f) {
    switch (f) {
        case TFaltaDependencia::Nenhuma:
            return {};
        case TFaltaDependencia::Operador:
            return "operador";
        case TFaltaDependencia::Sistema:
            return "relógio";
        case TFaltaDependencia::Banco:
            return "banco de dados";
        case TFaltaDependencia::Dispositivos:
            return "fábrica de dispositivos";
        case TFaltaDependencia::Raiz:
            return "pasta da instalação";
        case TFaltaDependencia::SistemaAlterado:
            return "aviso de sistema alterado";
        case TFaltaDependencia::ConfiguracaoLida:
            return "aviso de configuração lida";
        case TFaltaDependencia::SaldoCliente:
            return "saldo de cliente da retaguarda";
    }
    return "campo desconhecido";
}

TDependenciasIncompletas::TDependenciasIncompletas(TFaltaDependencia f)
    : std::invalid_argument("Núcleo fiscal sem " + NomeDaFalta(f)), falta_(f) {}

TFaltaDependencia TDependenciasEcf::Falta() const {
    if (!operador) return TFaltaDependencia::Operador;
    if (!sistema) return TFaltaDependencia::Sistema;
    if (!banco) return TFaltaDependencia::Banco;
    const TFabricaDispositivos& f = dispositivos;
    if (!f.Sat || !f.PacoteSat || !f.Nfce || !f.Tef || !f.Ecf) return TFaltaDependencia::Dispositivos;
    if (raiz.empty()) return TFaltaDependencia::Raiz;
    if (!sistemaAlterado) return TFaltaDependencia::SistemaAlterado;
    if (!configuracaoLida) return TFaltaDependencia::ConfiguracaoLida;
    if (!saldoCliente) return TFaltaDependencia::SaldoCliente;
    return TFaltaDependencia::Nenhuma;
}

void LigaAoDM(TDependenciasEcf& d, TDM& dm) {
    d.banco = dm.dbPDV;
    d.sistemaAlterado = [&dm] { dm.AtualizaSis(); };
    d.configuracaoLida = [&dm](const TConfiguracaoLida& c) {
        if (c.servidores) dm.SrvPDV = *c.servidores;
        if (c.filial) dm.fil = *c.filial;
        if (c.dispositivo) dm.DspFiscal = *c.dispositivo;
        if (c.terminal) dm.ecf = *c.terminal;
    };
    d.saldoCliente = [&dm](int cliente, double& saldo) { return dm.PegaSaldoCliente(cliente, saldo); };
}
