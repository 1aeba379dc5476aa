#include "fiscal/uZrbSAT.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace {

struct TPacote {
    const char* prefixo;
    const char* pacote;
    const char* versao;
};
// The first five letters of the brand, the pack and the version this program carries.
constexpr std::array<TPacote, 15> kPacotes{{
    {"BEMAT", "BEMATECH", "1.0.2.0"},
    {"DIMEP", "DIMEP", "2.0.10.3"},
    {"ELGIN", "ELGIN", "3.1.2.3"},
    {"EMULA", "EMULADOR", "1.0.0.0"},
    {"SIMUL", "EMULADOR", "1.0.0.0"},
    {"EPSON", "EPSON", "1.11.0.0"},
    {"GERTE", "GERTEC", "1.11.0.0"},
    {"KRYPT", "KRYPTUS", "1.0.0.2"},
    {"SWEDA", "SWEDA", "2.0.1.16"},
    {"KIT-S", "SWEDA", "2.0.1.16"},
    {"TANCA", "TANCA", "1.0.0.1"},
    {"NITER", "NITERE", "1.0.0.0"},
    {"KIT-N", "NITERE", "1.0.0.0"},
    {"CONTR", "CONTROL_ID", "1.0.0.0"},
    {"KIT-C", "CONTROL_ID", "1.0.0.0"},
}};

struct Zip {
    zip_t* z = nullptr;
    ~Zip() {
        if (z) zip_discard(z);
    }
};

// A pack's entry becomes a file of DLLDir only by its own plain name: no folders, no "..".
bool nomeSeguro(const std::string& n) {
    return !n.empty() && n.find('/') == std::string::npos && n.find('\\') == std::string::npos && n != "." &&
           n != "..";
}

bool extraiEntrada(zip_t* z, zip_int64_t i, const std::string& destino) {
    zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
    if (!f) return false;
    const std::string tmp = destino + ".novo";
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    char buf[65536];
    zip_int64_t n;
    bool ok = true;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.write(buf, std::streamsize(n));
    if (n < 0) ok = false;
    zip_fclose(f);
    out.close();
    if (!ok || !out) return false;
    std::error_code ec;
    std::filesystem::rename(tmp, destino, ec);
    return !ec;
}

}  // namespace

TZrbSAT::TZrbSAT(const std::string& Marca, const TPastas& pastas) : FMarca(Marca) {
    FDLLVersaoInstalada.clear();
    FDLLPack.clear();
    FDLLDir = pastas.Bin();
    FDirTmp = pastas.Tmp();
    FPacotes = pastas.Bin() + "PZRBSAT.pack";
    FDLLVersao = VersaoDllSAT();
    if (FDLLVersao.empty()) {
        FMarca.clear();
        throw std::runtime_error("Marca de SAT Não Conhecida !!!");
    }
}

std::string TZrbSAT::VersaoDllSAT() {
    std::string p = FMarca.substr(0, 5);
    std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    for (const auto& k : kPacotes)
        if (p == k.prefixo) {
            FDLLPack = k.pacote;
            return k.versao;
        }
    FDLLPack.clear();
    return {};
}

const std::vector<std::string>& TZrbSAT::ArquivosAnteriores() {
    // The vendors' libraries and companions under their Linux names.
    static const std::vector<std::string> v{"libsat.so",       "bemasat.xml",           "satdimep.ini",
                                            "libz.so.1",       "libgcc_s.so.1",         "libstdc++.so.6",
                                            "libQt5Core.so.5", "libQt5SerialPort.so.5", "libSAT_equip.so",
                                            "emulador.key",    "emulador.crt"};
    return v;
}

int TZrbSAT::AtualizaDllSAT() {
    if (FDLLVersao == FDLLVersaoInstalada) return 0;
    std::error_code ec;
    // 1. The pack inside the bundle.
    Zip bundle;
    int erro = 0;
    bundle.z = zip_open(ArquivoPacotes().c_str(), ZIP_RDONLY, &erro);
    if (!bundle.z) throw std::runtime_error("DLL SAT-Recurso não encontrado");
    const zip_int64_t idx = zip_name_locate(bundle.z, (FDLLPack + ".zip").c_str(), 0);
    if (idx < 0) throw std::runtime_error("DLL SAT-Recurso não encontrado");
    // 2. Saved as SAT.ZIP in the temporary folder.
    std::filesystem::create_directories(FDirTmp, ec);
    const std::string satZip = FDirTmp + "SAT.ZIP";
    if (!extraiEntrada(bundle.z, idx, satZip))
        throw std::runtime_error("DLL SAT-Erro na extração do recurso");
    // 3.
    Zip pacote;
    pacote.z = zip_open(satZip.c_str(), ZIP_RDONLY, &erro);
    if (!pacote.z) {
        std::filesystem::remove(satZip, ec);
        throw std::runtime_error("DLL SAT-Erro na abertura do Pacote");
    }
    // 4. The files of an earlier pack.
    for (const auto& nome : ArquivosAnteriores()) {
        const std::string arq = FDLLDir + nome;
        if (!std::filesystem::exists(arq, ec)) continue;
        if (!std::filesystem::remove(arq, ec) || ec) {
            zip_discard(pacote.z);
            pacote.z = nullptr;
            std::filesystem::remove(satZip, ec);
            throw std::runtime_error("DLL SAT-Erro na limpeza das DLL´s anteriores");
        }
    }
    // 5. The whole pack into DLLDir.
    std::filesystem::create_directories(FDLLDir, ec);
    const zip_int64_t n = zip_get_num_entries(pacote.z, 0);
    bool ok = n > 0;
    for (zip_int64_t i = 0; ok && i < n; ++i) {
        const char* nome = zip_get_name(pacote.z, zip_uint64_t(i), 0);
        ok = nome && nomeSeguro(nome) && extraiEntrada(pacote.z, i, FDLLDir + nome);
    }
    // 6.
    zip_discard(pacote.z);
    pacote.z = nullptr;
    std::filesystem::remove(satZip, ec);
    if (!ok) throw std::runtime_error("DLL SAT-Erro no processamento do pacote");
    FDLLVersaoInstalada = FDLLVersao;
    return 1;
}
