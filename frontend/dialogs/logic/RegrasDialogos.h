#pragma once
// Small rules of the dialogs that do not need a window.
#include <cstdint>
#include <string>

#include "common/Currency.h"

namespace RegrasDialogos {

// Value prompts. The quantity prompt turns 0 or less into 1 on Enter (the
// cashier pressed Enter on the preset 0); the price and total prompts into 0.
double QuantidadeNoEnter(double qtd);
Currency ValorNoEnter(Currency v);

// Identity document for alcoholic drinks: more than six characters.
bool DocAlcoolAceito(const std::string& doc);
inline constexpr int kMinDocAlcool = 7;

// Consumer's document (digits only): a valid CPF or a valid CNPJ.
bool DocConsumidorValido(const std::string& doc);
inline constexpr const char* kDocInvalido = "CPF/CGC Inválido !!!";

// Text colour of a transaction in the picker, by its state letter, as 0xRRGGBB.
uint32_t CorDoEstado(const std::string& sta);
// The alternate row colour of the picker's grid (a light grey).
inline constexpr uint32_t kCorAlternada = 0xD6D6D6;

// Folder of the voice that speaks a price: the second voice when the draw
// (0..9) is below 5 or the words contain "Dezenove", else the first.
std::string PastaVoz(int sorteio, const std::string& palavras);

// Number of characters (code points) of a UTF-8 text.
int Caracteres(const std::string& s);
// Upper case of a UTF-8 text, Portuguese letters included.
std::string Maiusculas(const std::string& s);

}  // namespace RegrasDialogos
