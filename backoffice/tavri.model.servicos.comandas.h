#pragma once
#include "backoffice/tavri.model.servicos.base.h"

class TModelServicoComandas : public TModelServicoBase, public iModelServicoComandas {
  public:
    using TModelServicoBase::TModelServicoBase;
    iModelServicoComandas& Token(const std::string& v) override {
        FToken = v;
        return *this;
    }
    iModelServicoComandas& Filial(int v) override {
        FFilial = v;
        return *this;
    }
    iModelServicoComandas& Comanda(int v) override {
        FComanda = v;
        return *this;
    }
    int getPedido() const override { return FPedido; }
    std::string getData() const override { return FData; }
    int getEmUso() const override { return FEmUso; }
    const rest::TTabela& Linhas() const override { return FLinhas; }
    bool Consulta() override;
    iModelServico& Servico() override { return *this; }

  private:
    std::string FToken;
    int FFilial = 0, FComanda = 0, FPedido = 0, FEmUso = 0;
    std::string FData;
    rest::TTabela FLinhas;
};
