#pragma once
// The card dialog's lists (TFPegCrt), read from cdcrt000 through the data module the
// dialog gives.
#include <string>
#include <vector>

class TDM;

struct TItemCrt {
    std::string texto;
    int cod = 0;      // administrator code or brand code
    int max = 1;      // brand: maximum instalments
    std::string tef;  // brand: CrtTef
};

namespace PegCrtDados {
// "select distinct CrtAdmCod,CrtAdmDsc from cdcrt000"
std::vector<TItemCrt> Administradoras(TDM& dm);
// "CREDITO" for a row "C", "DEBITO" for any other, ordered by CrtD_C.
std::vector<TItemCrt> Tipos(TDM& dm, int admCod);
// The brands of an administrator and kind, by description.
std::vector<TItemCrt> Bandeiras(TDM& dm, int admCod, const std::string& d_c);
}  // namespace PegCrtDados
