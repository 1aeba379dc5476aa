/*
 * Declares the Usuarios controller: one class implements both the setter interface and the
 * operations interface. Record work (setters, getters, Listar, ValidarSenha, Salvar, ToJSON)
 * passes to a model entity, and table work (clearing, transactions, vacuum, page cache, indexes)
 * passes to the privately inherited TControllerEntityBase on table cdusu000. Parametros() and
 * EndParametros() switch between the two interfaces on the same object. Getters fill a caller's
 * variable and return the controller, so several reads chain in one expression.
 */
#pragma once
#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.Usuarios.h"

// Forward declaration so the setter interface's EndParametros can return the controller interface
// declared after it.
class iControllerEntityUsuarios;

class iControllerEntityUsuariosParametros {
  public:
    virtual ~iControllerEntityUsuariosParametros() = default;
    virtual iControllerEntityUsuariosParametros& codigo(const std::string& v) = 0;
    virtual iControllerEntityUsuariosParametros& usuario(const std::string& v) = 0;
    virtual iControllerEntityUsuariosParametros& senha(const std::string& v) = 0;
    // Unlike the other setters, nivel takes an int, which is passed to the model entity unchanged.
    virtual iControllerEntityUsuariosParametros& nivel(int v) = 0;
    virtual iControllerEntityUsuarios& EndParametros() = 0;
};

class iControllerEntityUsuarios {
  public:
    virtual ~iControllerEntityUsuarios() = default;
    virtual TResultSetPtr Listar() = 0;
    // See iModelEntityUsuarios::ValidarSenha.
    virtual bool ValidarSenha(const std::string& digitada) = 0;
    // Each getter writes into v and returns the controller; for example,
    // c.GetUsuario(u).GetNivel(n) reads two fields in one statement.
    virtual iControllerEntityUsuarios& GetUsuario(std::string& v) = 0;
    virtual iControllerEntityUsuarios& GetSenha(std::string& v) = 0;
    virtual iControllerEntityUsuarios& GetNivel(int& v) = 0;
    virtual iControllerEntityUsuarios& GetCodigo(std::string& v) = 0;
    virtual bool Salvar() = 0;
    virtual std::string ToJSON() = 0;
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
    virtual iControllerEntityUsuariosParametros& Parametros() = 0;
};
using iControllerEntityUsuariosPtr = std::shared_ptr<iControllerEntityUsuarios>;

// Private inheritance keeps the base's helpers off the public interfaces; only the overrides below
// reach them.
class TControllerEntityUsuarios : public iControllerEntityUsuarios,
                                  public iControllerEntityUsuariosParametros,
                                  private TControllerEntityBase {
  public:
    TControllerEntityUsuarios();

    iControllerEntityUsuariosParametros& codigo(const std::string& v) override {
        FEntity->Parametros().codigo(v);
        return *this;
    }
    iControllerEntityUsuariosParametros& usuario(const std::string& v) override {
        FEntity->Parametros().usuario(v);
        return *this;
    }
    iControllerEntityUsuariosParametros& senha(const std::string& v) override {
        FEntity->Parametros().senha(v);
        return *this;
    }
    iControllerEntityUsuariosParametros& nivel(int v) override {
        FEntity->Parametros().nivel(v);
        return *this;
    }
    iControllerEntityUsuarios& EndParametros() override { return *this; }

    TResultSetPtr Listar() override { return FEntity->Listar(); }
    // Delegated as is; the comparison rule belongs to the model entity.
    bool ValidarSenha(const std::string& digitada) override { return FEntity->ValidarSenha(digitada); }
    iControllerEntityUsuarios& GetUsuario(std::string& v) override {
        FEntity->GetUsuario(v);
        return *this;
    }
    iControllerEntityUsuarios& GetSenha(std::string& v) override {
        FEntity->GetSenha(v);
        return *this;
    }
    iControllerEntityUsuarios& GetNivel(int& v) override {
        FEntity->GetNivel(v);
        return *this;
    }
    iControllerEntityUsuarios& GetCodigo(std::string& v) override {
        FEntity->GetCodigo(v);
        return *this;
    }
    bool Salvar() override { return FEntity->Salvar(); }
    std::string ToJSON() override { return FEntity->ToJSON(); }
    // ZeraArquivo and SuspendeIndices both name cdusu000; a change of table name must reach both.
    bool ZeraArquivo() override { return zeraArquivo("cdusu000"); }
    bool BeginTransaction() override { return beginTransaction(); }
    bool Commit() override { return commit(); }
    bool RollBack() override { return rollBack(); }
    bool Vacuum() override { return vacuum(); }
    bool CacheCarga(int64_t kib) override { return cacheCarga(kib); }
    bool SuspendeIndices() override { return suspendeIndices("cdusu000"); }
    bool RefazIndices() override { return refazIndices(); }
    // Returns this object as the setter interface; EndParametros brings the caller back.
    iControllerEntityUsuariosParametros& Parametros() override { return *this; }

  private:
    // Made in the constructor from the base's dataset, after the base is built; every record call
    // goes through it.
    iModelEntityUsuariosPtr FEntity;
};
