#pragma once
// TZrbSAT: keeps the SAT brand's vendor library installed in <root>/bin/.
//
// The packs travel in one bundle file, <root>/bin/PZRBSAT.pack: a zip archive whose
// entries are the packs themselves, one zip per brand named "<PACK>.zip" ("EMULADOR.zip",
// "SWEDA.zip" ...). Each pack holds the brand's library as libsat.so and its companion
// files, at the top level (no folders). The bundle of the build holds the EMULADOR pack
// (tools/sat-emulator: the emulator library, its test key and certificate); vendors'
// packs are added to it by the installer as they are supplied.
//
// The brand's first five letters in upper case choose the pack and the version this
// program carries for it (table in uZrbSAT.cpp); an unknown brand raises "Marca de SAT Não
// Conhecida !!!". AtualizaDllSAT installs the pack when the version recorded as installed
// differs, after deleting the files of any earlier pack; its failures raise the messages
// of each step ("DLL SAT-Recurso não encontrado" ...).
#include <string>
#include <vector>

#include "common/Pastas.h"
#include "platform/sat/ISat.h"

class TZrbSAT : public IPacoteSat {
  public:
    // The packs of the installation below `pastas` (bin/, tmp/).
    TZrbSAT(const std::string& Marca, const TPastas& pastas);

    const std::string& Marca() const { return FMarca; }
    std::string DLLVersao() const override { return FDLLVersao; }
    std::string DLLVersaoInstalada() const { return FDLLVersaoInstalada; }
    void DefineDLLVersaoInstalada(const std::string& v) override { FDLLVersaoInstalada = v; }
    const std::string& DLLPack() const { return FDLLPack; }
    const std::string& DLLDir() const { return FDLLDir; }
    void SetDLLDir(const std::string& d) { FDLLDir = d; }
    const std::string& DirTmp() const { return FDirTmp; }
    void SetDirTmp(const std::string& d) { FDirTmp = d; }

    // The pack version for the brand (empty when it has none); also sets FDLLPack.
    std::string VersaoDllSAT();
    // 1 = pack installed, 0 = already current; raises std::runtime_error on failure.
    int AtualizaDllSAT() override;

    // The bundle file and the files an earlier pack may have left in DLLDir.
    const std::string& ArquivoPacotes() const { return FPacotes; }
    static const std::vector<std::string>& ArquivosAnteriores();

  private:
    std::string FMarca, FDLLVersao, FDLLVersaoInstalada, FDLLPack, FDLLDir, FDirTmp, FPacotes;
};
