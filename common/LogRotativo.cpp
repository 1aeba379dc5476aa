#include "common/LogRotativo.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

bool AnexaLog(const std::string& arquivo, const std::string& texto, std::uintmax_t limite) {
    if (arquivo.empty()) return false;
    std::error_code ec;
    const std::uintmax_t tamanho = fs::file_size(arquivo, ec);
    if (!ec && tamanho >= limite) {
        // rename replaces the old ".1" in one step; when it fails (another process
        // turned it over first) the line still goes to whichever file is current
        fs::rename(arquivo, arquivo + ".1", ec);
    }
    std::ofstream f(arquivo, std::ios::binary | std::ios::app);
    if (!f) return false;
    f << texto;
    f.flush();
    return bool(f);
}

bool GravaLogErro(const std::string& pastaLog, TDateTime agora, const std::string& texto) {
    return AnexaLog(pastaLog + "logErro.log", FormatDateTime("dd-mm hh:nn:ss", agora) + " " + texto + "\n");
}
