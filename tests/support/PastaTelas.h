#pragma once
// Where the screen tests leave their pictures: the build tree's docs/screens, never the
// sources (a test run leaves the source tree as it found it). scripts/atualiza-telas.sh
// copies them into docs/screens when the documentation is refreshed.
#include <filesystem>
#include <string>

inline std::string PastaTelas() {
    const std::string pasta = std::string(ZORBAL_BINARY_DIR) + "/docs/screens";
    std::error_code ec;
    std::filesystem::create_directories(pasta, ec);
    return pasta;
}
