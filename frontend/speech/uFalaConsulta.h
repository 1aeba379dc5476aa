#pragma once
// The voice of the price check: what TFConsult::aoFalar is set to.
//
//   consulta.aoFalar = FalaConsulta(RegrasDialogos::PastaVoz);
//
// For each price: the amount is put into words, a number from 0 to 9 is drawn
// from a generator initialised once from the system's entropy, the folder of
// the voice is chosen by `pastaVoz(sorteio, palavras)`, and the words are played
// from it on a TReprodutorQt without waiting. A new price cuts the previous one
// short.
#include <functional>
#include <string>

#include "common/Currency.h"

using TEscolheVoz = std::function<std::string(int sorteio, const std::string& palavras)>;

std::function<void(Currency)> FalaConsulta(TEscolheVoz pastaVoz);
