#pragma once
// The current item as the fiscal core holds it: TEcf sees the lookup through
// IProduto (fiscal/IProduto.h), tells it the device and the branch's tax regime,
// mirrors the scale-reading state into it and reads the line total. The sale
// screen makes one over the TProduto it drives and installs it with
// TEcf::DefineProd.
#include <memory>

#include "fiscal/IProduto.h"
#include "fiscal/produto/uProduto.h"

class TProdutoEcf : public IProduto {
  public:
    explicit TProdutoEcf(std::shared_ptr<TProduto> produto) : FProduto(std::move(produto)) {}

    TProduto& Produto() { return *FProduto; }

    void DefineEcfModel(const std::string& nome) override { FProduto->Setecf_model(nome); }
    std::string ecf_model() const override { return FProduto->ecf_model(); }
    void DefineCrt(const std::string& crt) override { FProduto->crt = crt; }
    std::string crt() const override { return FProduto->crt; }
    void DefineLendoBal(int estado) override { FProduto->SetLendoBal(estado); }
    Currency tot() const override { return FProduto->tot; }
    std::vector<std::string> ListarAliquotas() override { return FProduto->ListarAliquotas(); }

  private:
    std::shared_ptr<TProduto> FProduto;
};
