#pragma once
// The item search: what typing in the search field does, and the two listings
// (description starting with the text while typing; containing it on Enter).
#include <string>

#include "entities/tavri.controller.entity.Produtos.h"

enum class TAcaoDigitacao {
    Desliga,      // detach the grid
    ListaInicio,  // list the items whose description starts with the text
    Nada,         // leave the grid as it is
};

// Typing: an empty field, or a letter alone, detaches the grid; two or more
// characters starting with a letter list by the start of the description;
// anything else (a code being typed) waits for Enter.
TAcaoDigitacao AcaoDigitacao(const std::string& texto);
// True when the first character is a letter (A-Z, a-z, or an accented Latin letter).
bool ComecaComLetra(const std::string& texto);

class TPesquisaItens {
  public:
    explicit TPesquisaItens(iControllerEntityProdutosPtr produtos);
    // Descriptions starting with the trimmed text; nullptr when the query failed.
    TResultSetPtr ListaInicio(const std::string& texto);
    // Descriptions containing the trimmed text, every item when it is empty;
    // nullptr when the query failed.
    TResultSetPtr ListaContendo(const std::string& texto);

  private:
    TResultSetPtr lista(const std::string& inicio, const std::string& parte);
    iControllerEntityProdutosPtr FProdutos;
};
