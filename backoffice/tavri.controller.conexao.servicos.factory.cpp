/*
 * Addresses each service client from the server settings read at that moment and hands it the
 * credentials this factory holds. The five public factories differ only in the client type and
 * path they give to Monta.
 */
#include "backoffice/tavri.controller.conexao.servicos.factory.h"

#include "backoffice/tavri.model.conexao.servicos.componentes.h"

// The three credential members go to UserPassAuth here, once per factory, and Monta later passes
// the same members to every client.
TControllerServicoConexaoFactory::TControllerServicoConexaoFactory() { UserPassAuth(_USER_, _PASS_, _PROT_); }

iControllerServicoConexaoFactoryPtr TControllerServicoConexaoFactory::New() {
    return std::make_shared<TControllerServicoConexaoFactory>();
}

void TControllerServicoConexaoFactory::Endereco(const TCfgServidor& cfg, const char* pathServico,
                                                std::string& host, std::string& path) {
    host = cfg.Primario;
    path = pathServico;
    // Only an upper-case "S" counts ("SIM" does, "sim" does not).
    if (!cfg.Debug.empty() && cfg.Debug[0] == 'S') {
        // Debug mode also drops the service path, so every service goes to the root of LocalHost.
        // Debug "SIM" gives host LocalHost and an empty path, while "N" keeps Primario and the
        // service path.
        host = "LocalHost";
        path.clear();
    }
}

iModelServicoComponentPtr TControllerServicoConexaoFactory::Monta(iModelServicoComponentPtr c,
                                                                  const char* pathServico) {
    // Read on every call, so each client gets the current port, certificate check and CA file as
    // well as the address.
    TCfgServidor cfg = CfgServidor();
    std::string host, path;
    Endereco(cfg, pathServico, host, path);
    c->Host()
        .Path(path)
        .User(_USER_)
        .Senha(_PASS_)
        .Server(host)
        .Protocolo(_PROT_)
        .Porta(cfg.Porta)
        .VerificaCertificado(cfg.VerificaCertificado)
        .ArquivoCA(cfg.ArquivoCA)
        .EndHost();
    return c;
}

iModelServicoComponentPtr TControllerServicoConexaoFactory::Login() {
    return Monta(std::make_shared<TServicoLogin>(), kPathLogin);
}
iModelServicoComponentPtr TControllerServicoConexaoFactory::Cargas() {
    return Monta(std::make_shared<TServicoCargas>(), kPathCargas);
}
iModelServicoComponentPtr TControllerServicoConexaoFactory::ServicoSistema() {
    return Monta(std::make_shared<TServicoSistema>(), kPathSistema);
}
iModelServicoComponentPtr TControllerServicoConexaoFactory::Clientes() {
    return Monta(std::make_shared<TServicoClientes>(), kPathClientes);
}
iModelServicoComponentPtr TControllerServicoConexaoFactory::Comandas() {
    return Monta(std::make_shared<TServicoComandas>(), kPathComandas);
}
