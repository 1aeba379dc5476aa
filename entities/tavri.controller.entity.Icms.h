/*
 * Presents the Icms table as one object behind two fluent interfaces. One is a setter chain whose
 * calls hand each value to the model's parameters; the other is the main interface for listing,
 * saving, JSON output and table maintenance. Parametros and EndParametros both return this same
 * object, so Parametros().Codigo(1).Desc(d).EndParametros().Salvar() is one chain. Record work
 * goes to the model in FEntity, while transaction, cache and index calls go to the private base
 * with cdicm000 as the table name.
 */
#pragma once
#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.Icms.h"

// Declared ahead so EndParametros can return the main interface before its definition.
class iControllerEntityIcms;

class iControllerEntityIcmsParametros {
  public:
    virtual ~iControllerEntityIcmsParametros() = default;
    virtual iControllerEntityIcmsParametros& Codigo(int v) = 0;
    virtual iControllerEntityIcmsParametros& Desc(const std::string& v) = 0;
    virtual iControllerEntityIcmsParametros& Base(double v) = 0;
    virtual iControllerEntityIcmsParametros& Aliq(double v) = 0;
    virtual iControllerEntityIcmsParametros& Imp(const std::string& v) = 0;
    virtual iControllerEntityIcmsParametros& Smp(const std::string& v) = 0;
    // Ends the setter chain; the implementation returns the same object, now as the main
    // interface.
    virtual iControllerEntityIcms& EndParametros() = 0;
};

class iControllerEntityIcms {
  public:
    virtual ~iControllerEntityIcms() = default;
    virtual TResultSetPtr Listar() = 0;
    virtual iControllerEntityIcmsParametros& Parametros() = 0;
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
    virtual std::string ToJSON() = 0;
};
using iControllerEntityIcmsPtr = std::shared_ptr<iControllerEntityIcms>;

// Private base: its connection helpers reach callers only through the overrides below.
class TControllerEntityIcms : public iControllerEntityIcms,
                              public iControllerEntityIcmsParametros,
                              private TControllerEntityBase {
  public:
    // The private base is built before FEntity, so the base's FDataSet already exists when the
    // .cpp passes it to the model factory.
    TControllerEntityIcms();

    // No setter keeps a copy here; the value lives in the model's parameter set, and returning
    // *this keeps the chain going.
    iControllerEntityIcmsParametros& Codigo(int v) override {
        FEntity->Parametros().Codigo(v);
        return *this;
    }
    iControllerEntityIcmsParametros& Desc(const std::string& v) override {
        FEntity->Parametros().Desc(v);
        return *this;
    }
    iControllerEntityIcmsParametros& Base(double v) override {
        FEntity->Parametros().Base(v);
        return *this;
    }
    iControllerEntityIcmsParametros& Aliq(double v) override {
        FEntity->Parametros().Aliq(v);
        return *this;
    }
    iControllerEntityIcmsParametros& Imp(const std::string& v) override {
        FEntity->Parametros().Imp(v);
        return *this;
    }
    iControllerEntityIcmsParametros& Smp(const std::string& v) override {
        FEntity->Parametros().Smp(v);
        return *this;
    }
    iControllerEntityIcms& EndParametros() override { return *this; }

    TResultSetPtr Listar() override { return FEntity->Listar(); }
    iControllerEntityIcmsParametros& Parametros() override { return *this; }
    bool ZeraArquivo() override { return zeraArquivo("cdicm000"); }
    bool BeginTransaction() override { return beginTransaction(); }
    bool Commit() override { return commit(); }
    bool RollBack() override { return rollBack(); }
    bool Vacuum() override { return vacuum(); }
    bool CacheCarga(int64_t kib) override { return cacheCarga(kib); }
    // Uses the same table name as ZeraArquivo; both must change together if the table is renamed.
    bool SuspendeIndices() override { return suspendeIndices("cdicm000"); }
    bool RefazIndices() override { return refazIndices(); }
    bool Salvar() override { return FEntity->Salvar(); }
    std::string ToJSON() override { return FEntity->ToJSON(); }

  private:
    // Model built on the base's dataset; every setter, Listar, Salvar and ToJSON forward to it.
    iModelEntityIcmsPtr FEntity;
};
