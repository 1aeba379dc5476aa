#include "platform/pdf/Code128.h"

#include <algorithm>
#include <vector>

namespace zorbal::pdf {
namespace {

// Bar, space, bar, space, bar, space widths of the symbol values 0..105, then the stop
// (ISO/IEC 15417, table 1).
constexpr const char* kSimbolos[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
constexpr int kInicioB = 104;
constexpr int kInicioC = 105;
constexpr int kParada = 106;
constexpr int kModuloVerificador = 103;

}  // namespace

std::string Code128Larguras(const std::string& dados) {
    bool digitos = !dados.empty() && dados.size() % 2 == 0;
    for (char c : dados) digitos = digitos && c >= '0' && c <= '9';
    std::vector<int> v{digitos ? kInicioC : kInicioB};
    if (digitos)
        for (size_t i = 0; i < dados.size(); i += 2)
            v.push_back((dados[i] - '0') * 10 + (dados[i + 1] - '0'));
    else
        for (unsigned char c : dados) v.push_back(std::clamp(int(c) - 32, 0, 95));
    int soma = v[0];
    for (size_t i = 1; i < v.size(); ++i) soma += int(i) * v[i];
    v.push_back(soma % kModuloVerificador);
    std::string larguras;
    for (int x : v) larguras += kSimbolos[x];
    return larguras + kSimbolos[kParada];
}

}  // namespace zorbal::pdf
