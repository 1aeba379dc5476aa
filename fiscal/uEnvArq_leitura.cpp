// The NFP day file read back: the E01 and E02 records by position and the date code of
// the file's name. Kept apart from the rest of uEnvArq so the reader can be fuzzed alone.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "common/LibFuncs.h"
#include "fiscal/uEnvArq.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAlfabetoData = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Characters de..ate (1-based, inclusive) of the line, cut at its end.
std::string pos(const std::string& l, size_t de, size_t ate) {
    if (de == 0 || de > l.size()) return {};
    return l.substr(de - 1, std::min(ate, l.size()) - de + 1);
}

int valorCodigo(char c) {
    if (c == 0) return 0;
    const char* p = std::strchr(kAlfabetoData, std::toupper(static_cast<unsigned char>(c)));
    return p ? int(p - kAlfabetoData) + 1 : 0;
}

}  // namespace

// ---- reading a file back -------------------------------------------------------------------

TE01 LoadE01(int lin, const std::string& l) {
    TE01 r;
    r.lin = lin;
    r.tip = pos(l, 1, 3);
    r.FAB = pos(l, 4, 23);
    r.MF = pos(l, 24, 24);
    r.TIPO = pos(l, 25, 31);
    r.MARCA = pos(l, 32, 51);
    r.MODEL = pos(l, 52, 71);
    r.SB = pos(l, 72, 81);
    r.ex1 = pos(l, 82, 95);
    r.ECF = pos(l, 96, 98);
    r.ex2 = pos(l, 99, 166);
    r.CRZ = pos(l, 116, 121);
    return r;
}

TE02 LoadE02(int lin, const std::string& l) {
    TE02 r;
    r.lin = lin;
    r.tip = pos(l, 1, 3);
    r.CNPJ = pos(l, 45, 58);
    r.CRO = pos(l, 247, 252);
    // The grand total in cents; anything but digits (a damaged file) leaves it at zero.
    const std::string gt = StrAllTrim(pos(l, 253, 270));
    if (!gt.empty() && gt.size() <= 18 && gt.find_first_not_of("0123456789") == std::string::npos) {
        // 18 digits of cents can exceed what the money type holds (ten-thousandths in 64
        // bits); a total that large is a damaged field, not a sale.
        const long long centavos = std::stoll(gt);
        if (centavos <= std::numeric_limits<long long>::max() / 100) r.GT = Currency::FromCents(centavos);
    }
    r.USU = pos(l, 271, 272);
    return r;
}

TNFP DissecarNFPTexto(const std::string& nome, const std::string& texto) {
    TNFP r;
    r.nome = nome;
    TE01 e01;
    TE02 e02;
    std::istringstream in(texto);
    std::string l;
    int n = 0;
    while (std::getline(in, l)) {
        ++n;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.rfind("E01", 0) == 0)
            e01 = LoadE01(n, l);
        else if (l.rfind("E02", 0) == 0)
            e02 = LoadE02(n, l);
        else if (l.rfind("E05", 0) == 0)
            break;
    }
    r.CNPJ = StrAllTrim(e02.CNPJ);
    r.CRZ = e01.CRZ;
    return r;
}

TNFP DissecarNFP(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::string texto;
    if (f) {
        std::ostringstream s;
        s << f.rdbuf();
        texto = s.str();
    }
    return DissecarNFPTexto(fs::path(arquivo).filename().string(), texto);
}

bool DecodificaDataNFP(const std::string& nomeArquivo, int& dia, int& mes, int& ano) {
    const std::string nome = fs::path(nomeArquivo).filename().string();
    const size_t p = nome.rfind('.');
    if (p == std::string::npos || nome.size() < p + 4) return false;
    dia = valorCodigo(nome[p + 1]);
    mes = valorCodigo(nome[p + 2]);
    ano = valorCodigo(nome[p + 3]) + 2000;
    TDateTime d;
    return dia > 0 && mes > 0 && ano > 2000 && TryEncodeDate(ano, mes, dia, d);
}
