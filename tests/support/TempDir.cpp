#include "tests/support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

TempDir::TempDir(const std::string& prefixo) {
    std::string modelo = (std::filesystem::temp_directory_path() / (prefixo + "-XXXXXX")).string();
    std::vector<char> buf(modelo.begin(), modelo.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}
