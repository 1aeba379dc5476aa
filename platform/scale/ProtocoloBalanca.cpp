#include "platform/scale/ProtocoloBalanca.h"

#include <cstdint>

#include "platform/scale/ProtocoloMagellan.h"
#include "platform/scale/ProtocoloTexto.h"
#include "platform/scale/ProtocoloToledo.h"

namespace {
struct TModelo {
    const char* nome;
    IProtocoloBalancaPtr (*cria)();
};

// Names as written in "BALANCA"/"MODELO" (exact, upper case) and the protocol
// each speaks. The protocol files say which of them were confirmed.
const TModelo kModelos[] = {
    {"FILIZOLA",
     [] { return IProtocoloBalancaPtr(new TProtocoloToledo(TProtocoloToledo::Variante::Filizola)); }},
    {"TOLEDO", [] { return IProtocoloBalancaPtr(new TProtocoloToledo(TProtocoloToledo::Variante::Toledo)); }},
    {"TOLEDO2180",
     [] { return IProtocoloBalancaPtr(new TProtocoloToledo(TProtocoloToledo::Variante::Toledo2180)); }},
    {"URANO", [] { return IProtocoloBalancaPtr(new TProtocoloTexto("URANO")); }},
    {"LUCASTEC", [] { return IProtocoloBalancaPtr(new TProtocoloTexto("LUCASTEC")); }},
    {"MAGNA", [] { return IProtocoloBalancaPtr(new TProtocoloTexto("MAGNA")); }},
    {"DIGITRON", [] { return IProtocoloBalancaPtr(new TProtocoloTexto("DIGITRON")); }},
    {"MAGELLAN", [] { return IProtocoloBalancaPtr(new TProtocoloMagellan()); }},
    {"URANOPOP", [] { return IProtocoloBalancaPtr(new TProtocoloTexto("URANOPOP")); }},
};
}  // namespace

const std::vector<std::string>& ModelosBalanca() {
    static const std::vector<std::string> nomes = [] {
        std::vector<std::string> v;
        for (const auto& m : kModelos) v.emplace_back(m.nome);
        return v;
    }();
    return nomes;
}

bool ModeloBalancaConhecido(const std::string& modelo) {
    for (const auto& m : kModelos)
        if (modelo == m.nome) return true;
    return false;
}

IProtocoloBalancaPtr CriaProtocolo(const std::string& modelo) {
    for (const auto& m : kModelos)
        if (modelo == m.nome) return m.cria();
    return CriaProtocolo(kModeloBalancaPadrao);
}

namespace protocolo_balanca {

bool Repetido(std::string_view campo, char c) {
    if (campo.empty()) return false;
    for (char x : campo)
        if (x != c) return false;
    return true;
}

std::optional<double> CampoPeso(std::string_view campo, int casasSemSeparador) {
    while (!campo.empty() && campo.front() == ' ') campo.remove_prefix(1);
    while (!campo.empty() && campo.back() == ' ') campo.remove_suffix(1);
    // Counted in integers so "1,250" is exactly 1250 thousandths before the one
    // division; 12 digits is far beyond any scale and keeps int64 safe.
    constexpr int kDigitosMax = 12;
    int64_t valor = 0;
    int digitos = 0;
    int casas = -1;  // decimals seen after the separator; -1: no separator
    for (char c : campo) {
        if (c >= '0' && c <= '9') {
            if (++digitos > kDigitosMax) return std::nullopt;
            valor = valor * 10 + (c - '0');
            if (casas >= 0) ++casas;
        } else if ((c == '.' || c == ',') && casas < 0) {
            casas = 0;
        } else {
            return std::nullopt;
        }
    }
    if (digitos == 0) return std::nullopt;
    const int decimais = casas < 0 ? casasSemSeparador : casas;
    if (decimais < 0 || decimais > kDigitosMax) return std::nullopt;
    // One correctly rounded division: 30 / 1000.0 is the double nearest 0.030.
    double potencia = 1.0;
    for (int i = 0; i < decimais; ++i) potencia *= 10.0;
    return double(valor) / potencia;
}

}  // namespace protocolo_balanca
