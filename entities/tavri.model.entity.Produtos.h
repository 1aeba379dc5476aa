/*
 * Three interfaces describe one catalogue item record: a chain of parameter setters, a chain of
 * getters with out-parameters, and the entity with its database operations. TModelEntityProdutos
 * implements all three on one object over one dataset. Parametros() and Getters() hand back that
 * same object, and EndParametros() and EndGetters() lead back to the entity, so one expression can
 * set values, run an operation and read the results. The private fields are the state all three
 * share: a getter returns whatever the last setter or entity operation left there.
 */
#pragma once
// Items of the catalogue (cdite000 of the item database), read with their ICMS
// row (cdicm000).
//
// Buscar finds one item by its code; Listar lists items by description (starts
// with `Dsc`, contains `PorParte`); Salvar writes one row with one prepared
// statement whose text never changes, so a catalogue load compiles it once.
#include <cstdint>
#include <memory>
#include <string>

#include "common/Currency.h"
#include "store/tavri.model.conexoes.interfaces.h"

// Declared ahead because EndParametros and EndGetters return the entity interface before it is
// defined.
class iModelEntityProdutos;

// Each setter only stores its value in the entity and returns the same setter interface, so calls
// chain; nothing reaches the database until the entity runs an operation.
class iModelEntityProdutosParametros {
  public:
    virtual ~iModelEntityProdutosParametros() = default;
    virtual iModelEntityProdutosParametros& CodInt(int v) = 0;
    virtual iModelEntityProdutosParametros& Cba(int64_t v) = 0;
    virtual iModelEntityProdutosParametros& Dsc(const std::string& v) = 0;
    virtual iModelEntityProdutosParametros& Dsd(const std::string& v) = 0;
    virtual iModelEntityProdutosParametros& Und(const std::string& v) = 0;
    virtual iModelEntityProdutosParametros& Tip(const std::string& v) = 0;
    virtual iModelEntityProdutosParametros& Emb(int v) = 0;
    virtual iModelEntityProdutosParametros& Bai(int v) = 0;
    virtual iModelEntityProdutosParametros& Cst(double v) = 0;
    virtual iModelEntityProdutosParametros& Vnd(double v) = 0;
    virtual iModelEntityProdutosParametros& VnP(double v) = 0;
    virtual iModelEntityProdutosParametros& VndOri(double v) = 0;
    virtual iModelEntityProdutosParametros& VnPOri(double v) = 0;
    virtual iModelEntityProdutosParametros& DscMax(double v) = 0;
    virtual iModelEntityProdutosParametros& Grp(const std::string& v) = 0;
    virtual iModelEntityProdutosParametros& Ncm(const std::string& v) = 0;
    virtual iModelEntityProdutosParametros& Cest(const std::string& v) = 0;
    virtual iModelEntityProdutosParametros& PisCod(int v) = 0;
    virtual iModelEntityProdutosParametros& PisAlq(double v) = 0;
    virtual iModelEntityProdutosParametros& CofCod(int v) = 0;
    virtual iModelEntityProdutosParametros& CofAlq(double v) = 0;
    virtual iModelEntityProdutosParametros& IcmCod(int v) = 0;
    virtual iModelEntityProdutosParametros& IcmImp(const std::string& v) = 0;
    virtual iModelEntityProdutosParametros& Ori(const std::string& v) = 0;
    virtual iModelEntityProdutosParametros& ImpMun(double v) = 0;
    virtual iModelEntityProdutosParametros& ImpEst(double v) = 0;
    virtual iModelEntityProdutosParametros& ImpFed(double v) = 0;
    virtual iModelEntityProdutosParametros& PorParte(const std::string& v) = 0;
    // Closes the chain and returns the entity, so Buscar, Listar or Salvar can follow in the same
    // expression.
    virtual iModelEntityProdutos& EndParametros() = 0;
};

// Each getter copies one stored value into its out-parameter and returns the same getter
// interface, so one chain such as getCodInt(c).getDsc(d).EndGetters() fills several variables and
// ends back at the entity.
class iModelEntityProdutosGetters {
  public:
    virtual ~iModelEntityProdutosGetters() = default;
    virtual iModelEntityProdutosGetters& getCodInt(int& v) = 0;
    virtual iModelEntityProdutosGetters& getCba(int64_t& v) = 0;
    virtual iModelEntityProdutosGetters& getDsc(std::string& v) = 0;
    virtual iModelEntityProdutosGetters& getDsd(std::string& v) = 0;
    virtual iModelEntityProdutosGetters& getUnd(std::string& v) = 0;
    virtual iModelEntityProdutosGetters& getCst(double& v) = 0;
    // Sale prices come out as Currency, not double, because the setters convert them when they are
    // stored.
    virtual iModelEntityProdutosGetters& getVnd(Currency& v) = 0;
    virtual iModelEntityProdutosGetters& getVnP(Currency& v) = 0;
    virtual iModelEntityProdutosGetters& getDscMax(double& v) = 0;
    virtual iModelEntityProdutosGetters& getGrp(std::string& v) = 0;
    virtual iModelEntityProdutosGetters& getNcm(std::string& v) = 0;
    virtual iModelEntityProdutosGetters& getCest(std::string& v) = 0;
    virtual iModelEntityProdutosGetters& getTip(std::string& v) = 0;
    virtual iModelEntityProdutosGetters& getEmb(int& v) = 0;
    virtual iModelEntityProdutosGetters& getBai(int& v) = 0;
    virtual iModelEntityProdutosGetters& getOri(std::string& v) = 0;
    // The code with two digits ("01").
    virtual iModelEntityProdutosGetters& getPisCod(std::string& v) = 0;
    virtual iModelEntityProdutosGetters& getPisAlq(double& v) = 0;
    virtual iModelEntityProdutosGetters& getCofCod(std::string& v) = 0;
    virtual iModelEntityProdutosGetters& getCofAlq(double& v) = 0;
    virtual iModelEntityProdutosGetters& getIcmCod(int& v) = 0;
    // The ICMS description, rate and reduction can only be read here: the setters interface has no
    // counterpart for them.
    virtual iModelEntityProdutosGetters& getIcmDsc(std::string& v) = 0;
    virtual iModelEntityProdutosGetters& getIcmAlq(double& v) = 0;
    virtual iModelEntityProdutosGetters& getIcmRed(double& v) = 0;
    virtual iModelEntityProdutosGetters& getIcmImp(std::string& v) = 0;
    virtual iModelEntityProdutosGetters& getImpMun(double& v) = 0;
    virtual iModelEntityProdutosGetters& getImpEst(double& v) = 0;
    virtual iModelEntityProdutosGetters& getImpFed(double& v) = 0;
    virtual iModelEntityProdutos& EndGetters() = 0;
};

// The entity side: operations on the database, plus the ways into the parameter and getter views
// of the same record.
class iModelEntityProdutos {
  public:
    virtual ~iModelEntityProdutos() = default;
    virtual TResultSetPtr Listar() = 0;
    virtual TResultSetPtr ListarAliquotas() = 0;
    // Returns the entity rather than a result, so ProdutoAchado and Getters are read afterwards
    // from the same object.
    virtual iModelEntityProdutos& Buscar() = 0;
    virtual iModelEntityProdutosParametros& Parametros() = 0;
    virtual iModelEntityProdutosGetters& Getters() = 0;
    virtual bool ProdutoAchado() = 0;
    // Takes no arguments, so the row it writes can only come from the values held in this object;
    // set them through Parametros first.
    virtual bool Salvar() = 0;
    virtual std::string ToJSON() = 0;
};
using iModelEntityProdutosPtr = std::shared_ptr<iModelEntityProdutos>;

// One object plays all three roles, so the values given through Parametros are the very ones
// Getters reads back and the ones the entity's operations use.
class TModelEntityProdutos : public iModelEntityProdutos,
                             public iModelEntityProdutosParametros,
                             public iModelEntityProdutosGetters {
  public:
    // Keeps the given dataset; every query and write of the entity goes through it.
    explicit TModelEntityProdutos(iModelDataSetPtr ds) : FDataSet(std::move(ds)) {}

    // Parameters
    iModelEntityProdutosParametros& CodInt(int v) override {
        FCodInt = v;
        return *this;
    }
    // Kept as int64_t, so values past the int limit of 2147483647 are stored whole.
    iModelEntityProdutosParametros& Cba(int64_t v) override {
        FCba = v;
        return *this;
    }
    iModelEntityProdutosParametros& Dsc(const std::string& v) override {
        FDsc = v;
        return *this;
    }
    iModelEntityProdutosParametros& Dsd(const std::string& v) override {
        FDsd = v;
        return *this;
    }
    iModelEntityProdutosParametros& Und(const std::string& v) override {
        FUnd = v;
        return *this;
    }
    iModelEntityProdutosParametros& Tip(const std::string& v) override {
        FTip = v;
        return *this;
    }
    iModelEntityProdutosParametros& Emb(int v) override {
        FEmb = v;
        return *this;
    }
    iModelEntityProdutosParametros& Bai(int v) override {
        FBai = v;
        return *this;
    }
    iModelEntityProdutosParametros& Cst(double v) override {
        FCst = v;
        return *this;
    }
    // The price is turned into a Currency at the moment it is set, so getVnd returns that Currency
    // value and not the double passed in.
    iModelEntityProdutosParametros& Vnd(double v) override {
        FVnd = Currency::FromDouble(v);
        return *this;
    }
    // Same conversion as Vnd, kept apart from it in FVnP.
    iModelEntityProdutosParametros& VnP(double v) override {
        FVnP = Currency::FromDouble(v);
        return *this;
    }
    // Unlike Vnd, the original prices and the maximum discount stay double, and the two original
    // prices have no getter.
    iModelEntityProdutosParametros& VndOri(double v) override {
        FVndOri = v;
        return *this;
    }
    iModelEntityProdutosParametros& VnPOri(double v) override {
        FVnPOri = v;
        return *this;
    }
    iModelEntityProdutosParametros& DscMax(double v) override {
        FDscMax = v;
        return *this;
    }
    iModelEntityProdutosParametros& Grp(const std::string& v) override {
        FGrp = v;
        return *this;
    }
    iModelEntityProdutosParametros& Ncm(const std::string& v) override {
        FNcm = v;
        return *this;
    }
    iModelEntityProdutosParametros& Cest(const std::string& v) override {
        FCest = v;
        return *this;
    }
    // PIS and COFINS codes are taken as int here but come back as text from getPisCod and
    // getCofCod.
    iModelEntityProdutosParametros& PisCod(int v) override {
        FPisCod = v;
        return *this;
    }
    iModelEntityProdutosParametros& PisAlq(double v) override {
        FPisAlq = v;
        return *this;
    }
    iModelEntityProdutosParametros& CofCod(int v) override {
        FCofCod = v;
        return *this;
    }
    iModelEntityProdutosParametros& CofAlq(double v) override {
        FCofAlq = v;
        return *this;
    }
    iModelEntityProdutosParametros& IcmCod(int v) override {
        FIcmCod = v;
        return *this;
    }
    iModelEntityProdutosParametros& IcmImp(const std::string& v) override {
        FIcmImp = v;
        return *this;
    }
    iModelEntityProdutosParametros& Ori(const std::string& v) override {
        FOri = v;
        return *this;
    }
    iModelEntityProdutosParametros& ImpMun(double v) override {
        FImpMun = v;
        return *this;
    }
    iModelEntityProdutosParametros& ImpEst(double v) override {
        FImpEst = v;
        return *this;
    }
    iModelEntityProdutosParametros& ImpFed(double v) override {
        FImpFed = v;
        return *this;
    }
    // The partial description goes to FDscParte, apart from FDsc, so a starts-with text and a
    // contains text can both be set at once; it has no getter.
    iModelEntityProdutosParametros& PorParte(const std::string& v) override {
        FDscParte = v;
        return *this;
    }
    // Returns this same object, seen as the entity.
    iModelEntityProdutos& EndParametros() override { return *this; }

    // Getters
    iModelEntityProdutosGetters& getCodInt(int& v) override {
        v = FCodInt;
        return *this;
    }
    iModelEntityProdutosGetters& getCba(int64_t& v) override {
        v = FCba;
        return *this;
    }
    iModelEntityProdutosGetters& getDsc(std::string& v) override {
        v = FDsc;
        return *this;
    }
    iModelEntityProdutosGetters& getDsd(std::string& v) override {
        v = FDsd;
        return *this;
    }
    iModelEntityProdutosGetters& getUnd(std::string& v) override {
        v = FUnd;
        return *this;
    }
    iModelEntityProdutosGetters& getCst(double& v) override {
        v = FCst;
        return *this;
    }
    iModelEntityProdutosGetters& getVnd(Currency& v) override {
        v = FVnd;
        return *this;
    }
    iModelEntityProdutosGetters& getVnP(Currency& v) override {
        v = FVnP;
        return *this;
    }
    iModelEntityProdutosGetters& getDscMax(double& v) override {
        v = FDscMax;
        return *this;
    }
    iModelEntityProdutosGetters& getGrp(std::string& v) override {
        v = FGrp;
        return *this;
    }
    iModelEntityProdutosGetters& getNcm(std::string& v) override {
        v = FNcm;
        return *this;
    }
    iModelEntityProdutosGetters& getCest(std::string& v) override {
        v = FCest;
        return *this;
    }
    iModelEntityProdutosGetters& getTip(std::string& v) override {
        v = FTip;
        return *this;
    }
    iModelEntityProdutosGetters& getEmb(int& v) override {
        v = FEmb;
        return *this;
    }
    iModelEntityProdutosGetters& getBai(int& v) override {
        v = FBai;
        return *this;
    }
    iModelEntityProdutosGetters& getOri(std::string& v) override {
        v = FOri;
        return *this;
    }
    // Defined out of line, since it turns the int FPisCod into text.
    iModelEntityProdutosGetters& getPisCod(std::string& v) override;
    iModelEntityProdutosGetters& getPisAlq(double& v) override {
        v = FPisAlq;
        return *this;
    }
    // Same shape as getPisCod: the stored FCofCod is an int and is handed out as text by an
    // out-of-line definition.
    iModelEntityProdutosGetters& getCofCod(std::string& v) override;
    iModelEntityProdutosGetters& getCofAlq(double& v) override {
        v = FCofAlq;
        return *this;
    }
    iModelEntityProdutosGetters& getIcmCod(int& v) override {
        v = FIcmCod;
        return *this;
    }
    // FIcmDsc, FIcmAlq and FIcmRed have no setter, so only the class's own out-of-line methods
    // change them; until then they hold their defaults.
    iModelEntityProdutosGetters& getIcmDsc(std::string& v) override {
        v = FIcmDsc;
        return *this;
    }
    iModelEntityProdutosGetters& getIcmAlq(double& v) override {
        v = FIcmAlq;
        return *this;
    }
    iModelEntityProdutosGetters& getIcmRed(double& v) override {
        v = FIcmRed;
        return *this;
    }
    iModelEntityProdutosGetters& getIcmImp(std::string& v) override {
        v = FIcmImp;
        return *this;
    }
    iModelEntityProdutosGetters& getImpMun(double& v) override {
        v = FImpMun;
        return *this;
    }
    iModelEntityProdutosGetters& getImpEst(double& v) override {
        v = FImpEst;
        return *this;
    }
    iModelEntityProdutosGetters& getImpFed(double& v) override {
        v = FImpFed;
        return *this;
    }
    // Returns to the entity so another operation can follow the reads.
    iModelEntityProdutos& EndGetters() override { return *this; }

    // Entity
    TResultSetPtr Listar() override;
    TResultSetPtr ListarAliquotas() override;
    iModelEntityProdutos& Buscar() override;
    // No copy is made: later calls on the returned interface change this entity's own fields.
    iModelEntityProdutosParametros& Parametros() override { return *this; }
    iModelEntityProdutosGetters& Getters() override { return *this; }
    // Reports the stored flag, which starts false and is changed only by the class's own methods.
    bool ProdutoAchado() override { return FProdutoAchado; }
    bool Salvar() override;
    std::string ToJSON() override { return ""; }

  private:
    void limpa();

    iModelDataSetPtr FDataSet;
    bool FProdutoAchado = false;
    // Numeric fields other than the two Currency ones start at zero and the texts start empty, so
    // reading one before anything sets it gives 0 or an empty string.
    int FCodInt = 0;
    int64_t FCba = 0;
    std::string FDsc, FDscParte, FUnd, FTip;
    double FCst = 0;
    // Only the two sale prices are Currency; cost, original prices and the tax figures are plain
    // double.
    Currency FVnd, FVnP;
    double FVndOri = 0, FVnPOri = 0, FDscMax = 0;
    int FIcmCod = 0;
    double FIcmAlq = 0;
    std::string FIcmDsc;
    double FIcmRed = 0;
    std::string FIcmImp;
    int FEmb = 0;
    std::string FDsd;
    int FBai = 0;
    std::string FGrp;
    double FImpMun = 0, FImpEst = 0, FImpFed = 0;
    std::string FNcm, FCest, FOri;
    int FPisCod = 0;
    double FPisAlq = 0;
    int FCofCod = 0;
    double FCofAlq = 0;
};

// Prefix range of a text under binary comparison: every text that starts with
// `prefixo` is >= prefixo and < the returned bound. Empty when there is no
// upper bound (a prefix of 0xFF bytes only).
std::string LimiteDoPrefixo(const std::string& prefixo);
// A value rounded half away from zero to `casas` decimals on its decimal
// reading (2.675 -> 2.68), as the stored masks ("#####0.00") round.
double ArredondaCasas(double valor, int casas);
