/*
 * Presents the Motivos table as one object that is both a fluent setter chain and the main
 * interface for listing, saving, JSON output and table maintenance. Each setter passes its value
 * on to the model's parameters and returns the builder. EndParametros and Parametros return this
 * same object, switching only the interface. Record operations go to the model in FEntity, and
 * transaction, cache and index calls go to the private base with cdmot000 as the table.
 */
#pragma once
#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.Motivos.h"

// Declared ahead for the return type of EndParametros.
class iControllerEntityMotivos;

class iControllerEntityMotivosParametros {
  public:
    virtual ~iControllerEntityMotivosParametros() = default;
    virtual iControllerEntityMotivosParametros& Codigo(int v) = 0;
    virtual iControllerEntityMotivosParametros& Descricao(const std::string& v) = 0;
    virtual iControllerEntityMotivosParametros& Cancel(const std::string& v) = 0;
    virtual iControllerEntityMotivosParametros& Desconto(const std::string& v) = 0;
    // Returns to the main interface so a chain can end in Salvar or Listar.
    virtual iControllerEntityMotivos& EndParametros() = 0;
};

class iControllerEntityMotivos {
  public:
    virtual ~iControllerEntityMotivos() = default;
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
    virtual std::string ToJSON() = 0;
    virtual iControllerEntityMotivosParametros& Parametros() = 0;
};
using iControllerEntityMotivosPtr = std::shared_ptr<iControllerEntityMotivos>;

// Inherits the base privately, so only the overrides below expose its transaction, cache and index
// helpers.
class TControllerEntityMotivos : public iControllerEntityMotivos,
                                 public iControllerEntityMotivosParametros,
                                 private TControllerEntityBase {
  public:
    // Defined in the .cpp with TBanco::Dat; the base is built before FEntity, so FDataSet is ready
    // for the model.
    TControllerEntityMotivos();

    // Forwards to the model's parameters and returns *this for the next setter.
    iControllerEntityMotivosParametros& Codigo(int v) override {
        FEntity->Parametros().Codigo(v);
        return *this;
    }
    iControllerEntityMotivosParametros& Descricao(const std::string& v) override {
        FEntity->Parametros().Descricao(v);
        return *this;
    }
    iControllerEntityMotivosParametros& Cancel(const std::string& v) override {
        FEntity->Parametros().Cancel(v);
        return *this;
    }
    iControllerEntityMotivosParametros& Desconto(const std::string& v) override {
        FEntity->Parametros().Desconto(v);
        return *this;
    }
    iControllerEntityMotivos& EndParametros() override { return *this; }

    TResultSetPtr Listar() override { return FEntity->Listar(); }
    // cdmot000 is named twice, here and in SuspendeIndices; both calls must act on the same table.
    bool ZeraArquivo() override { return zeraArquivo("cdmot000"); }
    bool BeginTransaction() override { return beginTransaction(); }
    bool Commit() override { return commit(); }
    bool RollBack() override { return rollBack(); }
    bool Vacuum() override { return vacuum(); }
    bool CacheCarga(int64_t kib) override { return cacheCarga(kib); }
    bool SuspendeIndices() override { return suspendeIndices("cdmot000"); }
    bool RefazIndices() override { return refazIndices(); }
    bool Salvar() override { return FEntity->Salvar(); }
    std::string ToJSON() override { return FEntity->ToJSON(); }
    iControllerEntityMotivosParametros& Parametros() override { return *this; }

  private:
    // Model on the base's dataset that holds the parameters and does the record work.
    iModelEntityMotivosPtr FEntity;
};
