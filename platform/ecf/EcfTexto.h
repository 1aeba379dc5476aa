#pragma once
// Text helpers of the virtual fiscal printer: the printed money and date forms, fixed-width
// fields, and the workstation clock broken into local date and time.
#include <ctime>
#include <string>

#include "common/Currency.h"
#include "platform/ecf/EcfDriver.h"

namespace ecf {

// "1.234,56" (two places, truncated, as fiscal printers show amounts).
std::string FmtValor(Currency v);
// Quantity with up to three decimals and a decimal comma: "2", "1,5", "0,125".
std::string FmtQtd(double q);
// Rate "18,00".
std::string FmtAliq(double a);
// Left text, right text, spaces between, to `largura` characters.
std::string DoisLados(const std::string& esq, const std::string& dir, int largura);
// First `n` characters of a UTF-8 text.
std::string CortaUtf8(const std::string& s, size_t n);
// Pads (or cuts) to exactly n characters.
std::string Ajusta(const std::string& s, size_t n);
std::string Zeros(long long v, int n);
std::string Maiusculas(std::string s);
std::string Apara(const std::string& s);

// Local time of an instant, and its fixed forms.
std::tm Local(EcfRelogio t);
std::string AAAAMMDD(const std::tm& t);
std::string AAAAMMDDHHNNSS(const std::tm& t);
// "dd/mm/yyyy" from "yyyymmdd...".
std::string DataBR(const std::string& aaaammdd);
// "dd/mm/yyyy hh:nn:ss" from "yyyymmddhhnnss".
std::string DataHoraBR(const std::string& ts);

}  // namespace ecf
