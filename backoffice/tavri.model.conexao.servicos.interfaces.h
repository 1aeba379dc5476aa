#pragma once
// A service client: one back-office service, prepared for one event at a time.
#include <memory>
#include <string>

#include "platform/rest/TDWParams.h"

class iModelServicoComponent;

class iModelServicoParametros {
  public:
    virtual ~iModelServicoParametros() = default;
    virtual iModelServicoParametros& Nome(const std::string& v) = 0;
    virtual iModelServicoParametros& JSonMode(const std::string& v) = 0;
    virtual iModelServicoParametros& Encoding(const std::string& v) = 0;
    virtual iModelServicoParametros& Encodar(const std::string& v) = 0;
    virtual iModelServicoParametros& RequestTimeOut(int ms) = 0;
    // Creates the parameter list of the event named by Nome (nullptr when the
    // event is not declared); the caller owns it.
    virtual iModelServicoComponent& EndParametros(std::unique_ptr<rest::TDWParams>& params) = 0;
};

class iModelServicoHost {
  public:
    virtual ~iModelServicoHost() = default;
    virtual iModelServicoHost& Path(const std::string& v) = 0;
    virtual iModelServicoHost& User(const std::string& v) = 0;
    virtual iModelServicoHost& Senha(const std::string& v) = 0;
    virtual iModelServicoHost& Server(const std::string& v) = 0;
    virtual iModelServicoHost& Porta(int v) = 0;
    virtual iModelServicoHost& Protocolo(const std::string& v) = 0;
    // TLS: verify the back office's certificate (on unless a setting says
    // otherwise), optionally against a CA bundle of its own.
    virtual iModelServicoHost& VerificaCertificado(bool v) = 0;
    virtual iModelServicoHost& ArquivoCA(const std::string& v) = 0;
    virtual iModelServicoComponent& EndHost() = 0;
};

class iModelServicoComponent {
  public:
    virtual ~iModelServicoComponent() = default;
    virtual iModelServicoHost& Host() = 0;
    virtual iModelServicoParametros& Parametros() = 0;
    virtual iModelServicoComponent& End() = 0;
    // Sends the prepared event. Clears erro first; never raises for transport
    // failures (an exception of a dataset sink is passed on). True when erro is empty.
    virtual bool Execute(rest::TDWParams* params, std::string& erro, std::string& native) = 0;
};

using iModelServicoComponentPtr = std::shared_ptr<iModelServicoComponent>;
