#pragma once
// CODE 128 as a printer draws it: set C for an even run of digits (the CF-e key), set B
// otherwise; start, data, check symbol (modulo 103), stop. ISO/IEC 15417.
#include <string>

namespace zorbal::pdf {

// The widths, in modules, of the bars and spaces in turn (bar first), quiet zones left out.
std::string Code128Larguras(const std::string& dados);

}  // namespace zorbal::pdf
