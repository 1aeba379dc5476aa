#pragma once
// The five service clients (login, loads, system, customers, comandas) and
// their data modules: a client pooler (dwcp) with the connection settings and
// an event list (dwce) with the declared events.
#include <memory>
#include <string>

#include "backoffice/tavri.model.conexao.servicos.interfaces.h"
#include "platform/rest/TDWClientEvents.h"
#include "platform/rest/TRESTClientPooler.h"

// Service paths.
inline constexpr const char* kPathLogin = "/tavri/ZrbLogin.cgi";
inline constexpr const char* kPathCargas = "/tavri/ZrbCargas.cgi";
inline constexpr const char* kPathSistema = "/tavri/ZrbSistema.cgi";
inline constexpr const char* kPathClientes = "/tavri/ZrbClientes.cgi";
inline constexpr const char* kPathComandas = "/tavri/ZrbComanda.cgi";

// Sent by the loads and system modules.
inline constexpr const char* kUserAgentNavegador =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/41.0.2227.0 "
    "Safari/537.36";

class TModelServiceData {
  public:
    TModelServiceData();
    virtual ~TModelServiceData() = default;
    rest::TRESTClientPooler dwcp;
    rest::TDWClientEvents dwce;
};

class TModelServiceDataLogin : public TModelServiceData {
  public:
    TModelServiceDataLogin();
};
class TModelServiceDataCargas : public TModelServiceData {
  public:
    TModelServiceDataCargas();
};
class TModelServiceDataSistema : public TModelServiceData {
  public:
    TModelServiceDataSistema();
};
class TModelServiceDataClientes : public TModelServiceData {
  public:
    TModelServiceDataClientes();
};
class TModelServiceDataComandas : public TModelServiceData {
  public:
    TModelServiceDataComandas();
};

class TServicoBase : public iModelServicoComponent, public iModelServicoParametros, public iModelServicoHost {
  public:
    explicit TServicoBase(std::unique_ptr<TModelServiceData> data);

    // iModelServicoComponent
    iModelServicoHost& Host() override { return *this; }
    iModelServicoParametros& Parametros() override { return *this; }
    iModelServicoComponent& End() override { return *this; }
    bool Execute(rest::TDWParams* params, std::string& erro, std::string& native) override;

    // iModelServicoParametros
    iModelServicoParametros& Nome(const std::string& v) override;
    iModelServicoParametros& JSonMode(const std::string& v) override;
    iModelServicoParametros& Encoding(const std::string& v) override;
    iModelServicoParametros& Encodar(const std::string& v) override;
    iModelServicoParametros& RequestTimeOut(int ms) override;
    iModelServicoComponent& EndParametros(std::unique_ptr<rest::TDWParams>& params) override;

    // iModelServicoHost
    iModelServicoHost& Path(const std::string& v) override;
    iModelServicoHost& User(const std::string& v) override;
    iModelServicoHost& Senha(const std::string& v) override;
    iModelServicoHost& Server(const std::string& v) override;
    iModelServicoHost& Porta(int v) override;
    iModelServicoHost& Protocolo(const std::string& v) override;
    iModelServicoHost& VerificaCertificado(bool v) override;
    iModelServicoHost& ArquivoCA(const std::string& v) override;
    iModelServicoComponent& EndHost() override;

    // Read access for tests and logs (never the password).
    const std::string& Welcome() const { return FWelcome; }
    const std::string& Autentica() const { return FAutentica; }
    const rest::TRESTClientPoolerCfg& CfgPooler() const { return FData->dwcp.Cfg; }

  protected:
    // After a call that went through (the loads replace the native result).
    virtual void AposExecutar(rest::TDWParams& params, std::string& native) {}

    std::unique_ptr<TModelServiceData> FData;
    std::string FUser, FSenha, FAutentica = "N", FServer;
    int FPorta = 55407;
    std::string FPath, FProtocolo = "http", FEncoding = "ASCII", FEncodar = "S", FJSonMode = "JD", FNome;
    int FReqTime = 10000;
    std::string FWelcome;
    bool FVerificaCertificado = true;
    std::string FArquivoCA;
};

class TServicoLogin : public TServicoBase {
  public:
    TServicoLogin();
};
class TServicoCargas : public TServicoBase {
  public:
    TServicoCargas();

  protected:
    void AposExecutar(rest::TDWParams& params, std::string& native) override;
};
class TServicoSistema : public TServicoBase {
  public:
    TServicoSistema();
};
class TServicoClientes : public TServicoBase {
  public:
    TServicoClientes();
};
class TServicoComandas : public TServicoBase {
  public:
    TServicoComandas();
};
