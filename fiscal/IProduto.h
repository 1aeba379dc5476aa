#pragma once
// The item being rung up, as the fiscal core sees it. The product lookup of the
// sale screen (TProduto) implements it; TEcf owns one and tells it the current
// device and the branch's tax regime, and reads the line total when it prints.
#include <memory>
#include <string>
#include <vector>

#include "common/Currency.h"

class IProduto {
  public:
    virtual ~IProduto() = default;
    // The device name current at start-up ("NFISC", "SAT", an ECF brand ...).
    virtual void DefineEcfModel(const std::string& nome) = 0;
    virtual std::string ecf_model() const = 0;
    // The branch's tax regime ("1" Simples Nacional).
    virtual void DefineCrt(const std::string& crt) = 0;
    virtual std::string crt() const = 0;
    // The scale-reading state, mirrored from TEcf.
    virtual void DefineLendoBal(int estado) = 0;
    // Total of the current line.
    virtual Currency tot() const = 0;
    // The tax-rate rows of the item database (column IcmImp).
    virtual std::vector<std::string> ListarAliquotas() = 0;
};

using IProdutoPtr = std::shared_ptr<IProduto>;

// A plain item holding what it is given: the core's own until the sale screen
// installs its product lookup.
class TProdutoSimples : public IProduto {
  public:
    std::string ecfModel;
    std::string crtEmi = "1";
    int lendoBal = 0;
    Currency total;
    std::vector<std::string> aliquotas;

    void DefineEcfModel(const std::string& nome) override { ecfModel = nome; }
    std::string ecf_model() const override { return ecfModel; }
    void DefineCrt(const std::string& c) override { crtEmi = c; }
    std::string crt() const override { return crtEmi; }
    void DefineLendoBal(int e) override { lendoBal = e; }
    Currency tot() const override { return total; }
    std::vector<std::string> ListarAliquotas() override { return aliquotas; }
};
