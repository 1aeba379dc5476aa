#pragma once
// Users of the terminal (cdusu000). The password is kept as the back office
// sends it: enciphered, never in the clear.
#include <memory>
#include <string>

#include "store/tavri.model.conexoes.interfaces.h"

class iModelEntityUsuarios;

class iModelEntityUsuariosParametros {
  public:
    virtual ~iModelEntityUsuariosParametros() = default;
    virtual iModelEntityUsuariosParametros& codigo(const std::string& v) = 0;
    virtual iModelEntityUsuariosParametros& usuario(const std::string& v) = 0;
    virtual iModelEntityUsuariosParametros& senha(const std::string& v) = 0;
    virtual iModelEntityUsuariosParametros& nivel(int v) = 0;
    virtual iModelEntityUsuarios& EndParametros() = 0;
};

class iModelEntityUsuarios {
  public:
    virtual ~iModelEntityUsuarios() = default;
    virtual TResultSetPtr Listar() = 0;
    // Identification by the typed password: cut or padded to six characters and
    // enciphered as the back office does. The first matching row fills the
    // record; false (record unchanged) when none matches.
    virtual bool ValidarSenha(const std::string& digitada) = 0;
    virtual bool Salvar() = 0;
    virtual std::string ToJSON() = 0;
    virtual iModelEntityUsuariosParametros& Parametros() = 0;
    virtual iModelEntityUsuarios& GetNivel(int& v) = 0;
    virtual iModelEntityUsuarios& GetUsuario(std::string& v) = 0;
    virtual iModelEntityUsuarios& GetCodigo(std::string& v) = 0;
    // MD5 of the stored password, 32 upper-case hex digits.
    virtual iModelEntityUsuarios& GetSenha(std::string& v) = 0;
};
using iModelEntityUsuariosPtr = std::shared_ptr<iModelEntityUsuarios>;

class TModelEntityUsuarios : public iModelEntityUsuarios, public iModelEntityUsuariosParametros {
  public:
    explicit TModelEntityUsuarios(iModelDataSetPtr ds) : FDataSet(std::move(ds)) {}

    iModelEntityUsuariosParametros& codigo(const std::string& v) override {
        FUsuCod = v;
        return *this;
    }
    iModelEntityUsuariosParametros& usuario(const std::string& v) override {
        FUsuCodNome = v;
        return *this;
    }
    iModelEntityUsuariosParametros& senha(const std::string& v) override {
        FUsuSen = v;
        return *this;
    }
    iModelEntityUsuariosParametros& nivel(int v) override {
        FNivel = v;
        return *this;
    }
    iModelEntityUsuarios& EndParametros() override { return *this; }

    TResultSetPtr Listar() override;
    bool ValidarSenha(const std::string& digitada) override;
    bool Salvar() override;
    std::string ToJSON() override;
    iModelEntityUsuariosParametros& Parametros() override { return *this; }
    iModelEntityUsuarios& GetNivel(int& v) override {
        v = FNivel;
        return *this;
    }
    iModelEntityUsuarios& GetUsuario(std::string& v) override {
        v = FUsuCodNome;
        return *this;
    }
    iModelEntityUsuarios& GetCodigo(std::string& v) override {
        v = FUsuCod;
        return *this;
    }
    iModelEntityUsuarios& GetSenha(std::string& v) override;

  private:
    iModelDataSetPtr FDataSet;
    std::string FUsuCod, FUsuCodNome, FUsuSen;
    int FNivel = 0;
};
