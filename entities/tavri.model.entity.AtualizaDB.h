#pragma once
// The database-version entity: reads the two schema versions from the system
// record and runs a list of migration statements on either database.
#include <memory>
#include <string>
#include <vector>

#include "store/tavri.model.conexoes.interfaces.h"

class iModelEntityAtualizaDB {
  public:
    virtual ~iModelEntityAtualizaDB() = default;
    // Runs the statement list on the item database and records SisVrsIte; 0 or -1.
    virtual int AtualizarIte() = 0;
    // Runs the statement list on the transaction database and records SisVrsDat; 0 or -1.
    virtual int AtualizarDat() = 0;
    virtual iModelEntityAtualizaDB& Info() = 0;
    virtual iModelEntityAtualizaDB& getVersaoIte(std::string& v) = 0;
    virtual iModelEntityAtualizaDB& getVersaoDat(std::string& v) = 0;
    virtual iModelEntityAtualizaDB& Versao(const std::string& v) = 0;
    // The caller keeps the list alive for the next run.
    virtual iModelEntityAtualizaDB& Script(const std::vector<std::string>* linhas) = 0;
    // Skip "alter table T add C" when T already has C (for a step that repeats an earlier one).
    virtual iModelEntityAtualizaDB& PulaColunasExistentes(bool v) = 0;
    // Last failure message of a run (for the log), empty when it went through.
    virtual std::string UltimoErro() const = 0;
};
using iModelEntityAtualizaDBPtr = std::shared_ptr<iModelEntityAtualizaDB>;

class TModelEntityAtualizaDB : public iModelEntityAtualizaDB {
  public:
    TModelEntityAtualizaDB(iModelDataSetPtr dsDat, iModelDataSetPtr dsIte)
        : FDataSetDat(std::move(dsDat)), FDataSetIte(std::move(dsIte)) {}
    static iModelEntityAtualizaDBPtr New(iModelDataSetPtr dsDat, iModelDataSetPtr dsIte) {
        return std::make_shared<TModelEntityAtualizaDB>(std::move(dsDat), std::move(dsIte));
    }

    int AtualizarIte() override;
    int AtualizarDat() override;
    iModelEntityAtualizaDB& Info() override;
    iModelEntityAtualizaDB& getVersaoIte(std::string& v) override {
        v = FVersaoIte;
        return *this;
    }
    iModelEntityAtualizaDB& getVersaoDat(std::string& v) override {
        v = FVersaoDat;
        return *this;
    }
    iModelEntityAtualizaDB& Versao(const std::string& v) override {
        FVersao = v;
        return *this;
    }
    iModelEntityAtualizaDB& Script(const std::vector<std::string>* l) override {
        FSentenca = l;
        return *this;
    }
    iModelEntityAtualizaDB& PulaColunasExistentes(bool v) override {
        FPula = v;
        return *this;
    }
    std::string UltimoErro() const override { return FErro; }

  private:
    // Runs the list on `alvo` inside one transaction; true when every statement went through.
    bool roda(iModelDataSet& alvo, const char* gravaAntesDoCommit);
    bool colunaExiste(iModelDataSet& alvo, const std::string& sql);
    void gravaVersao(const char* coluna);

    iModelDataSetPtr FDataSetDat, FDataSetIte;
    const std::vector<std::string>* FSentenca = nullptr;
    std::string FVersao, FVersaoDat, FVersaoIte, FErro;
    bool FPula = false;
};
