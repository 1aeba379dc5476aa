#pragma once
// The back-office operations as the terminal sees them.
//
// Every call follows one pattern: prepare the event, set the in-parameters,
// execute, strip one leading and one trailing double quote from the native
// result, and count the call as executed only when there was no error and the
// native result is exactly "OK". Out-parameters are read only then.
// Messages built from a failed call are always error + " - " + native.
#include <memory>
#include <string>

#include "common/Currency.h"
#include "platform/rest/DWDataSet.h"

class iModelServico {
  public:
    virtual ~iModelServico() = default;
    virtual iModelServico& Execute() { return *this; }
    virtual void Native(std::string& v) const = 0;
    virtual void Erro(std::string& v) const = 0;
    // Text of the downloaded table (the load service only).
    virtual void lista(std::string& v) const = 0;
    virtual bool Executou() const = 0;
};

class iModelServicoLogin {
  public:
    virtual ~iModelServicoLogin() = default;
    virtual iModelServicoLogin& Sistema(const std::string& v) = 0;
    virtual iModelServicoLogin& Identif(const std::string& v) = 0;
    virtual iModelServicoLogin& Token(const std::string& v) = 0;
    virtual void getToken(std::string& v) const = 0;
    virtual iModelServico& Servico() = 0;
    // True when a token came back.
    virtual bool LoginIOT() = 0;
    virtual bool Logout() = 0;
};

// The master-data downloads. Without a sink the table is kept in memory
// (Tabela(), lista()); with a sink its rows are handed over one by one as they
// arrive, and only after the server's "Result" said "OK". A download that
// fails after rows reached the sink returns false: the sink's receiver must
// discard what it got (store the rows inside a transaction and roll it back).
class iModelServicoCargaInicial {
  public:
    virtual ~iModelServicoCargaInicial() = default;
    virtual iModelServicoCargaInicial& Token(const std::string& v) = 0;
    virtual bool Produtos(rest::IDataSetSink* sink = nullptr) = 0;
    virtual bool ICMS(rest::IDataSetSink* sink = nullptr) = 0;
    virtual bool Unidades(rest::IDataSetSink* sink = nullptr) = 0;
    virtual bool CargaInicialPDVJa() = 0;
    virtual bool Clientes(rest::IDataSetSink* sink = nullptr) = 0;
    virtual bool Usuarios(rest::IDataSetSink* sink = nullptr) = 0;
    virtual bool Cartoes(rest::IDataSetSink* sink = nullptr) = 0;
    virtual bool Motivos(rest::IDataSetSink* sink = nullptr) = 0;
    // The table of the last download made without a sink.
    virtual const rest::TTabela& Tabela() const = 0;
    virtual iModelServico& Servico() = 0;
};

class iModelServicoServidor {
  public:
    virtual ~iModelServicoServidor() = default;
    virtual void getSrvDH(std::string& v) const = 0;
    virtual void getSrvVersao(std::string& v) const = 0;
};

class iModelServicoSistema {
  public:
    virtual ~iModelServicoSistema() = default;
    virtual iModelServicoServidor& getServidor() = 0;
    virtual iModelServico& Servico() = 0;
    virtual bool Servidor() = 0;
};

class iModelServicoClientes {
  public:
    virtual ~iModelServicoClientes() = default;
    virtual iModelServicoClientes& Token(const std::string& v) = 0;
    virtual iModelServicoClientes& Filial(int v) = 0;
    virtual iModelServicoClientes& Cliente(int v) = 0;
    virtual iModelServicoClientes& Data(const std::string& v) = 0;
    virtual void getSaldoCC(Currency& v) const = 0;
    virtual bool SaldoCC() = 0;
    virtual iModelServico& Servico() = 0;
};

// Comanda lookup (event "ComandaPDV" of the comandas service).
class iModelServicoComandas {
  public:
    virtual ~iModelServicoComandas() = default;
    virtual iModelServicoComandas& Token(const std::string& v) = 0;
    virtual iModelServicoComandas& Filial(int v) = 0;
    virtual iModelServicoComandas& Comanda(int v) = 0;
    // Order number behind the comanda (0 when there is none), its date-time
    // "yyyymmddhhnnss" and its lines (OrcSeq, OrcQtd, PreDsc, OrcEmb,
    // OrcEmbQtd, OrcVnd, OrcTot, PreCba).
    virtual int getPedido() const = 0;
    virtual std::string getData() const = 0;
    // The terminal that already took the comanda (then no order and no lines come); 0 when
    // it is free, taken by this terminal, or the back office does not say.
    virtual int getEmUso() const = 0;
    virtual const rest::TTabela& Linhas() const = 0;
    virtual bool Consulta() = 0;
    virtual iModelServico& Servico() = 0;
};

using iModelServicoLoginPtr = std::shared_ptr<iModelServicoLogin>;
using iModelServicoCargaInicialPtr = std::shared_ptr<iModelServicoCargaInicial>;
using iModelServicoSistemaPtr = std::shared_ptr<iModelServicoSistema>;
using iModelServicoClientesPtr = std::shared_ptr<iModelServicoClientes>;
using iModelServicoComandasPtr = std::shared_ptr<iModelServicoComandas>;
