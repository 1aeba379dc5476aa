#pragma once
// What TEcf works with, given once at construction: the operator port, the clock, the
// transaction database, the device factories and the installation root (config.ini,
// cabec.dat, the log, tmp and CFe folders), and who is told when the core changed the
// system record or read the settings. Every field is required: main() builds the record
// once from what the program owns (app/PRezARA.cpp), a test from its own root, script,
// clock and connection (tests/support/DependenciasTeste.h). TEcf refuses a record with a
// field missing, naming it.
//
// A worker that issues documents off the screen thread gives the core a connection of its
// own and its own sistemaAlterado and configuracaoLida, so it never touches the screen
// thread's data module; a test gives its own script of answers and its own clock.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/DateTime.h"
#include "common/Pastas.h"
#include "common/Paths.h"  // kept for the units that reach it through uEcf.h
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

// The first field a record lacks (Nenhuma: complete).
enum class TFaltaDependencia : int {
    Nenhuma = 0,
    Operador,
    Sistema,
    Banco,
    Dispositivos,  // any of the five device factories
    Raiz,
    SistemaAlterado,
    ConfiguracaoLida,
    SaldoCliente,
};

// The field's name, for messages and logs ("operador", "banco" ...).
std::string NomeDaFalta(TFaltaDependencia f);

// What TEcf's constructor raises for an incomplete record: the field it lacks and the
// message "Núcleo fiscal sem <campo>".
class TDependenciasIncompletas : public std::invalid_argument {
  public:
    explicit TDependenciasIncompletas(TFaltaDependencia f);
    TFaltaDependencia falta() const { return falta_; }

  private:
    TFaltaDependencia falta_;
};

struct TDependenciasEcf {
    IOperadorPtr operador;
    ISistemaPtr sistema;
    TSQLiteConexaoPtr banco;
    // Every member: the factory of that device (IDispositivos.h).
    TFabricaDispositivos dispositivos;
    // The installation root, without a trailing slash.
    std::string raiz;
    // Told when the core changed the system record (cdsis000) or is about to read it, so a
    // copy kept elsewhere is read again.
    std::function<void()> sistemaAlterado;
    // Told what IdEcf read for the screens.
    std::function<void(const TConfiguracaoLida&)> configuracaoLida;
    // The back office's balance of a customer's account: 0 with the balance in `saldo`,
    // anything else when it is not known (no connection); may raise.
    std::function<int(int cliente, double& saldo)> saldoCliente;

    // The first field missing; Nenhuma when every one is there.
    [[nodiscard]] TFaltaDependencia Falta() const;

    IOperador& Op() const { return *operador; }
    // The clock's reading: an instant. TEcf::AgoraLegal turns it into the emitter's legal time.
    std::chrono::system_clock::time_point Instante() const { return sistema->Agora(); }
    const TSQLiteConexaoPtr& Banco() const { return banco; }
    const TFabricaDispositivos& Dispositivos() const { return dispositivos; }
    TPastas Pastas() const { return TPastas(raiz); }
    void SistemaAlterado() const { sistemaAlterado(); }
    void ConfiguracaoLida(const TConfiguracaoLida& c) const { configuracaoLida(c); }
    [[nodiscard]] int SaldoCliente(int cliente, double& saldo) const { return saldoCliente(cliente, saldo); }
};

class TDM;
// The data module's part of a record: its connection, its AtualizaSis when the system
// record changed, its fields (SrvPDV, fil, DspFiscal, ecf) for what IdEcf read and its
// back-office balance of a customer. `dm` outlives the core.
void LigaAoDM(TDependenciasEcf& d, TDM& dm);
