/*
 * Declares the ICMS entity as two interfaces and one class that implements both over a shared data
 * set. One interface holds chained setters that end in EndParametros, and the other holds the
 * queries. Parametros and EndParametros return the same object, so a caller can set fields and
 * then list or save in one chain, as in Parametros().Codigo(1).Aliq(18).EndParametros().Salvar().
 * Fields keep their values between calls until they are set again.
 */
#pragma once
// ICMS rows of the item database (cdicm000): code, description, base figure
// (100 = the whole line), rate and the two-character tax code of the device.
#include <memory>
#include <string>

#include "store/tavri.model.conexoes.interfaces.h"

class iModelEntityIcms;

class iModelEntityIcmsParametros {
  public:
    virtual ~iModelEntityIcmsParametros() = default;
    virtual iModelEntityIcmsParametros& Codigo(int v) = 0;
    virtual iModelEntityIcmsParametros& Desc(const std::string& v) = 0;
    virtual iModelEntityIcmsParametros& Base(double v) = 0;
    virtual iModelEntityIcmsParametros& Aliq(double v) = 0;
    virtual iModelEntityIcmsParametros& Imp(const std::string& v) = 0;
    // Accepted and kept, never stored.
    virtual iModelEntityIcmsParametros& Smp(const std::string& v) = 0;
    virtual iModelEntityIcms& EndParametros() = 0;
};

class iModelEntityIcms {
  public:
    virtual ~iModelEntityIcms() = default;
    // Every row, or the one of Codigo when set, by code.
    virtual TResultSetPtr Listar() = 0;
    virtual iModelEntityIcmsParametros& Parametros() = 0;
    virtual bool Salvar() = 0;
    virtual std::string ToJSON() = 0;
};
using iModelEntityIcmsPtr = std::shared_ptr<iModelEntityIcms>;

// Holds the values set through the setters. Listar filters by FCodigo, and Salvar writes every
// field except FSmp.
class TModelEntityIcms : public iModelEntityIcms, public iModelEntityIcmsParametros {
  public:
    explicit TModelEntityIcms(iModelDataSetPtr ds) : FDataSet(std::move(ds)) {}

    iModelEntityIcmsParametros& Codigo(int v) override {
        FCodigo = v;
        return *this;
    }
    iModelEntityIcmsParametros& Desc(const std::string& v) override {
        FDesc = v;
        return *this;
    }
    iModelEntityIcmsParametros& Base(double v) override {
        FBase = v;
        return *this;
    }
    iModelEntityIcmsParametros& Aliq(double v) override {
        FALiq = v;
        return *this;
    }
    iModelEntityIcmsParametros& Imp(const std::string& v) override {
        FImp = v;
        return *this;
    }
    iModelEntityIcmsParametros& Smp(const std::string& v) override {
        FSmp = v;
        return *this;
    }
    iModelEntityIcms& EndParametros() override { return *this; }

    TResultSetPtr Listar() override;
    iModelEntityIcmsParametros& Parametros() override { return *this; }
    bool Salvar() override;
    std::string ToJSON() override { return ""; }

  private:
    iModelDataSetPtr FDataSet;
    int FCodigo = 0;
    std::string FDesc;
    // FBase is the base figure stored as IcmBas, and FALiq is the rate stored as IcmAlq. Both are
    // rounded to two places on save.
    double FBase = 0;
    double FALiq = 0;
    std::string FImp;
    std::string FSmp;
};
