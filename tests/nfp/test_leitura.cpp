// Reading a day file back, the date code of its name, and the day file the virtual
// printer makes for a date.
#include <filesystem>

#include "platform/ecf/Cat52.h"
#include "tests/nfp/NfpTeste.h"

namespace fs = std::filesystem;

namespace nfp_teste {
namespace {

std::string E01(const std::string& serie, const std::string& crz) {
    std::string l = "E01" + ecf::CampoX(serie, 20) + " " + ecf::CampoX("ECF-IF", 7) +
                    ecf::CampoX("MARCA", 20) + ecf::CampoX("MODELO", 20) + ecf::CampoX("01.00.00", 10) +
                    std::string(14, '0') + "003" + std::string(14, '1') + "TDM" + crz + crz +
                    "2020030520200305" + ecf::CampoX("01.00.00", 8) + ecf::CampoX("01.00.00", 15);
    return l;
}
std::string E02(const std::string& cnpj) {
    return "E02" + std::string(41, 'x') + ecf::CampoX(cnpj, 14) + std::string(188, ' ') + "000004" +
           "000000000000123456" + "01";
}

TEST(DissecarNFP, LeAteOPrimeiroE05) {
    struct Caso {
        const char* nome;
        std::string texto;
        std::string cnpj, crz;
    } casos[] = {
        {"completo", E01("S1", "000042") + "\r\n" + E02(kCNPJ) + "\r\nE05xx\r\nE12yy\r\n", kCNPJ, "000042"},
        {"depois do E05 nada vale",
         E01("S1", "000001") + "\r\n" + E02(kCNPJ) + "\r\nE05\r\n" + E01("S1", "000099") + "\r\n" +
             E02("99999999000199") + "\r\n",
         kCNPJ, "000001"},
        {"o ultimo antes do E05 vale",
         E01("S1", "000001") + "\n" + E01("S1", "000002") + "\n" + E02("99999999000199") + "\n" + E02(kCNPJ) +
             "\n",
         kCNPJ, "000002"},
        {"linhas curtas", "E01ABC\r\nE02" + std::string(50, 'x') + "\r\n", "xxxxxxxxx", ""},  // 45-53
        {"sem registros", "lixo\r\n\r\nE0\r\n", "", ""},
        {"vazio", "", "", ""},
    };
    for (const auto& c : casos) {
        TNFP r = DissecarNFPTexto("ZRB12345.53K", c.texto);
        EXPECT_EQ(r.nome, "ZRB12345.53K") << c.nome;
        EXPECT_EQ(r.CNPJ, c.cnpj) << c.nome;
        EXPECT_EQ(r.CRZ, c.crz) << c.nome;
    }
    TE02 e02 = LoadE02(2, E02(kCNPJ));
    EXPECT_EQ(e02.CRO, "000004");
    EXPECT_EQ(e02.GT, Currency::FromCents(123456));
    EXPECT_EQ(e02.USU, "01");
    EXPECT_EQ(LoadE02(2, E02(kCNPJ).substr(0, 260)).GT, Currency::FromCents(0));  // cut inside the GT
    // A grand total beyond what money holds (found by the fuzzer): zero, no overflow.
    std::string grande = E02(kCNPJ);
    grande.replace(252, 18, "123000181110042490");
    EXPECT_EQ(LoadE02(2, grande).GT, Currency::FromCents(0));
}

TEST(DissecarNFP, ArquivoQueNaoExisteDaSoONome) {
    TNFP r = DissecarNFP("/nao/existe/ZRB12345.53K");
    EXPECT_EQ(r.nome, "ZRB12345.53K");
    EXPECT_EQ(r.CNPJ, "");
    EXPECT_EQ(r.CRZ, "");
}

TEST(DissecarNFP, CodigoDeDataDoNome) {
    struct Caso {
        const char* nome;
        bool ok;
        int d, m, a;
    } casos[] = {
        {"ZRB12345.53K", true, 5, 3, 2020}, {"/x/y/111ABC.VCY", true, 31, 12, 2034},
        {"A.11Z", true, 1, 1, 2035},        {"a.53k", true, 5, 3, 2020},
        {"ZRB12345.U2K", false, 0, 0, 0},  // 30 February
        {"ZRB12345.53", false, 0, 0, 0},    {"ZRB12345", false, 0, 0, 0},
        {"ZRB12345.03K", false, 0, 0, 0},   {"ZRB12345.5DK", false, 0, 0, 0},  // month 13
    };
    for (const auto& c : casos) {
        int d = 0, m = 0, a = 0;
        EXPECT_EQ(DecodificaDataNFP(c.nome, d, m, a), c.ok) << c.nome;
        if (c.ok) {
            EXPECT_EQ(d, c.d) << c.nome;
            EXPECT_EQ(m, c.m) << c.nome;
            EXPECT_EQ(a, c.a) << c.nome;
        }
    }
}

// 5 March 2020: NFP/2020/3/ZRB + the serial's last five + ".53K"; the printer names it with
// its generic model code "111" and the terminal gives it the expected name.
TEST_F(NfpTeste, ArquivoDoDiaComONomeEsperado) {
    Terminal("", false);  // no upload: only the file
    Relogio(EncodeDateTime(2020, 3, 5, 21, 15, 30));
    ASSERT_EQ(ecf->ReducaoZ(), 0);

    ASSERT_EQ(ecf->FazNFPData(EncodeDate(2020, 3, 5)), 0);
    const std::string pasta = Caminhos::NFP() + "2020/3/";
    EXPECT_TRUE(fs::exists(pasta + "ZRB23344.53K"));
    EXPECT_FALSE(fs::exists(pasta + "11123344.53K"));
    EXPECT_EQ(ecf->Nfp().CNPJ, kCNPJ);
    EXPECT_EQ(ecf->Nfp().CRZ, "000001");

    // A day without a Z reduction has no file.
    EXPECT_EQ(ecf->FazNFPData(EncodeDate(2020, 3, 4)), 1);
    EXPECT_FALSE(fs::exists(pasta + "ZRB23344.43K"));
}

// The E01 and E02 fields the terminal reads back, by position, against the fiscal memory.
TEST_F(NfpTeste, CamposE01E02ConferemComAMemoriaFiscal) {
    Terminal("", false);
    Relogio(EncodeDateTime(2020, 3, 5, 9, 0, 0));
    auto& drv = *ecf->EcfDriver();
    drv.AbreCupom("", "", "");
    drv.VendeItem("1", "ARROZ", "FF", 2, Currency::FromCents(1050), {}, "UN", "$", "D");
    drv.SubtotalizaCupom({});
    drv.EfetuaPagamento("01", Currency::FromCents(2100), "");
    drv.FechaCupom("");
    Relogio(EncodeDateTime(2020, 3, 5, 21, 0, 0));
    ASSERT_EQ(ecf->ReducaoZ(), 0);
    ASSERT_EQ(ecf->FazNFPData(EncodeDate(2020, 3, 5)), 0);

    const std::string texto = Le(Caminhos::NFP() + "2020/3/ZRB23344.53K");
    std::vector<std::string> l;
    for (size_t i = 0, j; i < texto.size(); i = j + 2) {
        j = texto.find("\r\n", i);
        ASSERT_NE(j, std::string::npos);
        l.push_back(texto.substr(i, j - i));
    }
    ASSERT_GE(l.size(), 2u);
    const ecf::MemoriaFiscal mf = Memoria();
    TE01 e01 = LoadE01(1, l[0]);
    EXPECT_EQ(e01.tip, "E01");
    EXPECT_EQ(e01.FAB, ecf::CampoX(mf.NumSerie, 20));
    EXPECT_EQ(e01.MF, mf.MFAdicional);
    EXPECT_EQ(e01.TIPO, ecf::CampoX(mf.Tipo, 7));
    EXPECT_EQ(e01.MARCA, ecf::CampoX(mf.Marca, 20));
    EXPECT_EQ(e01.MODEL, ecf::CampoX(mf.Modelo, 20));
    EXPECT_EQ(e01.SB, ecf::CampoX(mf.VersaoSB, 10));
    EXPECT_EQ(std::stoi(e01.ECF), mf.NumECF);
    EXPECT_EQ(e01.ex2.substr(0, 14), kCNPJ);
    EXPECT_EQ(std::stoi(e01.CRZ), mf.Reducoes.back().CRZ);
    TE02 e02 = LoadE02(2, l[1]);
    EXPECT_EQ(e02.tip, "E02");
    EXPECT_EQ(e02.CNPJ, ecf::SoDigitos(mf.Usuario.CNPJ));
    EXPECT_EQ(std::stoi(e02.CRO), mf.Usuario.CRO);
    EXPECT_EQ(e02.GT, mf.Usuario.GT);
    EXPECT_EQ(std::stoi(e02.USU), mf.Usuario.Numero);

    // The rest of the day: E04, E06, E11 from the memory, then the reduction and the coupon.
    auto linha = [&](const std::string& tipo) {
        for (const auto& x : l)
            if (x.rfind(tipo, 0) == 0) return x;
        return std::string();
    };
    const std::string e11 = linha("E11");
    ASSERT_EQ(e11.size(), 124u);
    EXPECT_EQ(e11.substr(44, 6), ecf::CampoN(mf.CRZ, 6));
    EXPECT_EQ(e11.substr(50, 6), ecf::CampoN(mf.COO, 6));
    EXPECT_EQ(e11.substr(92, 18), ecf::CampoN(mf.GT.Cents(), 18));
    EXPECT_EQ(e11.substr(110, 8), "20200305");
    EXPECT_EQ(linha("E06").substr(44, 4), "R$  ");
    EXPECT_EQ(linha("E04").substr(44, 10), ecf::CampoX(mf.VersaoSB, 10));
    EXPECT_FALSE(linha("E12").empty());
    EXPECT_FALSE(linha("E14").empty());
    EXPECT_FALSE(linha("E21").empty());
}

// The maker's own tool left the day's file in its folder: it is copied into NFP/.
TEST_F(NfpTeste, CopiaDaPastaDoFabricante) {
    const std::string fab = inst->raiz() + "/fabricante";
    Escreve(fab + "/ZRB23344.43K", E01("S1", "000007") + "\r\n" + E02(kCNPJ) + "\r\n");
    Terminal("PASTA FABRICANTE=" + fab + "\n", false);
    ASSERT_EQ(ecf->FazNFPData(EncodeDate(2020, 3, 4)), 0);  // no Z that day: the printer made nothing
    EXPECT_EQ(Le(Caminhos::NFP() + "2020/3/ZRB23344.43K"), Le(fab + "/ZRB23344.43K"));
    EXPECT_EQ(ecf->Nfp().CRZ, "000007");
}

}  // namespace
}  // namespace nfp_teste
