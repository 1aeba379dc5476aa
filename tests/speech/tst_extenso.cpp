// Amounts into words, the words into files, and the files handed to the player.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/speech/Extenso.h"
#include "platform/speech/uFalaValor.h"
#include "tests/support/TempDir.h"

namespace {

// Joins words with single spaces and no leading space, so the result compares directly with the
// expected phrases.
std::string junta(const std::vector<std::string>& p) {
    std::string r;
    for (const auto& w : p) r += (r.empty() ? "" : " ") + w;
    return r;
}

struct Caso {
    int64_t centavos;
    const char* palavras;
};

class ExtensoTabela : public ::testing::TestWithParam<Caso> {};

TEST_P(ExtensoTabela, PalavrasDoValor) {
    const Caso c = GetParam();
    EXPECT_EQ(junta(Extenso::PalavrasDoValor(Currency::FromCents(c.centavos))), c.palavras);
}

// The table pins where "e" joins groups: 1200 reais reads "Mil e Duzentos", but 1234 reads "Mil
// Duzentos e Trinta e Quatro". An exact million takes "de Reais", and negatives start with
// "Menos".
INSTANTIATE_TEST_SUITE_P(
    Valores, ExtensoTabela,
    ::testing::Values(Caso{0, "Zero Reais"}, Caso{1, "Um Centavo"}, Caso{10, "Dez Centavos"},
                      Caso{50, "Cinquenta Centavos"}, Caso{100, "Um Real"}, Caso{101, "Um Real e Um Centavo"},
                      Caso{1990, "Dezenove Reais e Noventa Centavos"}, Caso{10000, "Cem Reais"},
                      Caso{10100, "Cento e Um Reais"}, Caso{11000, "Cento e Dez Reais"},
                      Caso{99999, "Novecentos e Noventa e Nove Reais e Noventa e Nove Centavos"},
                      Caso{1400, "Quatorze Reais"}, Caso{2100, "Vinte e Um Reais"}, Caso{100000, "Mil Reais"},
                      Caso{100100, "Mil e Um Reais"}, Caso{120000, "Mil e Duzentos Reais"},
                      Caso{123456, "Mil Duzentos e Trinta e Quatro Reais e Cinquenta e Seis Centavos"},
                      Caso{2100000, "Vinte e Um Mil Reais"}, Caso{10000000, "Cem Mil Reais"},
                      Caso{100000000, "Um Milhão de Reais"}, Caso{200000000, "Dois Milhões de Reais"},
                      Caso{100000100, "Um Milhão e Um Reais"}, Caso{100010000, "Um Milhão e Cem Reais"},
                      Caso{110000000, "Um Milhão e Cem Mil Reais"},
                      Caso{120030000, "Um Milhão Duzentos Mil e Trezentos Reais"},
                      Caso{250000099, "Dois Milhões e Quinhentos Mil Reais e Noventa e Nove Centavos"},
                      Caso{100000000000, "Um Bilhão de Reais"},
                      Caso{-550, "Menos Cinco Reais e Cinquenta Centavos"}, Caso{-1, "Menos Um Centavo"}),
    [](const ::testing::TestParamInfo<Caso>& i) {
        // Parameter names may hold only letters, digits and underscores, so the sign becomes a
        // "menos_" prefix: -550 gives "menos_550_centavos".
        const int64_t c = i.param.centavos;
        return (c < 0 ? "menos_" : "") + std::to_string(c < 0 ? -c : c) + "_centavos";
    });

// The expected words imply that raw values count ten-thousandths of a real. 199050 is 19.905,
// rounded half up to 19.91, and 49 is 0.0049, below half a cent, so zero.
TEST(Extenso, ArredondaAosCentavosComoATela) {
    EXPECT_EQ(junta(Extenso::PalavrasDoValor(Currency::FromRaw(19'9050))),
              "Dezenove Reais e Noventa e Um Centavos");
    EXPECT_EQ(junta(Extenso::PalavrasDoValor(Currency::FromRaw(49))), "Zero Reais");
}

// 92233720368547758 cents is INT64_MAX ten-thousandths rounded to cents, the largest amount the
// raw range holds, reading in trillions.
TEST(Extenso, MaiorValorPossivel) {
    EXPECT_EQ(
        junta(Extenso::PalavrasDoValor(Currency::FromCents(92233720368547758))),
        "Novecentos e Vinte e Dois Trilhões Trezentos e Trinta e Sete Bilhões Duzentos e Três Milhões "
        "Seiscentos e Oitenta e Cinco Mil Quatrocentos e Setenta e Sete Reais e Cinquenta e Oito Centavos");
}

// The voice folders are recorded from TodasAsPalavras: any word an amount can
// produce must be in it.
TEST(Extenso, TodaPalavraEstaNaListaDasVozes) {
    // A word listed twice would shrink the set, so comparing sizes finds duplicates.
    const auto todas = Extenso::TodasAsPalavras();
    const std::set<std::string> lista(todas.begin(), todas.end());
    EXPECT_EQ(lista.size(), todas.size()) << "a word listed twice";
    std::set<std::string> usadas;
    // Records every word an amount produces and fails on the first one the list lacks.
    auto confere = [&](int64_t centavos) {
        for (const auto& w : Extenso::PalavrasDoValor(Currency::FromCents(centavos))) {
            ASSERT_TRUE(lista.count(w)) << w << " in " << centavos;
            usadas.insert(w);
        }
    };
    // Covers every amount from -1.00 to 2000.00 reais cent by cent, then round millions, billions
    // and trillions from 1 to 999. It also checks millions plus the same count of reais, so m=7
    // gives 7,000,007.00.
    for (int64_t c = -100; c <= 200000; ++c) confere(c);
    for (int64_t m = 1; m < 1000; ++m) {
        confere(m * 100000000);     // millions
        confere(m * 100000000000);  // billions
        // trillions, as far as an amount can go (R$ 922 trillion); beyond, the cents overflow
        if (m * 100000000000000 <= Currency::FromRaw(INT64_MAX).Cents()) confere(m * 100000000000000);
        confere(m * 100000000 + m * 100);
    }
    // Comparing in this direction catches listed words that no amount produced.
    EXPECT_EQ(usadas, lista) << "a listed word no amount uses";
}

// ---- TFalaValor --------------------------------------------------------------

class ReprodutorGravador : public IReprodutorSom {
  public:
    // Plays no sound: it keeps each list of files passed to Tocar and counts Parar calls.
    void Tocar(const std::vector<std::string>& arquivos) override { tocados.push_back(arquivos); }
    void Parar() override { ++paradas; }
    std::vector<std::vector<std::string>> tocados;
    int paradas = 0;
};

class FalaValor : public ::testing::Test {
  protected:
    // Writes one tiny file per word with the default extension. Only the file's presence matters,
    // as PalavraSemArquivoEPulada shows by removing one.
    void SetUp() override {
        for (const auto& w : Extenso::TodasAsPalavras()) std::ofstream(dir / (w + ".wav")) << "RIFF";
    }
    // Members are built in declaration order, so the folder and the recorder exist before fala is
    // built over rep.
    TempDir dir{"fala"};
    std::shared_ptr<ReprodutorGravador> rep = std::make_shared<ReprodutorGravador>();
    TFalaValor fala{rep};
};

// The defaults are ".wav" files, space, comma, semicolon and pipe as separators, and sounds read
// from files.
TEST_F(FalaValor, PadroesDoComponente) {
    EXPECT_EQ(fala.Extensao(), ".wav");
    EXPECT_EQ(fala.Separadores(), " ,;|");
    EXPECT_EQ(fala.LocalSons(), TLocalSons::lsArquivos);
}

TEST_F(FalaValor, TocaUmArquivoPorPalavraEmOrdem) {
    // Setting the amount fills StrFalar with its words. Falar then hands the player one file per
    // word, in reading order, under the OrigemArquivos folder.
    fala.ValorFalar(Currency::FromCents(1990));
    EXPECT_EQ(fala.StrFalar(), "Dezenove Reais e Noventa Centavos");
    EXPECT_EQ(fala.ValorFalar(), Currency::FromCents(1990));
    fala.OrigemArquivos(dir.path());
    fala.Falar();
    ASSERT_EQ(rep->tocados.size(), 1u);
    EXPECT_EQ(rep->tocados[0],
              (std::vector<std::string>{dir / "Dezenove.wav", dir / "Reais.wav", dir / "e.wav",
                                        dir / "Noventa.wav", dir / "Centavos.wav"}));
}

// A trailing slash on the folder is not doubled in the paths. Currency(1) is one whole real, so
// the words are "Um Real".
TEST_F(FalaValor, PastaComBarraNoFim) {
    fala.ValorFalar(Currency(1));
    fala.OrigemArquivos(dir.path() + "/");
    fala.Falar();
    ASSERT_EQ(rep->tocados.size(), 1u);
    EXPECT_EQ(rep->tocados[0], (std::vector<std::string>{dir / "Um.wav", dir / "Real.wav"}));
}

// A word whose file is missing is left out and the rest still play, here four files instead of
// five.
TEST_F(FalaValor, PalavraSemArquivoEPulada) {
    std::filesystem::remove(dir / "Noventa.wav");
    fala.ValorFalar(Currency::FromCents(1990));
    fala.OrigemArquivos(dir.path());
    fala.Falar();
    ASSERT_EQ(rep->tocados.size(), 1u);
    EXPECT_EQ(rep->tocados[0], (std::vector<std::string>{dir / "Dezenove.wav", dir / "Reais.wav",
                                                         dir / "e.wav", dir / "Centavos.wav"}));
}

// With no sound files, or a folder that does not exist, Tocar is not called at all, rather than
// called with an empty list.
TEST_F(FalaValor, PastaSemSonsNaoTocaNada) {
    TempDir vazia{"fala-vazia"};
    fala.ValorFalar(Currency::FromCents(1990));
    fala.OrigemArquivos(vazia.path());
    fala.Falar();
    EXPECT_TRUE(rep->tocados.empty());
    fala.OrigemArquivos(vazia / "nao-existe");
    fala.Falar();
    EXPECT_TRUE(rep->tocados.empty());
}

// Each character of Separadores splits, and runs of them yield no empty words. With only "|", the
// commas, semicolons and spaces stay inside the words.
TEST_F(FalaValor, TextoDadoComOutrosSeparadores) {
    fala.StrFalar("Um,,Real;|e Um  Centavo");
    fala.OrigemArquivos(dir.path());
    EXPECT_EQ(fala.Palavras(), (std::vector<std::string>{"Um", "Real", "e", "Um", "Centavo"}));
    fala.Separadores("|");
    EXPECT_EQ(fala.Palavras(), (std::vector<std::string>{"Um,,Real;", "e Um  Centavo"}));
}

// Only Um.ogg exists, so Arquivos keeps "Um" and drops "Real", whose .ogg is absent.
TEST_F(FalaValor, OutraExtensao) {
    std::ofstream(dir / "Um.ogg") << "x";
    fala.Extensao(".ogg");
    fala.ValorFalar(Currency(1));
    fala.OrigemArquivos(dir.path());
    EXPECT_EQ(fala.Arquivos(), (std::vector<std::string>{dir / "Um.ogg"}));
}

// Without a player, Falar and Parar do nothing, while the words are still computed.
TEST(FalaValorSemReprodutor, NaoFazNada) {
    TFalaValor fala;
    fala.ValorFalar(Currency(5));
    fala.Falar();
    fala.Parar();
    EXPECT_EQ(fala.StrFalar(), "Cinco Reais");
}

}  // namespace
