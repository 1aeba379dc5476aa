// libFuzzer target: the SAT answer parser (every function's layout, the session query, the
// base64 CF-e inside) must never crash, hang or read out of bounds on any text a library
// may answer. Build with -DZORBAL_FUZZ=ON and clang; run:
//   build-fuzz/platform/sat/fuzz_sat_resposta tests/fuzz/corpus_sat_resposta -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sat/SatResposta.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    using namespace zorbal::sat;
    if (n == 0) return 0;
    // The first byte picks the function; the rest is the answer.
    const auto f = TFuncaoSat(dados[0] % (int(TFuncaoSat::TrocarCodigoDeAtivacao) + 1));
    const std::string_view texto(reinterpret_cast<const char*>(dados + 1), n - 1);
    TRespostaSat r = TRespostaSat::Ler(f, texto);
    for (const auto& nome : LayoutResposta(f, r.Codigo())) (void)r.Campo(nome);
    (void)r.Sucesso();
    (void)r.Sufixo();
    TRespostaSat s = TRespostaSat::LerConsultaSessao(f, texto);
    (void)s.Campo("arquivoCFeSAT");
    if (r.TemCampo("arquivoCFeSAT")) (void)DecodificaBase64(r.Campo("arquivoCFeSAT"));
    (void)LerDataHoraSat(texto.substr(0, 14));
    return 0;
}
