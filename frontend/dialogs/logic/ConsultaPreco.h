#pragma once
// The item lookup behind the price check. The sale screen's product lookup
// answers the same questions; until it is handed in, the catalogue is asked
// directly by the code typed.
#include <memory>
#include <string>

#include "common/Currency.h"
#include "entities/tavri.controller.entity.Produtos.h"

class IConsultaItem {
  public:
    virtual ~IConsultaItem() = default;
    // Looks the code up as a price check (no prompts); 0 when found.
    virtual int busca(const std::string& codigo) = 0;
    virtual std::string dsc() const = 0;
    virtual std::string und() const = 0;
    virtual Currency vnd() const = 0;  // the normal unit price
    // The text of a lookup's error code.
    virtual std::string TraduzErroProduto(int codigo) const = 0;
};
using IConsultaItemPtr = std::shared_ptr<IConsultaItem>;

class TConsultaCadastro : public IConsultaItem {
  public:
    static constexpr int kNaoCadastrado = -6;
    explicit TConsultaCadastro(iControllerEntityProdutosPtr produtos = nullptr);
    int busca(const std::string& codigo) override;
    std::string dsc() const override { return dsc_; }
    std::string und() const override { return und_; }
    Currency vnd() const override { return vnd_; }
    std::string TraduzErroProduto(int codigo) const override;

  private:
    iControllerEntityProdutosPtr FProdutos;
    std::string dsc_, und_;
    Currency vnd_;
};
