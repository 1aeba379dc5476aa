#pragma once
#include "backoffice/tavri.model.servicos.base.h"

class TModelServicoLogin : public TModelServicoBase, public iModelServicoLogin {
  public:
    using TModelServicoBase::TModelServicoBase;
    iModelServicoLogin& Sistema(const std::string& v) override {
        FSistema = v;
        return *this;
    }
    iModelServicoLogin& Identif(const std::string& v) override {
        FIdentif = v;
        return *this;
    }
    iModelServicoLogin& Token(const std::string& v) override {
        FToken = v;
        return *this;
    }
    void getToken(std::string& v) const override { v = FToken; }
    iModelServico& Servico() override { return *this; }
    bool LoginIOT() override;
    bool Logout() override;

  private:
    std::string FSistema, FIdentif, FToken;
};
