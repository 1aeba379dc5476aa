// Any bytes as a CAT 52 day file (the first line of input is the file name): the reader
// must never read past a line, crash or hang, and what it answers must come from the
// lines before the first E05.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fiscal/uEnvArq.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    const std::string tudo(reinterpret_cast<const char*>(dados), n);
    const size_t quebra = tudo.find('\n');
    const std::string nome = quebra == std::string::npos ? tudo : tudo.substr(0, quebra);
    const std::string texto = quebra == std::string::npos ? std::string() : tudo.substr(quebra + 1);

    TNFP r = DissecarNFPTexto(nome, texto);
    if (r.CNPJ.size() > 14 || r.CRZ.size() > 6) std::abort();
    int d = 0, m = 0, a = 0;
    if (DecodificaDataNFP(nome, d, m, a) && (d < 1 || d > 31 || m < 1 || m > 12 || a < 2001 || a > 2035))
        std::abort();

    // Each line alone, as the loader sees it.
    size_t i = 0;
    while (i <= texto.size()) {
        size_t j = texto.find('\n', i);
        if (j == std::string::npos) j = texto.size();
        const std::string l = texto.substr(i, j - i);
        TE01 e01 = LoadE01(1, l);
        TE02 e02 = LoadE02(2, l);
        if (e01.ex2.size() > 68 || e02.CNPJ.size() > 14 || e02.GT.Cents() < 0) std::abort();
        i = j + 1;
    }
    return 0;
}
