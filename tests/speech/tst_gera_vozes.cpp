// scripts/gera-vozes.sh with the real espeak-ng: both voice folders hold one
// WAV per word of the component, and the two voices differ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/speech/Extenso.h"
#include "tests/support/TempDir.h"

namespace {

// command -v exits 0 only when the program is found on the PATH; its output is discarded.
bool temEspeak() { return std::system("command -v espeak-ng >/dev/null 2>&1") == 0; }

// Reads the whole file as bytes. A missing file gives an empty string, which then fails the size
// check.
std::string le(const std::string& arq) {
    std::ifstream f(arq, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Runs the script through bash with FALA_PALAVRAS naming the word program built with the tests,
// and with the options in extra placed before the root folder. It returns the shell's status, 0 on
// success.
int roda(const std::string& raiz, const std::string& extra = "") {
    const std::string cmd = std::string("FALA_PALAVRAS='") + FALA_PALAVRAS_BIN + "' bash '" +
                            ZORBAL_SOURCE_DIR + "/scripts/gera-vozes.sh' " + extra + " '" + raiz +
                            "' >/dev/null";
    return std::system(cmd.c_str());
}

// Each WAV must be larger than a bare 44-byte header, with "RIFF" at offset 0 and "WAVE" at 8.
// Every word must differ between VOZ1 and VOZ2, not just some.
TEST(GeraVozes, UmWavPorPalavraNasDuasVozes) {
    if (!temEspeak()) GTEST_SKIP() << "espeak-ng is not installed";
    TempDir raiz{"vozes"};
    ASSERT_EQ(roda(raiz.path()), 0);
    int diferentes = 0;
    for (const auto& w : Extenso::TodasAsPalavras()) {
        const std::string v1 = le(raiz / ("dat/VOZ/VOZ1/" + w + ".wav"));
        const std::string v2 = le(raiz / ("dat/VOZ/VOZ2/" + w + ".wav"));
        for (const std::string* v : {&v1, &v2}) {
            ASSERT_GT(v->size(), 44u) << w;
            EXPECT_EQ(v->substr(0, 4), "RIFF") << w;
            EXPECT_EQ(v->substr(8, 4), "WAVE") << w;
        }
        if (v1 != v2) ++diferentes;
    }
    EXPECT_EQ(diferentes, int(Extenso::TodasAsPalavras().size()));
    // Nothing but the two folders (no leftovers of the recording).
    int entradas = 0;
    for (const auto& e : std::filesystem::directory_iterator(raiz / "dat/VOZ")) {
        ++entradas;
        EXPECT_TRUE(e.path().filename() == "VOZ1" || e.path().filename() == "VOZ2") << e.path();
    }
    EXPECT_EQ(entradas, 2);
}

// The marker file survives a --se-faltar run while both voices are complete, showing nothing was
// redone. Once one WAV is removed, the next run rebuilds VOZ1 as a whole, which removes the marker
// too.
TEST(GeraVozes, SeFaltarRefazSoQuandoFaltaPalavra) {
    if (!temEspeak()) GTEST_SKIP() << "espeak-ng is not installed";
    TempDir raiz{"vozes"};
    ASSERT_EQ(roda(raiz.path()), 0);
    const std::string marca = raiz / "dat/VOZ/VOZ1/marca";
    std::ofstream(marca) << "x";
    ASSERT_EQ(roda(raiz.path(), "--se-faltar"), 0);
    EXPECT_TRUE(std::filesystem::exists(marca)) << "a complete voice was recorded again";
    std::filesystem::remove(raiz / "dat/VOZ/VOZ1/Dezenove.wav");
    ASSERT_EQ(roda(raiz.path(), "--se-faltar"), 0);
    EXPECT_TRUE(std::filesystem::exists(raiz / "dat/VOZ/VOZ1/Dezenove.wav"));
    EXPECT_FALSE(std::filesystem::exists(marca));
}

}  // namespace
