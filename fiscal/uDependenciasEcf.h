#pragma once
// What TEcf works with, given once at construction: the operator port, the clock, the
// transaction database, the device factories and the installation root (config.ini,
// cabec.dat, the log, tmp and CFe folders). A field left empty is the running program's
// own: the process's root, the device factories installed for the process, the operator
// port the front end installed (looked up at each call, since the front end installs it
// after the core's objects exist), the system port's clock, and the data module's
// connection once the data module exists (before that, a connection opened on tavri.dat
// for the call).
//
// A worker that issues documents off the screen thread gives the core a connection of its
// own and its own sistemaAlterado and configuracaoLida, so it never touches the screen
// thread's data module; a test gives its own script of answers and its own clock.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/DateTime.h"
#include "common/Pastas.h"
#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "common/ports/ISistema.h"
#include "common/uStructs.h"
#include "fiscal/IDispositivos.h"
#include "store/SQLiteConexao.h"

// What IdEcf read that the screens take from the data module: the back-office servers and
// the branch first, then the fiscal device's kind and the terminal number. Each call carries
// what is known at that point.
struct TConfiguracaoLida {
    std::optional<TSrvPDV> servidores;
    std::optional<int> filial;
    std::optional<std::string> dispositivo;  // "SAT", "NFC" or "ECF"
    std::optional<int> terminal;
};

struct TDependenciasEcf {
    IOperadorPtr operador;
    ISistemaPtr sistema;
    TSQLiteConexaoPtr banco;
    // Each empty member: the process's factory of that device.
    TFabricaDispositivos dispositivos;
    // The installation root; empty: the process's (Caminhos::Raiz, looked up at each call).
    std::string raiz;
    // Told when the core changed the system record (cdsis000) or is about to read it, so a
    // copy kept elsewhere is read again; empty: the data module's qrSis, once it exists.
    std::function<void()> sistemaAlterado;
    // Told what IdEcf read for the screens; empty: written into the data module, once it
    // exists.
    std::function<void(const TConfiguracaoLida&)> configuracaoLida;

    IOperador& Op() const { return operador ? *operador : Operador(); }
    // The clock's reading: an instant. TEcf::AgoraLegal turns it into the emitter's legal time.
    std::chrono::system_clock::time_point Instante() const;
    // The connection of a call: never null (the database file is opened when nothing else
    // is there). Raises what opening the file raises.
    TSQLiteConexaoPtr Banco() const;
    TFabricaDispositivos Dispositivos() const;
    TPastas Pastas() const { return TPastas(raiz.empty() ? Caminhos::Raiz() : raiz); }
    void SistemaAlterado() const;
    void ConfiguracaoLida(const TConfiguracaoLida& c) const;
};
