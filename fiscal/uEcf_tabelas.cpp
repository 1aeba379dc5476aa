// The name tables of config.ini: ESC/POS printer names,
// code pages and the SAT brands used with simulators and development kits.
#include <algorithm>
#include <array>

#include "fiscal/uEcf.h"

using zorbal::escpos::TModeloPos;
using zorbal::escpos::TPaginaCodigo;

namespace {

struct ModeloPos {
    const char* nome;
    TModeloPos modelo;
};
constexpr std::array<ModeloPos, 12> kModelosPos{{
    {"TEXTO", TModeloPos::Texto},
    {"EPSON", TModeloPos::EscPosEpson},
    {"ELGIN", TModeloPos::EscPosEpson},
    {"BEMATECH", TModeloPos::EscBematech},
    {"DARUMA", TModeloPos::EscDaruma},
    {"VOX", TModeloPos::EscVox},
    {"DIEBOLD", TModeloPos::EscDiebold},
    {"EPSONP2", TModeloPos::EscEpsonP2},
    {"CUSTOM", TModeloPos::CustomPos},
    {"STAR", TModeloPos::EscPosStar},
    {"ZJIANG", TModeloPos::EscZJiang},
    {"GPRINTER", TModeloPos::EscGPrinter},
}};

// Fixed values of the test brands. They only have to have the form the SAT
// expects: a 344-character hexadecimal signature for the simulators, a
// 45-character text for the development kits, 14-digit CNPJs, 12-digit IEs.
std::string assinaturaSimulador() {
    static const std::string s = [] {
        std::string a;
        const char* hex = "5A4F5242414C5044";  // "ZORBALPD" in hexadecimal, repeated
        while (a.size() < 344) a += hex;
        a.resize(344);
        return a;
    }();
    return s;
}
constexpr const char* kAssinaturaKit = "ZORBAL PDV - ASSINATURA DE TESTE PARA KIT SAT";  // 45 characters
constexpr const char* kCnpjSwHouseZorbal = "16716114000172";
constexpr const char* kCnpjKitDesenvolvedor = "16716114000172";
constexpr const char* kCnpjEmitenteKit = "14200166000166";
constexpr const char* kIeEmitenteKit = "111111111111";

}  // namespace

// The simulator's library lives outside the installation, beside it, as the
// simulator's own installer puts it.
std::string PathDllSimulador(const TPastas& pastas) { return pastas.Raiz() + "/../../sat/libsat.so"; }

TModeloPos ModeloPosPorMarca(const std::string& marca) {
    for (const auto& m : kModelosPos)
        if (marca == m.nome) return m.modelo;
    return TModeloPos::EscPosEpson;
}

std::optional<TPaginaCodigo> PaginaPosPorNome(const std::string& nome) {
    if (nome == "0") return TPaginaCodigo::Nenhuma;
    if (nome == "437") return TPaginaCodigo::Cp437;
    if (nome == "850") return TPaginaCodigo::Cp850;
    if (nome == "852") return TPaginaCodigo::Cp852;
    if (nome == "860") return TPaginaCodigo::Cp860;
    if (nome == "UTF8") return TPaginaCodigo::Utf8;
    if (nome == "1252") return TPaginaCodigo::Cp1252;
    return std::nullopt;
}

std::optional<TMarcaSatTeste> MarcaSatTeste(const std::string& marca, const TPastas& pastas) {
    if (marca == "SIMULADOR" || marca == "EMULADOR")
        return TMarcaSatTeste{marca,          "47158203",         assinaturaSimulador(),   "11111111111111",
                              "111111111111", kCnpjSwHouseZorbal, PathDllSimulador(pastas)};
    const char* ativacao = nullptr;
    if (marca == "KIT-NITERE") ativacao = "90617452";
    if (marca == "KIT-SWEDA") ativacao = "804613572";
    if (marca == "KIT-CONTROL_ID") ativacao = "qorpa80613";
    if (!ativacao) return std::nullopt;
    return TMarcaSatTeste{marca,
                          ativacao,
                          kAssinaturaKit,
                          kCnpjEmitenteKit,
                          kIeEmitenteKit,
                          kCnpjKitDesenvolvedor,
                          pastas.Bin() + "libsat.so"};
}

std::string CnpjSoftwareHouse() { return kCnpjSwHouseZorbal; }
