/*
 * Presents the database-update model through a controller with the very same interface, so a
 * caller cannot tell the two apart. Every call goes straight to the model entity. Each chaining
 * method returns the controller rather than the model, so a chain that starts on the controller
 * stays on it.
 */
#pragma once
#include "entities/tavri.model.entity.AtualizaDB.h"

// The controller keeps one connection to each database for the model's runs.
using iControllerEntityAtualizaDB = iModelEntityAtualizaDB;
using iControllerEntityAtualizaDBPtr = std::shared_ptr<iControllerEntityAtualizaDB>;

class TControllerEntityAtualizaDB : public iControllerEntityAtualizaDB {
  public:
    TControllerEntityAtualizaDB();
    static iControllerEntityAtualizaDBPtr New() { return std::make_shared<TControllerEntityAtualizaDB>(); }

    int AtualizarIte() override { return FEntity->AtualizarIte(); }
    int AtualizarDat() override { return FEntity->AtualizarDat(); }
    iControllerEntityAtualizaDB& Info() override {
        FEntity->Info();
        return *this;
    }
    // The model writes the version text into v. The controller adds nothing but the returned
    // reference.
    iControllerEntityAtualizaDB& getVersaoIte(std::string& v) override {
        FEntity->getVersaoIte(v);
        return *this;
    }
    iControllerEntityAtualizaDB& getVersaoDat(std::string& v) override {
        FEntity->getVersaoDat(v);
        return *this;
    }
    iControllerEntityAtualizaDB& Versao(const std::string& v) override {
        FEntity->Versao(v);
        return *this;
    }
    iControllerEntityAtualizaDB& Script(const std::vector<std::string>* l) override {
        FEntity->Script(l);
        return *this;
    }
    iControllerEntityAtualizaDB& PulaColunasExistentes(bool v) override {
        FEntity->PulaColunasExistentes(v);
        return *this;
    }
    std::string UltimoErro() const override { return FEntity->UltimoErro(); }

  private:
    // Holding these shared pointers keeps both connections and datasets alive for as long as the
    // controller lives, whatever the model entity does with its copies.
    iModelConexaoPtr FConexaoDat, FConexaoIte;
    iModelDataSetPtr FDataSetDat, FDataSetIte;
    iModelEntityAtualizaDBPtr FEntity;
};
