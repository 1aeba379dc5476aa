#pragma once
// Where the back office is and how the terminal authenticates to it.
//
// config.ini, section "SERVER":
//   PRIMARIO              host of the back office ("LocalHost")
//   DEBUG                 first letter "S" (upper case only): talk to LocalHost at the path root ("NAO")
//   USUARIO, SENHA        basic-authentication credentials (the terminal's long-standing values);
//                         never logged or shown
//   PROTOCOLO             "http" or "https" ("http")
//   VERIFICA CERTIFICADO  "N" accepts any TLS certificate ("S")
//   CERTIFICADO CA        CA bundle for a back office with a certificate of its own ("")
//   PORTA                 the services' port (55407); another value only for a back office
//                         (or a test's stand-in) listening elsewhere
#include <functional>
#include <string>

constexpr int kPortaServicos = 55407;

struct TCfgServidor {
    std::string Primario = "LocalHost";
    std::string Debug = "NAO";
    std::string Usuario;
    std::string Senha;
    std::string Protocolo = "http";
    bool VerificaCertificado = true;
    std::string ArquivoCA;
    int Porta = kPortaServicos;
};

// Built-in credentials, used when config.ini does not override them.
const char* UsuarioServicoPadrao();
const char* SenhaServicoPadrao();

// Reads section "SERVER" of the given INI file; a missing file or key gives the defaults.
TCfgServidor LeCfgServidor(const std::string& arquivoIni);

// The settings in force: LeCfgServidor(config.ini of the installation), read
// anew on every call, unless a source was installed.
TCfgServidor CfgServidor();
// Installs another source of settings (tests point it at their own server);
// an empty function restores config.ini.
void DefineFonteCfgServidor(std::function<TCfgServidor()> fonte);

// User, password and protocol of the back-office services.
void UserPassAuth(std::string& user, std::string& pass, std::string& prot);
