// libFuzzer target: the payment manager's answer file, as the terminal reads it and turns
// it into a transaction. Any bytes must parse or be refused without a crash, a hang or an
// unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/tef/IntPos.h"
#include "platform/tef/TefArquivos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
    auto r = zorbal::tef::LeIntPos(texto);
    if (!r) return 0;
    for (auto f : {TTefFormatoValor::Centavos, TTefFormatoValor::Virgula}) {
        auto t = zorbal::tef::TTefArquivos::DaResposta(*r, f);
        (void)t.pendente();
    }
    // What the terminal writes back must read the same.
    auto de_novo = zorbal::tef::LeIntPos(r->Texto());
    if (!de_novo) __builtin_trap();
    return 0;
}
