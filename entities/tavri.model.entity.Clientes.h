/*
 * Declares the customer model entity: setters keep each field in the object, Salvar writes them as
 * one row, and Listar reads rows back through the shared dataset. Fields are never reset, so a
 * second Salvar reuses every field not set again.
 */
#pragma once
// Customers received from the back office (cdcli000 of the transaction database).
#include <memory>
#include <string>

#include "common/Currency.h"
#include "store/tavri.model.conexoes.interfaces.h"

// Forward declaration so EndParametros can return the entity interface declared below.
class iModelEntityClientes;

class iModelEntityClientesParametros {
  public:
    virtual ~iModelEntityClientesParametros() = default;
    virtual iModelEntityClientesParametros& Codigo(int v) = 0;
    virtual iModelEntityClientesParametros& Nom(const std::string& v) = 0;
    virtual iModelEntityClientesParametros& Fan(const std::string& v) = 0;
    // The whole address text as stored.
    virtual iModelEntityClientesParametros& Ender(const std::string& v) = 0;
    virtual iModelEntityClientesParametros& Bai(const std::string& v) = 0;
    // Cpf is set after Ender here but bound before it in Salvar, matching the CliCpf,CliEnd column
    // order.
    virtual iModelEntityClientesParametros& Cpf(const std::string& v) = 0;
    virtual iModelEntityClientesParametros& Limite(Currency v) = 0;
    virtual iModelEntityClientesParametros& Saldo(Currency v) = 0;
    virtual iModelEntityClientes& EndParametros() = 0;
};

class iModelEntityClientes {
  public:
    virtual ~iModelEntityClientes() = default;
    // Every customer, or the one of Codigo when set, by name.
    virtual TResultSetPtr Listar() = 0;
    // Replaces any row clashing on a unique key of cdcli000.
    virtual bool Salvar() = 0;
    virtual std::string ToJSON() = 0;
    virtual iModelEntityClientesParametros& Parametros() = 0;
};
using iModelEntityClientesPtr = std::shared_ptr<iModelEntityClientes>;

class TModelEntityClientes : public iModelEntityClientes, public iModelEntityClientesParametros {
  public:
    explicit TModelEntityClientes(iModelDataSetPtr ds) : FDataSet(std::move(ds)) {}

    iModelEntityClientesParametros& Codigo(int v) override {
        FCodigo = v;
        return *this;
    }
    iModelEntityClientesParametros& Nom(const std::string& v) override {
        FNom = v;
        return *this;
    }
    iModelEntityClientesParametros& Fan(const std::string& v) override {
        FFan = v;
        return *this;
    }
    iModelEntityClientesParametros& Ender(const std::string& v) override {
        FEnder = v;
        return *this;
    }
    iModelEntityClientesParametros& Bai(const std::string& v) override {
        FBai = v;
        return *this;
    }
    iModelEntityClientesParametros& Cpf(const std::string& v) override {
        FCpf = v;
        return *this;
    }
    iModelEntityClientesParametros& Limite(Currency v) override {
        FLimite = v.ToDouble();
        return *this;
    }
    iModelEntityClientesParametros& Saldo(Currency v) override {
        FSaldo = v.ToDouble();
        return *this;
    }
    iModelEntityClientes& EndParametros() override { return *this; }

    TResultSetPtr Listar() override;
    bool Salvar() override;
    // Always returns an empty string.
    std::string ToJSON() override { return ""; }
    iModelEntityClientesParametros& Parametros() override { return *this; }

  private:
    iModelDataSetPtr FDataSet;
    // Default 0 until Codigo is called; Listar filters on CliCod with this value.
    int FCodigo = 0;
    std::string FNom, FFan, FEnder, FBai, FCpf;
    // Doubles, not Currency: the conversion happens once, in the setters.
    double FLimite = 0;
    double FSaldo = 0;
};
