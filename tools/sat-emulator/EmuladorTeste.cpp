// TesteFimAFim: the unit composes the test CF-e from the sale data the commercial
// application sends, exactly as it composes a sale, and "sends it to SEFAZ" (here: signs it
// and answers it). Answer on success (09000):
//   sessao|09000|Emitido com sucesso|0000||CF-e base64|timeStamp|numDocFiscal|CFe+key
// A test whose data the unit refuses answers 09099 with the reason of the refusal.
#include "Emulador.h"

namespace sat_emulador {

namespace {

// The key: cUF(2) AAMM(4) CNPJ(14) mod(2) serial(9), then nCFe(6).
constexpr size_t kPosicaoNCFe = 2 + 4 + 14 + 2 + 9;
constexpr size_t kTamanhoNCFe = 6;

}  // namespace

std::string RespostaTesteFimAFim(int sessao, const Estado& e, const std::string& dados) {
    Estado copia = e;
    const ResultadoVenda r = ProcessaVenda(copia, dados);
    const std::string s = std::to_string(sessao);
    if (r.codigo != 6000) return s + "|09099|" + r.mensagem + "|0000|";
    const std::string chave = r.chave.size() > 3 ? r.chave.substr(3) : std::string();
    const std::string nCFe = chave.size() >= kPosicaoNCFe + kTamanhoNCFe
                                 ? chave.substr(kPosicaoNCFe, kTamanhoNCFe)
                                 : std::string(kTamanhoNCFe, '0');
    return s + "|09000|Emitido com sucesso|0000||" + Base64(r.cfe) + "|" + r.timeStamp + "|" + nCFe + "|" +
           r.chave;
}

}  // namespace sat_emulador
