#pragma once
// The access key of an NF-e/NFC-e (44 digits) and its parts.
//   cUF(2) AAMM(4) CNPJ(14) mod(2) serie(3) nNF(9) tpEmis(1) cNF(8) cDV(1)
// The key is kept as text: newer layouts allow letters in the CNPJ part.
#include <cstdint>
#include <functional>
#include <string>

namespace nfe {

// Check digit of the first 43 characters: weights 2..9 from the rightmost, repeating;
// r = sum mod 11; 0 when r < 2, else 11 - r. Letters count by their code minus 48.
int DigitoChave(const std::string& chave43);
// True for 44 characters whose last digit checks.
bool ChaveValida(const std::string& chave44);

struct TPartesChave {
    int cUF = 0;
    int ano = 0, mes = 0;  // of the emission (two-digit year used)
    std::string cnpj;      // 14
    int modelo = 65;
    int serie = 0;
    int nNF = 0;
    int tpEmis = 1;
    int cNF = 0;
};
// The 44-character key; raises std::invalid_argument naming the field out of range.
std::string MontaChave(const TPartesChave& p);

// A random 8-digit cNF that differs from nNF (as 8 digits) and from the patterns the
// layout refuses (all equal digits, 12345678, 23456789 ...). `aleatorio` gives uniform
// 32-bit values (the terminal uses the system's random source; tests inject theirs).
int SorteiaCNF(int nNF, const std::function<uint32_t()>& aleatorio);
int SorteiaCNF(int nNF);

}  // namespace nfe
