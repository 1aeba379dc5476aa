// Any bytes as a print job: the ESC/POS decoder behind the receipt viewer must read them
// without crashing, hanging or reading past a command's end, whatever page the printer
// starts in (first byte), and the printed text it gives back must be valid UTF-8 (the data
// of a QR or bar code is kept as the bytes the job carried).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/CodePage.h"
#include "platform/escpos/EscPosDecoder.h"

using namespace zorbal::escpos;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    if (n == 0) return 0;
    const auto pagina = TPaginaCodigo(dados[0] % (int(TPaginaCodigo::Utf8) + 1));
    const std::string_view bytes(reinterpret_cast<const char*>(dados + 1), n - 1);
    TDecodificacao d = DecodificarEscPos(bytes, pagina);
    for (const auto& e : d.eventos)
        if (e.tipo == TTipoEvento::Texto && !CodePage::Utf8Valido(e.texto)) std::abort();
    if (!CodePage::Utf8Valido(d.TextoPlano())) std::abort();
    (void)d.Texto();
    (void)d.Contar(TTipoEvento::Corte);
    // The printer's own encoding of that text reads back without a fault.
    (void)DecodificarEscPos(Codificar(d.TextoPlano(), pagina), pagina);
    return 0;
}
