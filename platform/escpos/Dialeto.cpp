/*
 * Maps the configuration's model names to TModeloPos and back, and builds the command dialect for
 * a model. Both lookups scan one table in order, so the first match wins. "EPSON" and "ELGIN" both
 * give EscPosEpson, and the reverse lookup answers "EPSON" because it comes first. Unknown names
 * and unlisted models fall back to Epson. CriarDialeto sends the makers with their own command
 * sets to factory functions in their own files, and gives every other model a plain Epson dialect
 * carrying the model's name.
 */
#include "platform/escpos/Dialeto.h"

#include "platform/escpos/DialetoEpson.h"

namespace zorbal::escpos {

// Each is defined in its maker's file and returns a newly owned dialect object.
std::unique_ptr<IDialetoPos> CriarDialetoBematech();
std::unique_ptr<IDialetoPos> CriarDialetoDaruma();
std::unique_ptr<IDialetoPos> CriarDialetoStar();
std::unique_ptr<IDialetoPos> CriarDialetoDiebold();
std::unique_ptr<IDialetoPos> CriarDialetoTexto();

namespace {
struct TNomeModelo {
    std::string_view nome;
    TModeloPos modelo;
};
// Names are compared exactly, case and spaces included: "epson" or " EPSON" matches nothing and
// gets the Epson default.
constexpr TNomeModelo kModelos[] = {
    {"TEXTO", TModeloPos::Texto},        {"EPSON", TModeloPos::EscPosEpson},
    {"ELGIN", TModeloPos::EscPosEpson},  {"BEMATECH", TModeloPos::EscBematech},
    {"DARUMA", TModeloPos::EscDaruma},   {"VOX", TModeloPos::EscVox},
    {"DIEBOLD", TModeloPos::EscDiebold}, {"EPSONP2", TModeloPos::EscEpsonP2},
    {"CUSTOM", TModeloPos::CustomPos},   {"STAR", TModeloPos::EscPosStar},
    {"ZJIANG", TModeloPos::EscZJiang},   {"GPRINTER", TModeloPos::EscGPrinter},
};
}  // namespace

TModeloPos ModeloPorNome(std::string_view nome) {
    for (const auto& m : kModelos)
        if (m.nome == nome) return m.modelo;
    return TModeloPos::EscPosEpson;
}

std::string_view NomeDoModelo(TModeloPos modelo) {
    for (const auto& m : kModelos)
        if (m.modelo == modelo) return m.nome;
    // Reached only by a value missing from kModelos, such as an integer cast to TModeloPos.
    return "EPSON";
}

std::unique_ptr<IDialetoPos> CriarDialeto(TModeloPos modelo) {
    switch (modelo) {
        case TModeloPos::Texto:
            return CriarDialetoTexto();
        case TModeloPos::EscBematech:
            return CriarDialetoBematech();
        case TModeloPos::EscDaruma:
            return CriarDialetoDaruma();
        case TModeloPos::EscPosStar:
            return CriarDialetoStar();
        case TModeloPos::EscDiebold:
            return CriarDialetoDiebold();
        // These makers' printers take Epson ESC/POS as it stands (their public manuals
        // list the same commands and code-table numbers); they keep their own names so
        // a difference found later has a place to go.
        case TModeloPos::EscVox:
            // A string literal is passed because TDialetoEpson keeps the name as a string_view
            // without copying it, so the text must outlive the object.
            return std::make_unique<TDialetoEpson>("VOX");
        case TModeloPos::EscEpsonP2:
            return std::make_unique<TDialetoEpson>("EPSONP2");
        case TModeloPos::CustomPos:
            return std::make_unique<TDialetoEpson>("CUSTOM");
        case TModeloPos::EscZJiang:
            return std::make_unique<TDialetoEpson>("ZJIANG");
        case TModeloPos::EscGPrinter:
            return std::make_unique<TDialetoEpson>("GPRINTER");
        case TModeloPos::EscPosEpson:
            // Breaks out to share the final Epson return with any value the switch does not name.
            break;
    }
    return std::make_unique<TDialetoEpson>("EPSON");
}

}  // namespace zorbal::escpos
