/*
 * Declares the Unid controller as two interfaces implemented by one class. Field setters go to a
 * model entity's parameters, and Listar, Salvar and ToJSON go to that entity. Table work
 * (clearing, transactions, vacuum, page cache, indexes) goes to the privately inherited
 * TControllerEntityBase on table cdund000. Parametros() and EndParametros() return the same object
 * seen through the other interface, so a caller sets fields in a chain and then saves.
 */
#pragma once
#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.Unid.h"

// Forward declaration, so EndParametros below can return the controller interface before it is
// declared.
class iControllerEntityUnid;

class iControllerEntityUnidParametros {
  public:
    virtual ~iControllerEntityUnidParametros() = default;
    virtual iControllerEntityUnidParametros& Codigo(const std::string& v) = 0;
    virtual iControllerEntityUnidParametros& Desc(const std::string& v) = 0;
    virtual iControllerEntityUnidParametros& Tipo(const std::string& v) = 0;
    virtual iControllerEntityUnid& EndParametros() = 0;
};

class iControllerEntityUnid {
  public:
    virtual ~iControllerEntityUnid() = default;
    virtual TResultSetPtr Listar() = 0;
    virtual iControllerEntityUnidParametros& Parametros() = 0;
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
using iControllerEntityUnidPtr = std::shared_ptr<iControllerEntityUnid>;

// Private inheritance keeps the base's lowercase helpers off the public interfaces; callers reach
// them only through the overrides below.
class TControllerEntityUnid : public iControllerEntityUnid,
                              public iControllerEntityUnidParametros,
                              private TControllerEntityBase {
  public:
    TControllerEntityUnid();

    // Each setter stores the value in the model entity and returns this same object, so setters
    // chain until EndParametros.
    iControllerEntityUnidParametros& Codigo(const std::string& v) override {
        FEntity->Parametros().Codigo(v);
        return *this;
    }
    iControllerEntityUnidParametros& Desc(const std::string& v) override {
        FEntity->Parametros().Desc(v);
        return *this;
    }
    iControllerEntityUnidParametros& Tipo(const std::string& v) override {
        FEntity->Parametros().Tipo(v);
        return *this;
    }
    iControllerEntityUnid& EndParametros() override { return *this; }

    TResultSetPtr Listar() override { return FEntity->Listar(); }
    iControllerEntityUnidParametros& Parametros() override { return *this; }
    // ZeraArquivo and SuspendeIndices name the same table, cdund000; a change of table name must
    // reach both.
    bool ZeraArquivo() override { return zeraArquivo("cdund000"); }
    bool BeginTransaction() override { return beginTransaction(); }
    bool Commit() override { return commit(); }
    bool RollBack() override { return rollBack(); }
    bool Vacuum() override { return vacuum(); }
    bool CacheCarga(int64_t kib) override { return cacheCarga(kib); }
    bool SuspendeIndices() override { return suspendeIndices("cdund000"); }
    bool RefazIndices() override { return refazIndices(); }
    bool Salvar() override { return FEntity->Salvar(); }
    std::string ToJSON() override { return FEntity->ToJSON(); }

  private:
    iModelEntityUnidPtr FEntity;
};
