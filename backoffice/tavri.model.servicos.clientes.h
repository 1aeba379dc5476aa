#pragma once
#include "backoffice/tavri.model.servicos.base.h"

class TModelServicoClientes : public TModelServicoBase, public iModelServicoClientes {
  public:
    using TModelServicoBase::TModelServicoBase;
    iModelServicoClientes& Token(const std::string& v) override {
        FToken = v;
        return *this;
    }
    iModelServicoClientes& Filial(int v) override {
        FFilial = v;
        return *this;
    }
    iModelServicoClientes& Cliente(int v) override {
        FCliente = v;
        return *this;
    }
    iModelServicoClientes& Data(const std::string& v) override {
        FData = v;
        return *this;
    }
    void getSaldoCC(Currency& v) const override { v = FSaldo; }
    bool SaldoCC() override;
    iModelServico& Servico() override { return *this; }

  private:
    std::string FToken;
    int FFilial = 0;
    int FCliente = 0;
    std::string FData;
    Currency FSaldo;
};
