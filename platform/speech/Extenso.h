#pragma once
// Money amounts in Brazilian Portuguese words, as a cashier would read them out.
//
// One element per spoken word, each word the name of its sound file: numbers,
// "Real"/"Reais", "Centavo"/"Centavos" and the scales start with a capital
// letter ("Dezenove"), the joining words "e" and "de" are lower case.
//
//   0,01          Um Centavo
//   1,00          Um Real
//   19,90         Dezenove Reais e Noventa Centavos
//   100,00        Cem Reais
//   101,00        Cento e Um Reais
//   1.000,00      Mil Reais                      (never "Um Mil")
//   1.234,56      Mil Duzentos e Trinta e Quatro Reais e Cinquenta e Seis Centavos
//   1.000.000,00  Um Milhão de Reais             ("de" after a bare million)
//   2.500.000,99  Dois Milhões e Quinhentos Mil Reais e Noventa e Nove Centavos
//
// Joining: inside a group of three digits hundreds, tens and units are joined
// by "e". Between groups, "e" comes only before the last group that is not
// zero, and only when that group is below one hundred or a whole hundred
// ("Mil e Duzentos", "Mil e Um", but "Mil Duzentos e Trinta").
//
// The amount is first rounded to cents, half away from zero, as the price is
// shown on the screen. Zero is "Zero Reais"; a negative amount starts with
// "Menos". Everything a Currency can hold (up to hundreds of trillions) is read.
#include <string>
#include <vector>

#include "common/Currency.h"

namespace Extenso {

std::vector<std::string> PalavrasDoValor(Currency valor);

// Every word PalavrasDoValor can answer, each once: the list the voice folders
// are recorded from.
std::vector<std::string> TodasAsPalavras();

}  // namespace Extenso
