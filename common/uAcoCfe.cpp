#include "common/uAcoCfe.h"

#include "common/ports/IOperador.h"

namespace AcoCfe {

Cor CorValidade(long long dias) {
    if (dias > 60) return Cor::Navy;
    if (dias == 60) return Cor::Mantida;
    if (dias < 30) return Cor::Vermelho;
    return Cor::Amarelo;
}

long long DiasRestantes(TDateTime validade, TDateTime hoje) {
    return (long long)(DateOf(validade) - DateOf(hoje));
}

Aparencia AparenciaDe(const std::string& oque) {
    if (oque == "NFC") return {"Acompanhamento da NFC-e", "logoNFC"};
    if (oque == "SAT") return {"Acompanhamento do SAT-CFe", "logoSAT"};
    return {};
}

}  // namespace AcoCfe

TAcoCfeTela::TAcoCfeTela(const std::string& oque) { Operador().AcoCfeAbre(oque); }
TAcoCfeTela::~TAcoCfeTela() { Operador().AcoCfeFecha(); }
void TAcoCfeTela::mostra(const std::string& texto, const std::string& linha) {
    Operador().AcoCfeMostra(texto, linha);
}
void TAcoCfeTela::MostraCrt(const std::string& texto) { Operador().AcoCfeMostraCrt(texto); }
void TAcoCfeTela::MostraCrt(const std::string& texto, TDateTime validade) {
    Operador().AcoCfeMostraCrtValidade(texto, validade);
}
