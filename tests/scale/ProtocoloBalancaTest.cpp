// Frame parsers of every scale protocol, by tables of received bytes.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "platform/scale/ProtocoloBalanca.h"

namespace {

// Frame delimiters as one-byte strings, so each case builds its frame by concatenation: STX +
// "01250" + ETX is seven bytes.
const std::string STX = "\x02";
const std::string ETX = "\x03";

// One table row holds the model name passed to CriaProtocolo, the bytes received so far and the
// expected outcome. kg is checked only when status is Ok, and nota only names the case in failure
// output.
struct CasoFrame {
    const char* modelo;
    std::string recebido;
    std::optional<EStatusPeso> status;  // nullopt: incomplete, keep reading
    double kg = 0;
    const char* nota = "";
};

// Lets gtest print a failing parameter as model and note, instead of raw bytes that may hold
// control characters.
std::ostream& operator<<(std::ostream& os, const CasoFrame& c) { return os << c.modelo << ": " << c.nota; }

class FrameBalanca : public ::testing::TestWithParam<CasoFrame> {};

// Each row is parsed by a freshly created protocol, so no bytes carry over from another row.
TEST_P(FrameBalanca, LeUmaResposta) {
    const CasoFrame& c = GetParam();
    const auto protocolo = CriaProtocolo(c.modelo);
    const auto leitura = protocolo->Analisa(c.recebido);
    if (!c.status) {
        // The streamed message is evaluated only when the expectation fails, that is when leitura
        // does hold a value, so leitura-> is never reached on an empty optional.
        EXPECT_FALSE(leitura.has_value()) << NomeStatus(leitura->status);
        return;
    }
    ASSERT_TRUE(leitura.has_value());
    EXPECT_EQ(*c.status, leitura->status) << NomeStatus(leitura->status);
    // For a non-Ok status the weight must be zero or below and equal to what LeituraDeStatus gives
    // for that status, so every parser reports a marker with the same values.
    if (*c.status == EStatusPeso::Ok) {
        EXPECT_DOUBLE_EQ(c.kg, leitura->peso);
    } else {
        EXPECT_LE(leitura->peso, 0.0);
        EXPECT_EQ(LeituraDeStatus(*c.status).peso, leitura->peso);
    }
}

using S = EStatusPeso;

INSTANTIATE_TEST_SUITE_P(
    Toledo, FrameBalanca,
    ::testing::Values(CasoFrame{"TOLEDO", STX + "01250" + ETX, S::Ok, 1.25, "grams"},
                      CasoFrame{"TOLEDO", STX + "00000" + ETX, S::Ok, 0.0, "empty plate"},
                      CasoFrame{"TOLEDO", STX + "99999" + ETX, S::Ok, 99.999, "largest"},
                      CasoFrame{"TOLEDO", STX + "00030" + ETX, S::Ok, 0.030, "thirty grams"},
                      CasoFrame{"TOLEDO", STX + "IIIII" + ETX, S::Instavel, 0, "unstable"},
                      CasoFrame{"TOLEDO", STX + "NNNNN" + ETX, S::Negativo, 0, "negative"},
                      CasoFrame{"TOLEDO", STX + "SSSSS" + ETX, S::Sobrecarga, 0, "overload"},
                      CasoFrame{"TOLEDO", "", std::nullopt, 0, "nothing yet"},
                      CasoFrame{"TOLEDO", STX + "012", std::nullopt, 0, "half a frame"},
                      CasoFrame{"TOLEDO", "\xFF\x13", std::nullopt, 0, "noise only so far"},
                      CasoFrame{"TOLEDO", "\xFF\x13" + STX + "00500" + ETX, S::Ok, 0.5, "noise before"},
                      CasoFrame{"TOLEDO", ETX + STX + "00500" + ETX, S::Ok, 0.5, "stray ETX before"},
                      CasoFrame{"TOLEDO", STX + "12" + STX + "00750" + ETX, S::Ok, 0.75, "torn frame before"},
                      CasoFrame{"TOLEDO", STX + "12A4\x7F" + ETX, S::Invalida, 0, "not digits"},
                      CasoFrame{"TOLEDO", STX + "IIINN" + ETX, S::Invalida, 0, "mixed markers"},
                      CasoFrame{"TOLEDO", STX + "0125" + ETX, S::Invalida, 0, "four digits"},
                      CasoFrame{"TOLEDO", STX + "012500" + ETX, S::Invalida, 0, "six digits"},
                      CasoFrame{"TOLEDO", STX + "1.250" + ETX, S::Invalida, 0, "separator"},
                      CasoFrame{"TOLEDO", STX + "0125000", S::Invalida, 0, "too long, no ETX"},
                      CasoFrame{"FILIZOLA", STX + "02500" + ETX, S::Ok, 2.5, "grams"},
                      CasoFrame{"FILIZOLA", STX + "IIIII" + ETX, S::Instavel, 0, "unstable"},
                      CasoFrame{"FILIZOLA", STX + "SSSSS" + ETX, S::Sobrecarga, 0, "overload"},
                      CasoFrame{"TOLEDO2180", STX + "01.250" + ETX, S::Ok, 1.25, "decimal point"},
                      CasoFrame{"TOLEDO2180", STX + "01,250" + ETX, S::Ok, 1.25, "decimal comma"},
                      CasoFrame{"TOLEDO2180", STX + "001250" + ETX, S::Ok, 1.25, "six digits"},
                      CasoFrame{"TOLEDO2180", STX + "01250" + ETX, S::Ok, 1.25, "five digits"},
                      CasoFrame{"TOLEDO2180", STX + "IIIIII" + ETX, S::Instavel, 0, "unstable"},
                      CasoFrame{"TOLEDO2180", STX + "NNNNNN" + ETX, S::Negativo, 0, "negative"},
                      CasoFrame{"TOLEDO2180", STX + "1,2,30" + ETX, S::Invalida, 0, "two separators"},
                      CasoFrame{"TOLEDO2180", STX + "01.2500X", S::Invalida, 0, "too long"}));

// URANO reads a "PESO:" line ended by CR or LF, with a comma decimal. A line with no end yet is
// incomplete, while 70 bytes with no end are Invalida. 999,999 kg is accepted and 1000,000 kg
// refused; -0,000 reads as Ok zero but -0,100 as Negativo. LUCASTEC and DIGITRON parse Toledo
// frames, MAGNA a bare number.
INSTANTIATE_TEST_SUITE_P(
    Texto, FrameBalanca,
    ::testing::Values(CasoFrame{"URANO", "PESO: 1,250 kg\r\n", S::Ok, 1.25, "labelled line"},
                      CasoFrame{"URANO", "PESO: 0,000 kg\r", S::Ok, 0.0, "empty plate"},
                      CasoFrame{"URANO", "\r\nPESO: 2,000 kg\r", S::Ok, 2.0, "LF left from before"},
                      CasoFrame{"URANO", "PESO: -0,100 kg\r\n", S::Negativo, 0, "minus sign"},
                      CasoFrame{"URANO", "PESO: -0,000 kg\r\n", S::Ok, 0.0, "minus zero"},
                      CasoFrame{"URANO", "IIIII\r\n", S::Instavel, 0, "unstable marker"},
                      CasoFrame{"URANO", "PESO: 1,2", std::nullopt, 0, "no end yet"},
                      CasoFrame{"URANO", "PESO: 12A45 kg\r", S::Invalida, 0, "letters in the number"},
                      CasoFrame{"URANO", "\xFF\x13#P?S\x7F\r\n", S::Invalida, 0, "noise line"},
                      CasoFrame{"URANO", std::string(70, 'P'), S::Invalida, 0, "endless line"},
                      CasoFrame{"URANO", "PESO: 999,999 kg\r\n", S::Ok, 999.999, "largest weight"},
                      CasoFrame{"URANO", "PESO: 1000,000 kg\r\n", S::Invalida, 0, "a tonne"},
                      CasoFrame{"MAGNA", "114444440\r\n", S::Invalida, 0, "noise forming a long number"},
                      CasoFrame{"URANOPOP", "PESO: 0,455 kg\r\n", S::Ok, 0.455, "labelled line"},
                      CasoFrame{"LUCASTEC", STX + "01250" + ETX, S::Ok, 1.25, "Toledo frame"},
                      CasoFrame{"MAGNA", "  1.250 kg\r\n", S::Ok, 1.25, "bare number"},
                      CasoFrame{"DIGITRON", STX + "SSSSS" + ETX, S::Sobrecarga, 0, "overload marker"}));

// A Magellan reply starts with S1 and ends with CR. "S11" is followed by the weight in grams, so
// "S1101250" gives 1.25 kg. "S14" is followed by one status digit: 4 is zero weight, 0 and 1
// unstable, 2 overload, 3 negative, and any other digit Invalida. A leading STX is skipped.
INSTANTIATE_TEST_SUITE_P(Magellan, FrameBalanca,
                         ::testing::Values(CasoFrame{"MAGELLAN", "S1101250\r", S::Ok, 1.25, "weight"},
                                           CasoFrame{"MAGELLAN", STX + "S1100500\r", S::Ok, 0.5,
                                                     "STX before"},
                                           CasoFrame{"MAGELLAN", "S144\r", S::Ok, 0.0, "zero weight"},
                                           CasoFrame{"MAGELLAN", "S140\r", S::Instavel, 0, "not ready"},
                                           CasoFrame{"MAGELLAN", "S141\r", S::Instavel, 0, "motion"},
                                           CasoFrame{"MAGELLAN", "S142\r", S::Sobrecarga, 0, "over capacity"},
                                           CasoFrame{"MAGELLAN", "S143\r", S::Negativo, 0, "under zero"},
                                           CasoFrame{"MAGELLAN", "S149\r", S::Invalida, 0, "unknown status"},
                                           CasoFrame{"MAGELLAN", "S11012\r", S::Invalida, 0, "short weight"},
                                           CasoFrame{"MAGELLAN", "\xFFS1Z9\r", S::Invalida, 0, "noise"},
                                           CasoFrame{"MAGELLAN", "S1101250", std::nullopt, 0, "no CR yet"}));

// Only three model names come back from Nome() unchanged; the others may be served by another
// protocol's object. Every poll request is one fixed byte except Magellan's "S11\r". Names match
// exactly, so lowercase, empty or padded names are unknown and both factories fall back to TOLEDO.
TEST(ModelosBalanca, CadaNomeTemSeuProtocoloEOsDesconhecidosFicamComToledo) {
    for (const auto& nome : ModelosBalanca()) {
        const auto p = CriaProtocolo(nome);
        if (nome == "FILIZOLA" || nome == "TOLEDO" || nome == "TOLEDO2180") {
            EXPECT_EQ(nome, p->Nome());
        }
        const std::string esperado = nome == "MAGELLAN" ? std::string("S11\r") : std::string("\x05");
        EXPECT_EQ(esperado, p->Pedido()) << nome;
        EXPECT_TRUE(ModeloBalancaConhecido(nome));
    }
    EXPECT_EQ(9u, ModelosBalanca().size());
    for (const char* outro : {"toledo", "", "PRIX", "TOLEDO "}) {
        EXPECT_FALSE(ModeloBalancaConhecido(outro));
        EXPECT_EQ("TOLEDO", CriaProtocolo(outro)->Nome()) << outro;
        EXPECT_EQ("TOLEDO", CriaBalanca(outro)->Modelo()) << outro;
    }
}

// The second argument is the count of implied decimals when the field has no separator, so "00030"
// becomes 30 thousandths, 0.03. A point or comma sets the decimals itself, and surrounding spaces
// are ignored. An empty field, a lone separator, two separators, an inner space or too many digits
// give no value.
TEST(CampoPeso, LeDigitosComOuSemSeparador) {
    using protocolo_balanca::CampoPeso;
    EXPECT_DOUBLE_EQ(0.03, *CampoPeso("00030", 3));
    EXPECT_DOUBLE_EQ(1.5, *CampoPeso(" 1,5 ", 3));
    EXPECT_DOUBLE_EQ(12.0, *CampoPeso("12.", 3));
    EXPECT_FALSE(CampoPeso("", 3));
    EXPECT_FALSE(CampoPeso(".", 3));
    EXPECT_FALSE(CampoPeso("1.2.3", 3));
    EXPECT_FALSE(CampoPeso("1 2", 3));
    EXPECT_FALSE(CampoPeso("9999999999999", 3));
}

}  // namespace

namespace {
// Random bytes, drawn from the bytes the frames are made of plus noise, fed to
// every parser: none may crash, and a weight is only ever >= 0 when Ok.
TEST(FrameAleatorio, BytesAleatoriosNuncaDerrubamOsLeitores) {
    // The alphabet mixes frame delimiters, line ends, noise bytes and the digits and letters the
    // parsers look for, so random strings often come close to a valid frame.
    const std::string alfabeto = std::string("\x02\x03\x05\r\n\xFF\x7F", 7) + "0123456789.,-+ INSPESOkgS14:";
    std::mt19937 gerador(1311);  // fixed, so a failure repeats
    std::uniform_int_distribution<size_t> tamanho(0, 80), letra(0, alfabeto.size() - 1);
    for (const auto& modelo : ModelosBalanca()) {
        const auto protocolo = CriaProtocolo(modelo);
        // Each model gets 3000 strings of 0 to 80 bytes. An empty optional is accepted as
        // incomplete input, and only the sign of a returned weight is checked.
        for (int i = 0; i < 3000; ++i) {
            std::string bytes(tamanho(gerador), '\0');
            for (auto& c : bytes) c = alfabeto[letra(gerador)];
            const auto l = protocolo->Analisa(bytes);
            if (!l) continue;
            if (l->status == EStatusPeso::Ok) {
                EXPECT_GE(l->peso, 0.0) << modelo;
            } else {
                EXPECT_LE(l->peso, 0.0) << modelo;
            }
        }
    }
}
}  // namespace
