// Any bytes as config.ini (hand edited, half written, in Windows-1252 or UTF-8): TIniFile
// must read every section and key of it without a crash or a hang; the terminal's own
// readers of its settings must read it too; and a value written into it must read back
// as written, without adding a key or a section.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>

#include "backoffice/uAuth.h"
#include "backoffice/uEnvEmail.h"
#include "common/CodePage.h"
#include "common/IniFile.h"

namespace {
// Never freed, so the exit handler that removes the file can still read its name.
const std::string& Arquivo() {
    static const std::string* a = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        auto* s = new std::string(std::string(base) + "/fuzz_ini." + std::to_string(::getpid()) + ".ini");
        std::atexit([] { std::remove(Arquivo().c_str()); });
        return s;
    }();
    return *a;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    {
        std::ofstream f(Arquivo(), std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(dados), std::streamsize(n));
    }
    TIniFile ini(Arquivo());
    const auto secoes = ini.ReadSections();
    for (const auto& s : secoes) {
        if (!ini.SectionExists(s)) std::abort();
        for (const auto& [k, v] : ini.ReadSectionValues(s)) {
            if (!ini.ValueExists(s, k)) std::abort();
            (void)ini.ReadInteger(s, k, 0);
            (void)ini.ReadFloat(s, k, 0);
            (void)ini.ReadDate(s, k, 0);
            (void)ini.ReadBool(s, k, false);
            (void)ini.ReadFlag(s, k, "N");
        }
    }
    try {
        (void)LeCfgServidor(Arquivo());
        (void)LeContaEmail(Arquivo());
    } catch (const std::exception&) {
        // A setting that cannot be used is refused with a message; that is an answer.
    }

    // A write keeps the rest and reads back.
    const size_t chaves = ini.ReadSection("FUZZ").size();
    const std::string valor = "valor 1,5 = [x] ; y";
    try {
        ini.WriteString("FUZZ", "CHAVE", valor);
    } catch (const std::exception&) {
        return 0;
    }
    // A Windows-1252 file whose only bytes that are not UTF-8 were in the value replaced
    // reads as UTF-8 afterwards (a leading "ï»¿" then becomes a byte-order mark): only a
    // file that was UTF-8 is held to reading back the same.
    if (!CodePage::Utf8Valido(std::string_view(reinterpret_cast<const char*>(dados), n))) return 0;
    TIniFile relido(Arquivo());
    if (relido.ReadString("FUZZ", "CHAVE", "") != valor) std::abort();
    if (relido.ReadSections().size() > secoes.size() + 1) std::abort();
    if (relido.ReadSection("FUZZ").size() > chaves + 1) std::abort();
    return 0;
}
