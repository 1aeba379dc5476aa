/*
 * Declares the card-type model entity: setters keep each field in the object, Salvar writes them
 * all as one row, and Listar reads rows back through the same dataset. Fields keep their values
 * between saves, so a field not set again is written with its earlier value or default.
 */
#pragma once
// Card types received from the back office (cdcrt000 of the transaction
// database): debit or credit, description, maximum instalments, card-terminal
// flag, acquirer and brand.
#include <memory>
#include <string>

#include "store/tavri.model.conexoes.interfaces.h"

// Forward declaration so EndParametros can return the entity interface declared below.
class iModelEntityCartoes;

class iModelEntityCartoesParametros {
  public:
    virtual ~iModelEntityCartoesParametros() = default;
    virtual iModelEntityCartoesParametros& Codigo(int v) = 0;
    virtual iModelEntityCartoesParametros& D_C(const std::string& v) = 0;
    virtual iModelEntityCartoesParametros& Desc(const std::string& v) = 0;
    virtual iModelEntityCartoesParametros& Max(int v) = 0;
    virtual iModelEntityCartoesParametros& Tef(const std::string& v) = 0;
    virtual iModelEntityCartoesParametros& AdmCod(int v) = 0;
    virtual iModelEntityCartoesParametros& AdmDsc(const std::string& v) = 0;
    virtual iModelEntityCartoesParametros& AdmCGC(const std::string& v) = 0;
    // Zero or less means not given: Salvar binds null, and the row gets the column default through
    // coalesce.
    virtual iModelEntityCartoesParametros& Bandeira(int v) = 0;
    virtual iModelEntityCartoes& EndParametros() = 0;
};

class iModelEntityCartoes {
  public:
    virtual ~iModelEntityCartoes() = default;
    // Every card type, or the one of Codigo when set, by description.
    virtual TResultSetPtr Listar() = 0;
    // Uses replace into, so a row clashing on a unique key is replaced; text fields pass through
    // TrimSQL first.
    virtual bool Salvar() = 0;
    virtual std::string ToJSON() = 0;
    virtual iModelEntityCartoesParametros& Parametros() = 0;
};
using iModelEntityCartoesPtr = std::shared_ptr<iModelEntityCartoes>;

class TModelEntityCartoes : public iModelEntityCartoes, public iModelEntityCartoesParametros {
  public:
    explicit TModelEntityCartoes(iModelDataSetPtr ds) : FDataSet(std::move(ds)) {}

    iModelEntityCartoesParametros& Codigo(int v) override {
        FCodigo = v;
        return *this;
    }
    iModelEntityCartoesParametros& D_C(const std::string& v) override {
        FD_C = v;
        return *this;
    }
    iModelEntityCartoesParametros& Desc(const std::string& v) override {
        FDesc = v;
        return *this;
    }
    iModelEntityCartoesParametros& Max(int v) override {
        FMax = v;
        return *this;
    }
    iModelEntityCartoesParametros& Tef(const std::string& v) override {
        FTef = v;
        return *this;
    }
    iModelEntityCartoesParametros& AdmCod(int v) override {
        FAdmCod = v;
        return *this;
    }
    iModelEntityCartoesParametros& AdmDsc(const std::string& v) override {
        FAdmDsc = v;
        return *this;
    }
    iModelEntityCartoesParametros& AdmCGC(const std::string& v) override {
        FAdmCGC = v;
        return *this;
    }
    iModelEntityCartoesParametros& Bandeira(int v) override {
        FBandeira = v;
        return *this;
    }
    iModelEntityCartoes& EndParametros() override { return *this; }

    TResultSetPtr Listar() override;
    bool Salvar() override;
    // Always the empty string; no fields are serialised.
    std::string ToJSON() override { return ""; }
    iModelEntityCartoesParametros& Parametros() override { return *this; }

  private:
    iModelDataSetPtr FDataSet;
    // Listar filters on CrtCod through TFiltroSQL::inteiro with this value; 0 is the default
    // before Codigo is called.
    int FCodigo = 0;
    std::string FD_C, FDesc;
    // FMax and FAdmCod are bound as given, without trimming or checks.
    int FMax = 0;
    std::string FTef;
    int FAdmCod = 0;
    std::string FAdmDsc, FAdmCGC;
    int FBandeira = 0;
};
