/*
 * Builds readings and log names for the scale statuses and creates the serial driver for a model
 * name. LeituraDeStatus maps each status other than Ok to its PesoSemValor code, so the weight
 * alone tells a caller whether to keep waiting. CriaBalanca pairs a TBalancaSerial with the
 * protocol for the same resolved name.
 */
#include "platform/scale/Balanca.h"

#include "platform/scale/BalancaSerial.h"
#include "platform/scale/ProtocoloBalanca.h"

TLeitura LeituraDeStatus(EStatusPeso status) {
    TLeitura l;
    l.status = status;
    switch (status) {
        case EStatusPeso::Ok:
            // An Ok reading built from a status alone gets 0.0, the weight of an empty plate; a
            // measured weight goes through LeituraDePeso.
            l.peso = 0.0;
            break;
        case EStatusPeso::SemResposta:
            l.peso = PesoSemValor::SemResposta;
            break;
        case EStatusPeso::Instavel:
            l.peso = PesoSemValor::Instavel;
            break;
        case EStatusPeso::Negativo:
            l.peso = PesoSemValor::Negativo;
            break;
        case EStatusPeso::Sobrecarga:
            l.peso = PesoSemValor::Sobrecarga;
            break;
        case EStatusPeso::Invalida:
            l.peso = PesoSemValor::Invalida;
            break;
    }
    return l;
}

TLeitura LeituraDePeso(double kg) {
    TLeitura l;
    l.status = EStatusPeso::Ok;
    l.peso = kg;
    return l;
}

const char* NomeStatus(EStatusPeso status) {
    switch (status) {
        case EStatusPeso::Ok:
            return "ok";
        case EStatusPeso::SemResposta:
            return "sem resposta";
        case EStatusPeso::Instavel:
            return "instavel";
        case EStatusPeso::Negativo:
            return "negativo";
        case EStatusPeso::Sobrecarga:
            return "sobrecarga";
        case EStatusPeso::Invalida:
            return "resposta invalida";
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return "?";
}

IBalancaPtr CriaBalanca(const std::string& modelo) {
    // The name is compared exactly, so an unknown name such as "toledo" in lower case becomes
    // "TOLEDO", and Modelo() reports that name.
    const std::string nome = ModeloBalancaConhecido(modelo) ? modelo : kModeloBalancaPadrao;
    return std::make_unique<TBalancaSerial>(nome, CriaProtocolo(nome));
}
