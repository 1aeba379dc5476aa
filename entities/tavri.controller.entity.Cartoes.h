/*
 * Adapts the Cartoes model entity to the controller interfaces. Setters and Listar/Salvar go to
 * the model, while table-wide work (emptying, transactions, cache, index suspension) runs through
 * the privately inherited base on the same dataset, table "cdcrt000". For a bulk load the base's
 * list of dropped indexes is cleared by BeginTransaction and RollBack, so BeginTransaction has to
 * come before SuspendeIndices.
 */
#pragma once
#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.Cartoes.h"

class iControllerEntityCartoes;

// Builder for one row: each setter returns the same interface so values chain, and EndParametros
// leads back to the entity to run Salvar.
class iControllerEntityCartoesParametros {
  public:
    virtual ~iControllerEntityCartoesParametros() = default;
    virtual iControllerEntityCartoesParametros& Codigo(int v) = 0;
    virtual iControllerEntityCartoesParametros& D_C(const std::string& v) = 0;
    virtual iControllerEntityCartoesParametros& Desc(const std::string& v) = 0;
    virtual iControllerEntityCartoesParametros& Max(int v) = 0;
    virtual iControllerEntityCartoesParametros& Tef(const std::string& v) = 0;
    virtual iControllerEntityCartoesParametros& AdmCod(int v) = 0;
    virtual iControllerEntityCartoesParametros& AdmDsc(const std::string& v) = 0;
    virtual iControllerEntityCartoesParametros& AdmCGC(const std::string& v) = 0;
    virtual iControllerEntityCartoesParametros& Bandeira(int v) = 0;
    virtual iControllerEntityCartoes& EndParametros() = 0;
};

// Listar and Salvar work on the values set through Parametros; the remaining operations act on the
// whole table.
class iControllerEntityCartoes {
  public:
    virtual ~iControllerEntityCartoes() = default;
    virtual TResultSetPtr Listar() = 0;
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
    virtual iControllerEntityCartoesParametros& Parametros() = 0;
};
using iControllerEntityCartoesPtr = std::shared_ptr<iControllerEntityCartoes>;

// The base is inherited privately, so its helpers reach callers only through the overrides listed
// here.
class TControllerEntityCartoes : public iControllerEntityCartoes,
                                 public iControllerEntityCartoesParametros,
                                 private TControllerEntityBase {
  public:
    TControllerEntityCartoes();

    // Each setter writes into the model's own parameter object and returns the controller, so the
    // next setter in a chain lands on the same object.
    iControllerEntityCartoesParametros& Codigo(int v) override {
        FEntity->Parametros().Codigo(v);
        return *this;
    }
    iControllerEntityCartoesParametros& D_C(const std::string& v) override {
        FEntity->Parametros().D_C(v);
        return *this;
    }
    iControllerEntityCartoesParametros& Desc(const std::string& v) override {
        FEntity->Parametros().Desc(v);
        return *this;
    }
    iControllerEntityCartoesParametros& Max(int v) override {
        FEntity->Parametros().Max(v);
        return *this;
    }
    iControllerEntityCartoesParametros& Tef(const std::string& v) override {
        FEntity->Parametros().Tef(v);
        return *this;
    }
    iControllerEntityCartoesParametros& AdmCod(int v) override {
        FEntity->Parametros().AdmCod(v);
        return *this;
    }
    iControllerEntityCartoesParametros& AdmDsc(const std::string& v) override {
        FEntity->Parametros().AdmDsc(v);
        return *this;
    }
    iControllerEntityCartoesParametros& AdmCGC(const std::string& v) override {
        FEntity->Parametros().AdmCGC(v);
        return *this;
    }
    iControllerEntityCartoesParametros& Bandeira(int v) override {
        FEntity->Parametros().Bandeira(v);
        return *this;
    }
    // Returns the same object under the entity interface. No state changes.
    iControllerEntityCartoes& EndParametros() override { return *this; }

    TResultSetPtr Listar() override { return FEntity->Listar(); }
    // Empties the whole table with "delete from cdcrt000". Run it inside the load's transaction so
    // a RollBack brings the rows back.
    bool ZeraArquivo() override { return zeraArquivo("cdcrt000"); }
    bool BeginTransaction() override { return beginTransaction(); }
    bool Commit() override { return commit(); }
    bool RollBack() override { return rollBack(); }
    bool Vacuum() override { return vacuum(); }
    bool CacheCarga(int64_t kib) override { return cacheCarga(kib); }
    // Must name the same table as ZeraArquivo. RefazIndices then recreates whatever this call
    // dropped.
    bool SuspendeIndices() override { return suspendeIndices("cdcrt000"); }
    bool RefazIndices() override { return refazIndices(); }
    bool Salvar() override { return FEntity->Salvar(); }
    std::string ToJSON() override { return ""; }
    iControllerEntityCartoesParametros& Parametros() override { return *this; }

  private:
    // Created from the base's dataset, so the model's writes and the base's transaction share one
    // connection.
    iModelEntityCartoesPtr FEntity;
};
