#include "platform/nfe/dados/Dados.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace nfe {

const char* ArquivoEmbutido(const std::string& nome) {
    for (const auto& a : ArquivosEmbutidos())
        if (nome == a.nome) return a.conteudo;
    return nullptr;
}

void InstalaArquivosNFe(const std::string& pastaDat) {
    namespace fs = std::filesystem;
    const std::string esquemas = pastaDat + "SCHEMAS/";
    std::error_code ec;
    fs::create_directories(esquemas, ec);
    if (ec) throw std::runtime_error("Não foi possível criar a pasta " + esquemas + ": " + ec.message());
    for (const auto& a : ArquivosEmbutidos()) {
        const std::string nome = a.nome;
        const bool xsd = nome.size() > 4 && nome.substr(nome.size() - 4) == ".xsd";
        if (!xsd && nome != "nfce-urls.ini") continue;
        const std::string destino = (xsd ? esquemas : pastaDat) + nome;
        if (fs::exists(destino)) continue;
        // Written under a temporary name and moved: a half-written schema never stays.
        const std::string tmp = destino + ".novo";
        {
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f.write(a.conteudo, std::streamsize(std::strlen(a.conteudo)));
            if (!f) throw std::runtime_error("Não foi possível gravar " + tmp);
        }
        fs::rename(tmp, destino, ec);
        if (ec) throw std::runtime_error("Não foi possível gravar " + destino + ": " + ec.message());
    }
}

}  // namespace nfe
