// The emulator's script syntax, used on its command line and by these tests.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/scale-emulator/EmuladorBalanca.h"

using namespace emuladorbalanca;

// Steps are comma separated with optional spaces, and names match in any case. "*3" repeats the
// preceding weight, so the script expands to three 0.030 steps plus eight more, eleven in all,
// with unstable at index 3.
TEST(RoteiroEmulador, LePassosERepeticoes) {
    const auto passos = LeRoteiro(" 0.030*3, unstable,1.25,NEGATIVE,overload,silent,garbage,cut,unplug");
    ASSERT_EQ(11u, passos.size());
    EXPECT_EQ(TPasso::Tipo::Peso, passos[2].tipo);
    EXPECT_DOUBLE_EQ(0.030, passos[2].kg);
    EXPECT_EQ(TPasso::Tipo::Instavel, passos[3].tipo);
    EXPECT_DOUBLE_EQ(1.25, passos[4].kg);
    EXPECT_EQ(TPasso::Tipo::Negativo, passos[5].tipo);
    EXPECT_EQ(TPasso::Tipo::Corta, passos[9].tipo);
    EXPECT_EQ(TPasso::Tipo::Desliga, passos[10].tipo);
}

// Empty items, unknown words, negative or out-of-range weights, and a repeat count that is zero,
// missing or not a number all throw. An unknown protocol name throws here, while DIGITRON maps to
// Toledo and names match in any case.
TEST(RoteiroEmulador, RecusaRoteirosMalFormados) {
    for (const char* ruim : {"", ",", "1.0,", "abc", "-1", "1.0*0", "1.0*x", "1.0*", "1e9", "nan"})
        EXPECT_THROW(LeRoteiro(ruim), std::invalid_argument) << ruim;
    EXPECT_THROW(ProtocoloPorNome("prix"), std::invalid_argument);
    EXPECT_EQ(EProtocolo::Toledo, ProtocoloPorNome("DIGITRON"));
    EXPECT_EQ(EProtocolo::Urano, ProtocoloPorNome("UranoPOP"));
}
