#include "tests/support/CertsTeste.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

std::string PastaCertsTeste() {
    const char* bin = std::getenv("ZORBAL_BINARY_DIR");
    const std::string pasta = std::string(bin && *bin ? bin : ZORBAL_BINARY_DIR) + "/test-certs/";
    if (!std::filesystem::exists(pasta + "series.txt")) {
        const std::string cmd = "bash '" + std::string(ZORBAL_SOURCE_DIR) + "/tools/certs/gera-certs.sh' '" +
                                pasta.substr(0, pasta.size() - 1) + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(pasta + "series.txt"))
            throw std::runtime_error("gera-certs.sh falhou");
    }
    return pasta;
}

void CopiaCertsTeste(const std::string& destino, std::initializer_list<const char*> arquivos) {
    const std::string origem = PastaCertsTeste();
    std::filesystem::create_directories(destino);
    for (const char* a : arquivos)
        std::filesystem::copy_file(origem + a, destino + "/" + a,
                                   std::filesystem::copy_options::overwrite_existing);
}
