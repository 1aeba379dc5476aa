#include "platform/ecf/EcfModelos.h"

#include <array>

#include "platform/ecf/EcfTexto.h"

namespace {
struct Linha {
    const char* marca;
    bool zComDataHora;
};
// The brand names of config.ini. Only one difference reaches the fiscal core: the reduction
// of "SWEDA" is issued without the workstation's date-time.
constexpr std::array<Linha, 11> kMarcas{{
    {"BEMA", true},
    {"BEMATECH", true},
    {"DARUMA", true},
    {"SWEDA", false},
    {"SWEDASTX", true},
    {"ELGIN", true},
    {"ZANTHUS", true},
    {"ZPM", true},
    {"FISCNET", true},
    {"EPSON", true},
    {"NCR", true},
}};
}  // namespace

std::optional<EcfModelo> ModeloPorMarca(const std::string& marca) {
    std::string m = ecf::Maiusculas(ecf::Apara(marca));
    for (const auto& l : kMarcas)
        if (m == l.marca) return EcfModelo{l.marca, l.zComDataHora};
    return std::nullopt;
}

bool EhMarcaECF(const std::string& marca) { return ModeloPorMarca(marca).has_value(); }

IEcfDriverPtr CriaEcf(const std::string& marca, EcfVirtualConfig config) {
    auto modelo = ModeloPorMarca(marca);
    if (!modelo) return nullptr;
    config.Marca = modelo->Marca;
    return std::make_shared<EcfVirtual>(std::move(config));
}
