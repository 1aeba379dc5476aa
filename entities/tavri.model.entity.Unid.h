/*
 * One unit record over a dataset: the parameter interface stores code, description and kind, and
 * the entity lists or writes units from those values. TModelEntityUnid implements both interfaces
 * on one object, so Parametros() returns that object and EndParametros() leads back to it; set the
 * values first, then call Listar or Salvar.
 */
#pragma once
// Units of the item database (cdund000): code, description and kind.
#include <memory>
#include <string>

#include "store/tavri.model.conexoes.interfaces.h"

// Declared ahead because EndParametros returns the entity before its class is defined.
class iModelEntityUnid;

class iModelEntityUnidParametros {
  public:
    virtual ~iModelEntityUnidParametros() = default;
    virtual iModelEntityUnidParametros& Codigo(const std::string& v) = 0;
    virtual iModelEntityUnidParametros& Desc(const std::string& v) = 0;
    virtual iModelEntityUnidParametros& Tipo(const std::string& v) = 0;
    virtual iModelEntityUnid& EndParametros() = 0;
};

class iModelEntityUnid {
  public:
    virtual ~iModelEntityUnid() = default;
    // Every unit, or the one of Codigo when set, by description.
    virtual TResultSetPtr Listar() = 0;
    virtual iModelEntityUnidParametros& Parametros() = 0;
    virtual bool Salvar() = 0;
    virtual std::string ToJSON() = 0;
};
using iModelEntityUnidPtr = std::shared_ptr<iModelEntityUnid>;

class TModelEntityUnid : public iModelEntityUnid, public iModelEntityUnidParametros {
  public:
    explicit TModelEntityUnid(iModelDataSetPtr ds) : FDataSet(std::move(ds)) {}

    iModelEntityUnidParametros& Codigo(const std::string& v) override {
        FCodigo = v;
        return *this;
    }
    iModelEntityUnidParametros& Desc(const std::string& v) override {
        FDesc = v;
        return *this;
    }
    iModelEntityUnidParametros& Tipo(const std::string& v) override {
        FTipo = v;
        return *this;
    }
    iModelEntityUnid& EndParametros() override { return *this; }

    TResultSetPtr Listar() override;
    iModelEntityUnidParametros& Parametros() override { return *this; }
    bool Salvar() override;
    std::string ToJSON() override { return ""; }

  private:
    iModelDataSetPtr FDataSet;
    // FCodigo feeds both Listar and Salvar; FDesc and FTipo feed only Salvar.
    std::string FCodigo, FDesc, FTipo;
};
