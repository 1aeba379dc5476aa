/*
 * Adapts the Clientes model entity to the controller interfaces. Field setters go to the model,
 * except that the address arrives as two parts and is joined by EnderecoCliente first. Table-wide
 * operations run through the privately inherited base on table "cdcli000", using the same dataset
 * as the model. The base clears its list of dropped indexes on BeginTransaction and RollBack, so a
 * load follows the order BeginTransaction, ZeraArquivo, SuspendeIndices, Salvar per row,
 * RefazIndices, Commit.
 */
#pragma once
#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.Clientes.h"

class iControllerEntityClientes;

// Builder for one row: each setter returns the same interface so values chain, and EndParametros
// leads back to the entity.
class iControllerEntityClientesParametros {
  public:
    virtual ~iControllerEntityClientesParametros() = default;
    virtual iControllerEntityClientesParametros& Codigo(int v) = 0;
    virtual iControllerEntityClientesParametros& Nom(const std::string& v) = 0;
    virtual iControllerEntityClientesParametros& Fan(const std::string& v) = 0;
    // Street and number: stored as "street , number", or the street alone when
    // there is no number.
    virtual iControllerEntityClientesParametros& Ender(const std::string& rua, const std::string& numero) = 0;
    virtual iControllerEntityClientesParametros& Bai(const std::string& v) = 0;
    virtual iControllerEntityClientesParametros& Cpf(const std::string& v) = 0;
    // Limite and Saldo take Currency, not double, like the other money fields.
    virtual iControllerEntityClientesParametros& Limite(Currency v) = 0;
    virtual iControllerEntityClientesParametros& Saldo(Currency v) = 0;
    virtual iControllerEntityClientes& EndParametros() = 0;
};

// Listar and Salvar use the values set through Parametros; the remaining operations act on the
// whole table.
class iControllerEntityClientes {
  public:
    virtual ~iControllerEntityClientes() = default;
    virtual TResultSetPtr Listar() = 0;
    virtual iControllerEntityClientesParametros& Parametros() = 0;
    virtual bool ZeraArquivo() = 0;
    virtual bool BeginTransaction() = 0;
    virtual bool Commit() = 0;
    virtual bool RollBack() = 0;
    virtual bool Vacuum() = 0;
    // Page cache of the connection for a bulk load: kib > 0 raises it to kib KiB until
    // CacheCarga(0) puts the previous size back.
    virtual bool CacheCarga(int64_t kib) = 0;
    // Inside a load's transaction, after ZeraArquivo: the table's non-unique indexes are
    // dropped, and RefazIndices makes them again before the Commit.
    virtual bool SuspendeIndices() = 0;
    virtual bool RefazIndices() = 0;
    virtual bool Salvar() = 0;
    // The implementation below always answers an empty string.
    virtual std::string ToJSON() = 0;
};
using iControllerEntityClientesPtr = std::shared_ptr<iControllerEntityClientes>;

// "street , number", or the street alone when the number is blank.
std::string EnderecoCliente(const std::string& rua, const std::string& numero);

// The base is inherited privately, so only the overrides below reach it.
class TControllerEntityClientes : public iControllerEntityClientes,
                                  public iControllerEntityClientesParametros,
                                  private TControllerEntityBase {
  public:
    TControllerEntityClientes();

    // Each setter writes into the model's parameter object and returns the controller, so a chain
    // keeps working on the same object.
    iControllerEntityClientesParametros& Codigo(int v) override {
        FEntity->Parametros().Codigo(v);
        return *this;
    }
    iControllerEntityClientesParametros& Nom(const std::string& v) override {
        FEntity->Parametros().Nom(v);
        return *this;
    }
    iControllerEntityClientesParametros& Fan(const std::string& v) override {
        FEntity->Parametros().Fan(v);
        return *this;
    }
    // The model receives one string, already trimmed and joined. Example: ("Rua B", "") becomes
    // "Rua B".
    iControllerEntityClientesParametros& Ender(const std::string& rua, const std::string& numero) override {
        FEntity->Parametros().Ender(EnderecoCliente(rua, numero));
        return *this;
    }
    iControllerEntityClientesParametros& Bai(const std::string& v) override {
        FEntity->Parametros().Bai(v);
        return *this;
    }
    iControllerEntityClientesParametros& Cpf(const std::string& v) override {
        FEntity->Parametros().Cpf(v);
        return *this;
    }
    iControllerEntityClientesParametros& Limite(Currency v) override {
        FEntity->Parametros().Limite(v);
        return *this;
    }
    iControllerEntityClientesParametros& Saldo(Currency v) override {
        FEntity->Parametros().Saldo(v);
        return *this;
    }
    // Same object, seen as the entity interface.
    iControllerEntityClientes& EndParametros() override { return *this; }

    TResultSetPtr Listar() override { return FEntity->Listar(); }
    iControllerEntityClientesParametros& Parametros() override { return *this; }
    // Empties the whole table. Inside the load's transaction, a RollBack restores the rows.
    bool ZeraArquivo() override { return zeraArquivo("cdcli000"); }
    bool BeginTransaction() override { return beginTransaction(); }
    bool Commit() override { return commit(); }
    bool RollBack() override { return rollBack(); }
    bool Vacuum() override { return vacuum(); }
    bool CacheCarga(int64_t kib) override { return cacheCarga(kib); }
    // Uses the same table name as ZeraArquivo, so RefazIndices later rebuilds exactly what was
    // dropped here.
    bool SuspendeIndices() override { return suspendeIndices("cdcli000"); }
    bool RefazIndices() override { return refazIndices(); }
    bool Salvar() override { return FEntity->Salvar(); }
    std::string ToJSON() override { return ""; }

  private:
    // Built from the base's dataset, so the model's inserts take part in the transaction that
    // BeginTransaction opened.
    iModelEntityClientesPtr FEntity;
};
