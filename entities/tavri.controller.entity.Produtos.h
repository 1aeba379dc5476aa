/*
 * Presents the item table as one object behind three interfaces. A setter chain hands each value
 * to the model's parameters, a getter chain copies the model's current values into the caller's
 * variables, and a main interface covers listing, lookup, saving and table maintenance.
 * Parametros, Getters, EndParametros and EndGetters all return this same object, so one chain can
 * run Parametros().CodInt(n).EndParametros().Buscar() and then ProdutoAchado() and
 * Getters().getDsc(d). Listar and ListarAliquotas both keep their result in FLista for AsDataSet,
 * and transaction, cache and index calls go to the private base with cdite000 as the table.
 */
#pragma once
// The item controller: its own connection to the item database, a dataset on
// it and the item model; the record operations pass to the model.
#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.Produtos.h"

// Declared ahead because EndParametros and EndGetters return it before its definition.
class iControllerEntityProdutos;

// Setter chain; each call returns the builder, so values can be set in any order before
// EndParametros.
class iControllerEntityProdutosParametros {
  public:
    virtual ~iControllerEntityProdutosParametros() = default;
    virtual iControllerEntityProdutosParametros& CodInt(int v) = 0;
    // The only setter taking int64_t: a value such as 7891234567890 has 13 digits and would not
    // fit an int, whose limit is 2147483647.
    virtual iControllerEntityProdutosParametros& Cba(int64_t v) = 0;
    virtual iControllerEntityProdutosParametros& Dsc(const std::string& v) = 0;
    virtual iControllerEntityProdutosParametros& Dsd(const std::string& v) = 0;
    virtual iControllerEntityProdutosParametros& Und(const std::string& v) = 0;
    virtual iControllerEntityProdutosParametros& Tip(const std::string& v) = 0;
    virtual iControllerEntityProdutosParametros& Emb(int v) = 0;
    virtual iControllerEntityProdutosParametros& Bai(int v) = 0;
    virtual iControllerEntityProdutosParametros& Cst(double v) = 0;
    virtual iControllerEntityProdutosParametros& Vnd(double v) = 0;
    virtual iControllerEntityProdutosParametros& VnP(double v) = 0;
    virtual iControllerEntityProdutosParametros& VndOri(double v) = 0;
    virtual iControllerEntityProdutosParametros& VnPOri(double v) = 0;
    virtual iControllerEntityProdutosParametros& DscMax(double v) = 0;
    virtual iControllerEntityProdutosParametros& Grp(const std::string& v) = 0;
    virtual iControllerEntityProdutosParametros& Ncm(const std::string& v) = 0;
    virtual iControllerEntityProdutosParametros& Cest(const std::string& v) = 0;
    virtual iControllerEntityProdutosParametros& PisCod(int v) = 0;
    virtual iControllerEntityProdutosParametros& PisAlq(double v) = 0;
    virtual iControllerEntityProdutosParametros& CofCod(int v) = 0;
    virtual iControllerEntityProdutosParametros& CofAlq(double v) = 0;
    virtual iControllerEntityProdutosParametros& IcmCod(int v) = 0;
    virtual iControllerEntityProdutosParametros& IcmImp(const std::string& v) = 0;
    virtual iControllerEntityProdutosParametros& Ori(const std::string& v) = 0;
    virtual iControllerEntityProdutosParametros& ImpMun(double v) = 0;
    virtual iControllerEntityProdutosParametros& ImpEst(double v) = 0;
    virtual iControllerEntityProdutosParametros& ImpFed(double v) = 0;
    virtual iControllerEntityProdutosParametros& PorParte(const std::string& v) = 0;
    // Closes the setter chain and gives back the main interface of the same object.
    virtual iControllerEntityProdutos& EndParametros() = 0;
};

// Getter chain; each call writes one of the model's values into the variable passed by reference
// and returns the getter interface for the next read.
class iControllerEntityProdutosGetters {
  public:
    virtual ~iControllerEntityProdutosGetters() = default;
    virtual iControllerEntityProdutosGetters& getCodInt(int& v) = 0;
    virtual iControllerEntityProdutosGetters& getCba(int64_t& v) = 0;
    virtual iControllerEntityProdutosGetters& getDsc(std::string& v) = 0;
    virtual iControllerEntityProdutosGetters& getDsd(std::string& v) = 0;
    virtual iControllerEntityProdutosGetters& getUnd(std::string& v) = 0;
    virtual iControllerEntityProdutosGetters& getCst(double& v) = 0;
    // getVnd and getVnP write a Currency, while the setters Vnd and VnP take a double, so the
    // caller's variable must be a Currency.
    virtual iControllerEntityProdutosGetters& getVnd(Currency& v) = 0;
    virtual iControllerEntityProdutosGetters& getVnP(Currency& v) = 0;
    virtual iControllerEntityProdutosGetters& getDscMax(double& v) = 0;
    virtual iControllerEntityProdutosGetters& getGrp(std::string& v) = 0;
    virtual iControllerEntityProdutosGetters& getNcm(std::string& v) = 0;
    virtual iControllerEntityProdutosGetters& getCest(std::string& v) = 0;
    virtual iControllerEntityProdutosGetters& getTip(std::string& v) = 0;
    virtual iControllerEntityProdutosGetters& getEmb(int& v) = 0;
    virtual iControllerEntityProdutosGetters& getBai(int& v) = 0;
    virtual iControllerEntityProdutosGetters& getOri(std::string& v) = 0;
    // getPisCod and getCofCod write into a std::string, while their setters take an int.
    virtual iControllerEntityProdutosGetters& getPisCod(std::string& v) = 0;
    virtual iControllerEntityProdutosGetters& getPisAlq(double& v) = 0;
    virtual iControllerEntityProdutosGetters& getCofCod(std::string& v) = 0;
    virtual iControllerEntityProdutosGetters& getCofAlq(double& v) = 0;
    virtual iControllerEntityProdutosGetters& getIcmCod(int& v) = 0;
    // getIcmDsc, getIcmAlq and getIcmRed have no setter in the builder; only the model fills them.
    virtual iControllerEntityProdutosGetters& getIcmDsc(std::string& v) = 0;
    virtual iControllerEntityProdutosGetters& getIcmAlq(double& v) = 0;
    virtual iControllerEntityProdutosGetters& getIcmRed(double& v) = 0;
    virtual iControllerEntityProdutosGetters& getIcmImp(std::string& v) = 0;
    virtual iControllerEntityProdutosGetters& getImpMun(double& v) = 0;
    virtual iControllerEntityProdutosGetters& getImpEst(double& v) = 0;
    virtual iControllerEntityProdutosGetters& getImpFed(double& v) = 0;
    // Closes the getter chain and gives back the main interface.
    virtual iControllerEntityProdutos& EndGetters() = 0;
};

// Main interface; Parametros and Getters open the two chains, and Buscar returns here so
// ProdutoAchado can follow at once.
class iControllerEntityProdutos {
  public:
    virtual ~iControllerEntityProdutos() = default;
    // Its result is also kept in FLista by the implementation, which is where AsDataSet reads
    // from.
    virtual TResultSetPtr Listar() = 0;
    // In the implementation this also replaces FLista, so AsDataSet then returns this list rather
    // than the last Listar.
    virtual TResultSetPtr ListarAliquotas() = 0;
    virtual iControllerEntityProdutos& Buscar() = 0;
    virtual iControllerEntityProdutosParametros& Parametros() = 0;
    virtual iControllerEntityProdutosGetters& Getters() = 0;
    // Passes the model's answer through; the controller keeps no flag of its own.
    virtual bool ProdutoAchado() = 0;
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
    // Goes straight to the model, which holds the values set through the setter chain.
    virtual bool Salvar() = 0;
    // Also answered by the model, not by FLista.
    virtual std::string ToJSON() = 0;
    // The rows of the last Listar (the grid's data source).
    virtual TResultSetPtr AsDataSet() = 0;
};
using iControllerEntityProdutosPtr = std::shared_ptr<iControllerEntityProdutos>;

// Implements all three interfaces on one object, so the references handed out by Parametros,
// Getters and the End calls all point here; the base is private and reached only through the
// overrides.
class TControllerEntityProdutos : public iControllerEntityProdutos,
                                  public iControllerEntityProdutosParametros,
                                  public iControllerEntityProdutosGetters,
                                  private TControllerEntityBase {
  public:
    // Defined in the .cpp with TBanco::Ite; the private base is built before FEntity, so FDataSet
    // exists when the model factory receives it.
    TControllerEntityProdutos();

    // Each setter keeps no copy; the value goes straight into the model's parameters and *this
    // lets the chain continue.
    iControllerEntityProdutosParametros& CodInt(int v) override {
        FEntity->Parametros().CodInt(v);
        return *this;
    }
    // Passes the full 64-bit value on.
    iControllerEntityProdutosParametros& Cba(int64_t v) override {
        FEntity->Parametros().Cba(v);
        return *this;
    }
    iControllerEntityProdutosParametros& Dsc(const std::string& v) override {
        FEntity->Parametros().Dsc(v);
        return *this;
    }
    iControllerEntityProdutosParametros& Dsd(const std::string& v) override {
        FEntity->Parametros().Dsd(v);
        return *this;
    }
    iControllerEntityProdutosParametros& Und(const std::string& v) override {
        FEntity->Parametros().Und(v);
        return *this;
    }
    iControllerEntityProdutosParametros& Tip(const std::string& v) override {
        FEntity->Parametros().Tip(v);
        return *this;
    }
    iControllerEntityProdutosParametros& Emb(int v) override {
        FEntity->Parametros().Emb(v);
        return *this;
    }
    iControllerEntityProdutosParametros& Bai(int v) override {
        FEntity->Parametros().Bai(v);
        return *this;
    }
    iControllerEntityProdutosParametros& Cst(double v) override {
        FEntity->Parametros().Cst(v);
        return *this;
    }
    iControllerEntityProdutosParametros& Vnd(double v) override {
        FEntity->Parametros().Vnd(v);
        return *this;
    }
    iControllerEntityProdutosParametros& VnP(double v) override {
        FEntity->Parametros().VnP(v);
        return *this;
    }
    iControllerEntityProdutosParametros& VndOri(double v) override {
        FEntity->Parametros().VndOri(v);
        return *this;
    }
    iControllerEntityProdutosParametros& VnPOri(double v) override {
        FEntity->Parametros().VnPOri(v);
        return *this;
    }
    iControllerEntityProdutosParametros& DscMax(double v) override {
        FEntity->Parametros().DscMax(v);
        return *this;
    }
    iControllerEntityProdutosParametros& Grp(const std::string& v) override {
        FEntity->Parametros().Grp(v);
        return *this;
    }
    iControllerEntityProdutosParametros& Ncm(const std::string& v) override {
        FEntity->Parametros().Ncm(v);
        return *this;
    }
    iControllerEntityProdutosParametros& Cest(const std::string& v) override {
        FEntity->Parametros().Cest(v);
        return *this;
    }
    iControllerEntityProdutosParametros& PisCod(int v) override {
        FEntity->Parametros().PisCod(v);
        return *this;
    }
    iControllerEntityProdutosParametros& PisAlq(double v) override {
        FEntity->Parametros().PisAlq(v);
        return *this;
    }
    iControllerEntityProdutosParametros& CofCod(int v) override {
        FEntity->Parametros().CofCod(v);
        return *this;
    }
    iControllerEntityProdutosParametros& CofAlq(double v) override {
        FEntity->Parametros().CofAlq(v);
        return *this;
    }
    iControllerEntityProdutosParametros& IcmCod(int v) override {
        FEntity->Parametros().IcmCod(v);
        return *this;
    }
    iControllerEntityProdutosParametros& IcmImp(const std::string& v) override {
        FEntity->Parametros().IcmImp(v);
        return *this;
    }
    iControllerEntityProdutosParametros& Ori(const std::string& v) override {
        FEntity->Parametros().Ori(v);
        return *this;
    }
    iControllerEntityProdutosParametros& ImpMun(double v) override {
        FEntity->Parametros().ImpMun(v);
        return *this;
    }
    iControllerEntityProdutosParametros& ImpEst(double v) override {
        FEntity->Parametros().ImpEst(v);
        return *this;
    }
    iControllerEntityProdutosParametros& ImpFed(double v) override {
        FEntity->Parametros().ImpFed(v);
        return *this;
    }
    iControllerEntityProdutosParametros& PorParte(const std::string& v) override {
        FEntity->Parametros().PorParte(v);
        return *this;
    }
    // Same object, now through the main interface, so Salvar or Buscar can end the chain.
    iControllerEntityProdutos& EndParametros() override { return *this; }

    // Each getter asks the model's getter interface to fill v and discards its return, handing
    // back this object's own getter interface instead.
    iControllerEntityProdutosGetters& getCodInt(int& v) override {
        FEntity->Getters().getCodInt(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getCba(int64_t& v) override {
        FEntity->Getters().getCba(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getDsc(std::string& v) override {
        FEntity->Getters().getDsc(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getDsd(std::string& v) override {
        FEntity->Getters().getDsd(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getUnd(std::string& v) override {
        FEntity->Getters().getUnd(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getCst(double& v) override {
        FEntity->Getters().getCst(v);
        return *this;
    }
    // v receives whatever Currency the model writes; nothing is converted here.
    iControllerEntityProdutosGetters& getVnd(Currency& v) override {
        FEntity->Getters().getVnd(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getVnP(Currency& v) override {
        FEntity->Getters().getVnP(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getDscMax(double& v) override {
        FEntity->Getters().getDscMax(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getGrp(std::string& v) override {
        FEntity->Getters().getGrp(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getNcm(std::string& v) override {
        FEntity->Getters().getNcm(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getCest(std::string& v) override {
        FEntity->Getters().getCest(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getTip(std::string& v) override {
        FEntity->Getters().getTip(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getEmb(int& v) override {
        FEntity->Getters().getEmb(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getBai(int& v) override {
        FEntity->Getters().getBai(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getOri(std::string& v) override {
        FEntity->Getters().getOri(v);
        return *this;
    }
    // The model writes the code as text into v.
    iControllerEntityProdutosGetters& getPisCod(std::string& v) override {
        FEntity->Getters().getPisCod(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getPisAlq(double& v) override {
        FEntity->Getters().getPisAlq(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getCofCod(std::string& v) override {
        FEntity->Getters().getCofCod(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getCofAlq(double& v) override {
        FEntity->Getters().getCofAlq(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getIcmCod(int& v) override {
        FEntity->Getters().getIcmCod(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getIcmDsc(std::string& v) override {
        FEntity->Getters().getIcmDsc(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getIcmAlq(double& v) override {
        FEntity->Getters().getIcmAlq(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getIcmRed(double& v) override {
        FEntity->Getters().getIcmRed(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getIcmImp(std::string& v) override {
        FEntity->Getters().getIcmImp(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getImpMun(double& v) override {
        FEntity->Getters().getImpMun(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getImpEst(double& v) override {
        FEntity->Getters().getImpEst(v);
        return *this;
    }
    iControllerEntityProdutosGetters& getImpFed(double& v) override {
        FEntity->Getters().getImpFed(v);
        return *this;
    }
    iControllerEntityProdutos& EndGetters() override { return *this; }

    // The assignment yields FLista itself, so the caller and AsDataSet share one result set; the
    // previous list is released when no one else holds it.
    TResultSetPtr Listar() override { return FLista = FEntity->Listar(); }
    // Overwrites FLista too; after this, AsDataSet returns these rows, not the last Listar's.
    TResultSetPtr ListarAliquotas() override { return FLista = FEntity->ListarAliquotas(); }
    // Runs the model's search and returns the main interface, so ProdutoAchado and Getters can
    // follow in the same chain.
    iControllerEntityProdutos& Buscar() override {
        FEntity->Buscar();
        return *this;
    }
    // Parametros and Getters return the same object through different interfaces; no new builder
    // is made per call.
    iControllerEntityProdutosParametros& Parametros() override { return *this; }
    iControllerEntityProdutosGetters& Getters() override { return *this; }
    bool ProdutoAchado() override { return FEntity->ProdutoAchado(); }
    // cdite000 is named here and in SuspendeIndices; the two must name the same table.
    bool ZeraArquivo() override { return zeraArquivo("cdite000"); }
    bool BeginTransaction() override { return beginTransaction(); }
    bool Commit() override { return commit(); }
    bool RollBack() override { return rollBack(); }
    bool Vacuum() override { return vacuum(); }
    // Passes kib through untouched; for a 64 MiB cache during a load, call CacheCarga(65536), and
    // later CacheCarga(0).
    bool CacheCarga(int64_t kib) override { return cacheCarga(kib); }
    bool SuspendeIndices() override { return suspendeIndices("cdite000"); }
    // Takes no table name, so it relies on a SuspendeIndices call earlier in the same load.
    bool RefazIndices() override { return refazIndices(); }
    // Goes straight to the model; FLista plays no part in it.
    bool Salvar() override { return FEntity->Salvar(); }
    std::string ToJSON() override { return FEntity->ToJSON(); }
    // Never returns null: before any Listar or ListarAliquotas, or if the model returned null, it
    // returns a new empty TResultSet, a different one on each call, and FLista stays as it was.
    TResultSetPtr AsDataSet() override { return FLista ? FLista : std::make_shared<TResultSet>(); }

  private:
    // Model on the base's dataset; every setter, getter and record operation forwards to it.
    iModelEntityProdutosPtr FEntity;
    // Last result of Listar or ListarAliquotas; empty until one of them runs, and it keeps that
    // result set alive until the next list call or destruction.
    TResultSetPtr FLista;
};
