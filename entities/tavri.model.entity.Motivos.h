/*
 * Declares the reason entity as a chained setter interface ending in EndParametros, a query
 * interface, and TModelEntityMotivos, which implements both over a shared data set. Parametros
 * returns the same object, so a caller sets the code, description and the two flags and then
 * lists, saves or writes JSON from those fields. Codigo is the key that Salvar replaces. The two
 * flags both filter Listar and are stored as MotCnc and MotDes.
 */
#pragma once
// Reasons for cancelling or discounting (cdmot000 of the transaction database),
// received from the back office.
#include <memory>
#include <string>

#include "store/tavri.model.conexoes.interfaces.h"

class iModelEntityMotivos;

class iModelEntityMotivosParametros {
  public:
    virtual ~iModelEntityMotivosParametros() = default;
    virtual iModelEntityMotivosParametros& Codigo(int v) = 0;
    virtual iModelEntityMotivosParametros& Descricao(const std::string& v) = 0;
    // "S" for a cancellation reason; Listar keeps only those when "S".
    virtual iModelEntityMotivosParametros& Cancel(const std::string& v) = 0;
    // "S" for a discount reason; Listar keeps only those when "S".
    virtual iModelEntityMotivosParametros& Desconto(const std::string& v) = 0;
    virtual iModelEntityMotivos& EndParametros() = 0;
};

class iModelEntityMotivos {
  public:
    virtual ~iModelEntityMotivos() = default;
    virtual TResultSetPtr Listar() = 0;
    virtual bool Salvar() = 0;
    virtual std::string ToJSON() = 0;
    virtual iModelEntityMotivosParametros& Parametros() = 0;
};
using iModelEntityMotivosPtr = std::shared_ptr<iModelEntityMotivos>;

// The fields set here are what Salvar stores and what ToJSON writes under the column names. They
// keep their values across calls, so flags set for one Listar still filter the next.
class TModelEntityMotivos : public iModelEntityMotivos, public iModelEntityMotivosParametros {
  public:
    explicit TModelEntityMotivos(iModelDataSetPtr ds) : FDataSet(std::move(ds)) {}

    iModelEntityMotivosParametros& Codigo(int v) override {
        FCodigo = v;
        return *this;
    }
    iModelEntityMotivosParametros& Descricao(const std::string& v) override {
        FDescricao = v;
        return *this;
    }
    iModelEntityMotivosParametros& Cancel(const std::string& v) override {
        FCancel = v;
        return *this;
    }
    iModelEntityMotivosParametros& Desconto(const std::string& v) override {
        FDesconto = v;
        return *this;
    }
    iModelEntityMotivos& EndParametros() override { return *this; }

    TResultSetPtr Listar() override;
    bool Salvar() override;
    std::string ToJSON() override;
    iModelEntityMotivosParametros& Parametros() override { return *this; }

  private:
    iModelDataSetPtr FDataSet;
    int FCodigo = 0;
    std::string FDescricao, FCancel, FDesconto;
};
