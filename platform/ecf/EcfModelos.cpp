#include "platform/ecf/EcfModelos.h"

#include <array>

#include "platform/ecf/EcfTexto.h"

namespace {
struct Linha {
    const char* marca;
    TModeloEcf modelo;
    bool zComDataHora;
};
// The brand names of config.ini. Only one difference reaches the fiscal core: the reduction
// of "SWEDA" is issued without the workstation's date-time.
constexpr std::array<Linha, 11> kMarcas{{
    {"BEMA", TModeloEcf::Bematech, true},
    {"BEMATECH", TModeloEcf::Bematech, true},
    {"DARUMA", TModeloEcf::Daruma, true},
    {"SWEDA", TModeloEcf::Sweda, false},
    {"SWEDASTX", TModeloEcf::SwedaSTX, true},
    {"ELGIN", TModeloEcf::Mecaf, true},
    {"ZANTHUS", TModeloEcf::Mecaf, true},
    {"ZPM", TModeloEcf::FiscNET, true},
    {"FISCNET", TModeloEcf::FiscNET, true},
    {"EPSON", TModeloEcf::Epson, true},
    {"NCR", TModeloEcf::NCR, true},
}};
}  // namespace

std::optional<EcfModelo> ModeloPorMarca(const std::string& marca) {
    std::string m = ecf::Maiusculas(ecf::Apara(marca));
    for (const auto& l : kMarcas)
        if (m == l.marca) return EcfModelo{l.marca, l.modelo, l.zComDataHora};
    return std::nullopt;
}

TModeloEcf ModeloEcfPorMarca(const std::string& marca) {
    const auto m = ModeloPorMarca(marca);
    return m ? m->Modelo : TModeloEcf::Nenhum;
}

bool EhMarcaECF(const std::string& marca) { return ModeloPorMarca(marca).has_value(); }

IEcfDriverPtr CriaEcf(const std::string& marca, EcfVirtualConfig config) {
    auto modelo = ModeloPorMarca(marca);
    if (!modelo) return nullptr;
    config.Marca = modelo->Marca;
    return std::make_shared<EcfVirtual>(std::move(config));
}
