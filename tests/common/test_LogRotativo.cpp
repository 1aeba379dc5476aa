#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/LogRotativo.h"

namespace fs = std::filesystem;

namespace {

struct PastaTemp {
    std::string path;
    PastaTemp() {
        std::string modelo = (fs::temp_directory_path() / "zorbal-log-XXXXXX").string();
        path = ::mkdtemp(modelo.data());
    }
    ~PastaTemp() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string Le(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

TEST(LogRotativo, ViraOArquivoAoChegarAoLimiteEGuardaSoOAnterior) {
    PastaTemp d;
    const std::string log = d.path + "/servicos.log";
    // 10-byte lines, limit 30: three lines fill a file; the fourth starts a new one
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(AnexaLog(log, "linha " + std::to_string(i) + "..\n", 30));
    EXPECT_EQ(Le(log), "linha 6..\n");
    EXPECT_EQ(Le(log + ".1"), "linha 3..\nlinha 4..\nlinha 5..\n");  // lines 0-2 were dropped
    EXPECT_FALSE(fs::exists(log + ".2"));
}

TEST(LogRotativo, ArquivoAbaixoDoLimiteSoCresce) {
    PastaTemp d;
    const std::string log = d.path + "/logErro.log";
    { std::ofstream(log) << "de antes\r\n"; }
    EXPECT_TRUE(AnexaLog(log, "nova\r\n"));
    EXPECT_EQ(Le(log), "de antes\r\nnova\r\n");
    EXPECT_FALSE(fs::exists(log + ".1"));
}

TEST(LogRotativo, LogQueNaoPodeSerEscritoEPulado) {
    PastaTemp d;
    EXPECT_FALSE(AnexaLog(d.path + "/nao-existe/x.log", "a\n"));
    EXPECT_FALSE(AnexaLog("", "a\n"));
    EXPECT_FALSE(AnexaLog(d.path, "a\n"));  // a folder, not a file
}
