/*
 * Checks TIniFile. Reading ignores case in section and key names and falls back to defaults.
 * Writing edits the file in place, keeping every other byte, the line endings and the file's
 * encoding, whether Windows-1252 or UTF-8 with a BOM. The fixture makes a private directory that
 * also serves as the installation root, so ignored lines are logged to that directory's
 * log/config.log. grava and le move raw bytes for exact comparisons. Each read reflects the file
 * as it is on disk at that moment.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/IniFile.h"
#include "common/Paths.h"

namespace {

class IniTeste : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zorbal-ini-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        // The path both TIniFile and the grava and le helpers use.
        arq_ = (dir_ / "config.ini").string();
        // Lines ignored are told in the installation's log: this test's own.
        Caminhos::DefineRaiz(dir_.string());
        // The log folder exists up front so log() finds the ignored-line messages.
        std::filesystem::create_directories(dir_ / "log");
    }
    void TearDown() override {
        Caminhos::DefineRaiz("");
        std::filesystem::remove_all(dir_);
    }
    std::string log() {
        std::ifstream f(dir_ / "log" / "config.log", std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    void grava(const std::string& bytes) {
        std::ofstream f(arq_, std::ios::binary);
        f << bytes;
    }
    std::string le() {
        std::ifstream f(arq_, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    std::filesystem::path dir_;
    std::string arq_;
};

// CRLF endings, a comment line indented inside a section, a quoted value, an empty value and a
// second "[sistema]" that differs only in case.
const char* kConfig =
    "; configuracao do PDV\r\n"
    "[SISTEMA]\r\n"
    "FILIAL = 3\r\n"
    "MOSTRA FECHAMENTO=sim\r\n"
    "  ; comentario dentro da secao\r\n"
    "MENSAGEM CUPOM = \"OBRIGADO, VOLTE SEMPRE\"\r\n"
    "VAZIA=\r\n"
    "\r\n"
    "[Gaveta]\r\n"
    "TIPO=SEM\r\n"
    "TEMPO DE ESPERA=abc\r\n"
    "HEXA=0x1F\r\n"
    "\r\n"
    "[sistema]\r\n"
    "FILIAL=9\r\n";

// The repeated section is ignored, so FILIAL reads 3 rather than 9, and ReadSections lists it only
// once. Quotes are stripped and an empty value comes back as "" rather than the default.
// ReadInteger takes "0x" hex and falls back on "abc". ReadBool is numeric ("3" is true, "sim"
// falls to the default). ReadLetra gives the first letter uppercased, and ReadFlag is true for
// "sim" and false for a default of "NAO".
TEST_F(IniTeste, LeituraSemCasoComPadroes) {
    grava(kConfig);
    TIniFile ini(arq_);
    EXPECT_EQ(ini.ReadInteger("sistema", "filial", 1), 3);  // first section wins
    EXPECT_EQ(ini.ReadString("SISTEMA", "MENSAGEM CUPOM", ""), "OBRIGADO, VOLTE SEMPRE");
    EXPECT_EQ(ini.ReadString("SISTEMA", "VAZIA", "x"), "");
    EXPECT_EQ(ini.ReadString("SISTEMA", "FALTA", "padrao"), "padrao");
    EXPECT_EQ(ini.ReadString("NADA", "FILIAL", "p"), "p");
    EXPECT_EQ(ini.ReadInteger("GAVETA", "TEMPO DE ESPERA", 100), 100);
    EXPECT_EQ(ini.ReadInteger("GAVETA", "HEXA", 0), 31);
    EXPECT_TRUE(ini.ReadBool("SISTEMA", "FILIAL", false));
    EXPECT_TRUE(ini.ReadBool("SISTEMA", "FALTA", true));
    EXPECT_FALSE(ini.ReadBool("SISTEMA", "MOSTRA FECHAMENTO", false));  // not a number: default
    EXPECT_EQ(ini.ReadLetra("SISTEMA", "MOSTRA FECHAMENTO", "N"), "S");
    EXPECT_TRUE(ini.ReadFlag("SISTEMA", "MOSTRA FECHAMENTO", "N"));
    EXPECT_EQ(ini.ReadLetra("SISTEMA", "FALTA", "TOTAL"), "T");
    EXPECT_EQ(ini.ReadLetra("SISTEMA", "VAZIA", "TOTAL"), "");
    EXPECT_FALSE(ini.ReadFlag("SISTEMA", "FALTA", "NAO"));
    EXPECT_TRUE(ini.SectionExists("gaveta"));
    EXPECT_FALSE(ini.SectionExists("ECF"));
    EXPECT_TRUE(ini.ValueExists("Gaveta", "tipo"));
    EXPECT_FALSE(ini.ValueExists("Gaveta", "FILIAL"));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"SISTEMA", "Gaveta"}));
    EXPECT_EQ(ini.ReadSection("GAVETA"), (std::vector<std::string>{"TIPO", "TEMPO DE ESPERA", "HEXA"}));
}

// Each write changes only the value's bytes; the rest of the file compares equal.
TEST_F(IniTeste, EscritaPreservaOArquivoByteAByte) {
    grava(kConfig);
    std::string antes = le();
    TIniFile ini(arq_);
    ini.WriteString("gaveta", "tipo", "ECF");
    std::string esperado = antes;
    esperado.replace(esperado.find("TIPO=SEM"), 8, "TIPO=ECF");
    EXPECT_EQ(le(), esperado);

    // Spacing up to the value is kept.
    ini.WriteInteger("Sistema", "Filial", 12);
    // "FILIAL = 3" is ten characters and becomes "FILIAL = 12" with its spacing kept.
    esperado.replace(esperado.find("FILIAL = 3"), 10, "FILIAL = 12");
    EXPECT_EQ(le(), esperado);

    // A new key goes after the last key of its section, with the file's line ending.
    ini.WriteString("SISTEMA", "PDV", "2");
    // Adding 8, the length of "VAZIA=\r\n", places the new key after the last key and before the
    // blank line.
    esperado.insert(esperado.find("VAZIA=\r\n") + 8, "PDV=2\r\n");
    EXPECT_EQ(le(), esperado);

    // A new section goes at the end.
    ini.WriteString("ECF", "MARCA", "SAT");
    // The new section is preceded by a blank line, using CRLF like the rest of the file.
    esperado += "\r\n[ECF]\r\nMARCA=SAT\r\n";
    EXPECT_EQ(le(), esperado);

    // Deleting takes exactly that line away.
    ini.DeleteKey("SISTEMA", "PDV");
    esperado.erase(esperado.find("PDV=2\r\n"), 7);
    EXPECT_EQ(le(), esperado);
    // Deleting a key that is absent leaves the file as it was.
    ini.DeleteKey("SISTEMA", "NAO EXISTE");
    EXPECT_EQ(le(), esperado);
    EXPECT_EQ(TIniFile(arq_).ReadString("ECF", "MARCA", ""), "SAT");
}

// With no file, reads give defaults and the first write creates it with LF endings. A last line
// without an ending gets one before the new key.
TEST_F(IniTeste, ArquivoNovoEUltimaLinhaSemFim) {
    TIniFile ini(arq_);
    EXPECT_EQ(ini.ReadString("A", "B", "x"), "x");
    ini.WriteString("A", "B", "1");
    EXPECT_EQ(le(), "[A]\nB=1\n");
    grava("[A]\nB=1");
    ini.WriteString("A", "C", "2");
    EXPECT_EQ(le(), "[A]\nB=1\nC=2\n");
}

// Byte 0x81 has no meaning in Windows-1252 yet survives the rewrite. The UTF-8 "AÇÚCAR" is stored
// as single cp1252 bytes.
TEST_F(IniTeste, Windows1252LidoEGravadoNaMesmaCodificacao) {
    // "MENSAGEM=PROMOÇÃO" in Windows-1252, plus a byte the code page leaves undefined.
    std::string bytes = "[SISTEMA]\r\nMENSAGEM=PROMO\xC7\xC3O\r\nX=\x81\r\nY=1\r\n";
    grava(bytes);
    TIniFile ini(arq_);
    EXPECT_EQ(ini.ReadString("SISTEMA", "MENSAGEM", ""), "PROMOÇÃO");
    ini.WriteString("SISTEMA", "Y", "AÇÚCAR");
    EXPECT_EQ(le(),
              "[SISTEMA]\r\nMENSAGEM=PROMO\xC7\xC3O\r\nX=\x81\r\nY=A\xC7\xDA"
              "CAR\r\n");
}

// The BOM is kept and the value is written as UTF-8.
TEST_F(IniTeste, Utf8ComBomContinuaUtf8) {
    grava("\xEF\xBB\xBF[S]\nK=ação\n");
    TIniFile ini(arq_);
    EXPECT_EQ(ini.ReadString("S", "K", ""), "ação");
    ini.WriteString("S", "K", "pão");
    EXPECT_EQ(le(), "\xEF\xBB\xBF[S]\nK=pão\n");
}

// Each line break in a value becomes a space, so "\r\n" turns into two spaces and no section is
// created. A key containing "=" or a section containing "]" throws invalid_argument.
TEST_F(IniTeste, ValorNaoCriaChavesNemSecoes) {
    grava("[SISTEMA]\nA=1\n");
    TIniFile ini(arq_);
    ini.WriteString("SISTEMA", "A", "x\n[SAT]\r\nCODIGO DE ATIVACAO=0");
    EXPECT_FALSE(ini.SectionExists("SAT"));
    EXPECT_EQ(ini.ReadString("SISTEMA", "A", ""), "x [SAT]  CODIGO DE ATIVACAO=0");
    EXPECT_THROW(ini.WriteString("SISTEMA", "A=B", "1"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("S]", "A", "1"), std::invalid_argument);
}

// A second instance's write is seen by the first on its next read.
TEST_F(IniTeste, VeMudancasDeOutroEscritor) {
    grava("[A]\nB=1\n");
    TIniFile leitor(arq_);
    EXPECT_EQ(leitor.ReadInteger("A", "B", 0), 1);
    TIniFile escritor(arq_);
    escritor.WriteInteger("A", "B", 22);
    EXPECT_EQ(leitor.ReadInteger("A", "B", 0), 22);
    // The reader's own write starts from what is on disk, not from its old copy.
    leitor.WriteInteger("A", "C", 3);
    EXPECT_EQ(le(), "[A]\nB=22\nC=3\n");
}

// Floats use the decimal comma both ways. EraseSection matches case-insensitively and removes the
// header together with its keys.
TEST_F(IniTeste, ApagaSecaoEFloat) {
    grava("[A]\nX=1,5\n[B]\nY=2\n");
    TIniFile ini(arq_);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("A", "X", 0), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("B", "Y", 0), 2);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("B", "Z", 7.25), 7.25);
    ini.EraseSection("a");
    EXPECT_EQ(le(), "[B]\nY=2\n");
    ini.WriteFloat("B", "Y", 0.5);
    EXPECT_EQ(le(), "[B]\nY=0,5\n");
    ini.WriteBool("B", "Z", true);
    EXPECT_TRUE(ini.ReadBool("B", "Z", false));
}

// A write into a missing folder throws rather than failing silently.
TEST_F(IniTeste, FalhaDeGravacaoLevantaErro) {
    TIniFile ini((dir_ / "nao-existe" / "config.ini").string());
    EXPECT_THROW(ini.WriteString("A", "B", "1"), std::runtime_error);
}

}  // namespace

namespace {

// A damaged file: each line the reading ignores is logged once, with its number;
// the good lines still read.
TEST_F(IniTeste, LinhasIgnoradasRegistradasUmaVez) {
    using namespace std::string_literals;
    grava(
        "[SISTEMA]\nFILIAL=3\n\x01\x02\xff\xfe\x00lixo\n[ECF]\nMARCA=NFISC\nCHAVE SEM IGUAL\n"
        "; comentario\n\n[sistema]\nFILIAL=9\n"s);
    TIniFile ini(arq_);
    EXPECT_EQ(ini.ReadInteger("SISTEMA", "FILIAL", 0), 3);
    EXPECT_EQ(ini.ReadString("ECF", "MARCA", ""), "NFISC");
    // A second reader of the same file must not log the same lines again.
    TIniFile outro(arq_);
    EXPECT_EQ(outro.ReadInteger("SISTEMA", "FILIAL", 0), 3);
    const std::string l = log();
    // Counts how many times s appears in the log text.
    auto conta = [&](const std::string& s) {
        int n = 0;
        for (size_t p = l.find(s); p != std::string::npos; p = l.find(s, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(conta(" linha 3 ignorada: caracteres que não são texto"), 1) << l;
    EXPECT_EQ(conta(" linha 6 ignorada: sem \"=\""), 1) << l;
    EXPECT_EQ(conta(" linha 9 ignorada: seção [SISTEMA] repetida, vale a primeira"), 1) << l;
    EXPECT_EQ(conta(" ignorada"), 3) << l;
}

}  // namespace
