#pragma once
// Makes ready-addressed service clients. Every factory reads the server
// settings anew (config.ini, section "SERVER"), so a change takes effect with
// the next operation.
#include <memory>

#include "backoffice/tavri.model.conexao.servicos.interfaces.h"
#include "backoffice/uAuth.h"

class iControllerServicoConexaoFactory {
  public:
    virtual ~iControllerServicoConexaoFactory() = default;
    virtual iModelServicoComponentPtr Login() = 0;
    virtual iModelServicoComponentPtr Cargas() = 0;
    virtual iModelServicoComponentPtr ServicoSistema() = 0;
    virtual iModelServicoComponentPtr Clientes() = 0;
    virtual iModelServicoComponentPtr Comandas() = 0;
};
using iControllerServicoConexaoFactoryPtr = std::shared_ptr<iControllerServicoConexaoFactory>;

class TControllerServicoConexaoFactory : public iControllerServicoConexaoFactory {
  public:
    TControllerServicoConexaoFactory();
    static iControllerServicoConexaoFactoryPtr New();

    iModelServicoComponentPtr Login() override;
    iModelServicoComponentPtr Cargas() override;
    iModelServicoComponentPtr ServicoSistema() override;
    iModelServicoComponentPtr Clientes() override;
    iModelServicoComponentPtr Comandas() override;

    // Host and path a service would use now (DEBUG sends everything to LocalHost, path root).
    static void Endereco(const TCfgServidor& cfg, const char* pathServico, std::string& host,
                         std::string& path);

  private:
    iModelServicoComponentPtr Monta(iModelServicoComponentPtr c, const char* path);

    std::string _USER_, _PASS_, _PROT_;
};
