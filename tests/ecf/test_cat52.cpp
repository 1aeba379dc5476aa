#include <fstream>

#include "platform/ecf/Cat52.h"
#include "platform/ecf/EcfModelos.h"
#include "tests/ecf/EcfTeste.h"

namespace {
std::vector<std::string> Linhas(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::vector<std::string> r;
    std::string l;
    while (std::getline(in, l)) {
        EXPECT_FALSE(l.empty());
        EXPECT_EQ(l.back(), '\r');
        l.pop_back();
        r.push_back(l);
    }
    return r;
}
// 1-based positions, as the layout gives them.
std::string Campo(const std::string& l, size_t de, size_t ate) { return l.substr(de - 1, ate - de + 1); }
}  // namespace

TEST_F(EcfTeste, NomeDoArquivoCAT52) {
    EXPECT_EQ(ecf::NomeArquivoCAT52("ZRB", "VR000000000000012345", "20200305"), "ZRB12345.53K");
    EXPECT_EQ(ecf::NomeArquivoCAT52("111", "ABC", "20341231"), "111ABC.VCY");
    EXPECT_THROW(ecf::CodigoDataCAT52(36), EcfErro);
}

TEST_F(EcfTeste, ArquivoCAT52DoDia) {
    auto& e = Programado();
    e.AbreCupom("12345678909", "JOSÉ DA SILVA", "");
    e.VendeItem("7891000100103", "AÇÚCAR REFINADO", "18", 2, Currency::FromCents(450), {}, "UN", "$", "D");
    e.VendeItem("2", "SAL", "FF", 1, Currency::FromCents(200), {}, "UN", "$", "D");
    e.CancelaItemVendido(2);
    e.SubtotalizaCupom(-Currency::FromCents(100));
    e.EfetuaPagamento("01", Currency(10), "");
    e.FechaCupom("");
    e.RelatorioGerencial({"teste"}, 1, 0);
    relogio->agora = Quando(2020, 3, 5, 21, 15, 30);
    e.ReducaoZ(std::nullopt);

    EXPECT_THROW(e.ArquivoCAT52("20200304", pasta + "/NFP"), EcfErro);
    std::string arq = e.ArquivoCAT52("20200305", pasta + "/NFP/2020/3");
    EXPECT_EQ(arq, pasta + "/NFP/2020/3/ZRB12345.53K");
    auto l = Linhas(arq);
    ASSERT_GE(l.size(), 6u);

    const std::string& e01 = l[0];
    ASSERT_EQ(e01.size(), 166u);
    EXPECT_EQ(Campo(e01, 1, 3), "E01");
    EXPECT_EQ(Campo(e01, 4, 23), "VR000000000000012345");
    EXPECT_EQ(Campo(e01, 25, 31), "ECF-IF ");
    EXPECT_EQ(Campo(e01, 32, 51), "BEMATECH            ");
    EXPECT_EQ(Campo(e01, 52, 71), "VIRTUAL             ");
    EXPECT_EQ(Campo(e01, 96, 98), "007");
    EXPECT_EQ(Campo(e01, 99, 112), "11222333000181");
    EXPECT_EQ(Campo(e01, 116, 121), "000001");  // the day's CRZ
    EXPECT_EQ(Campo(e01, 128, 135), "20200305");

    const std::string& e02 = l[1];
    ASSERT_EQ(e02.size(), 272u);
    EXPECT_EQ(Campo(e02, 1, 3), "E02");
    EXPECT_EQ(Campo(e02, 45, 58), "11222333000181");
    EXPECT_EQ(Campo(e02, 59, 72), "110042490114  ");
    EXPECT_EQ(Campo(e02, 113, 122), "RUA DAS FL");
    EXPECT_EQ(Campo(e02, 247, 252), "000001");  // CRO
    EXPECT_EQ(Campo(e02, 253, 270), std::string(18, '0'));
    EXPECT_EQ(Campo(e02, 271, 272), "01");
    // Plain ASCII only: accents dropped, positions are bytes.
    for (const auto& x : l)
        for (unsigned char c : x) EXPECT_LT(c, 0x80);

    auto acha = [&](const std::string& tipo) {
        std::vector<std::string> r;
        for (const auto& x : l)
            if (x.rfind(tipo, 0) == 0) r.push_back(x);
        return r;
    };
    auto e12 = acha("E12");
    ASSERT_EQ(e12.size(), 1u);
    EXPECT_EQ(e12[0].size(), 101u);
    EXPECT_EQ(Campo(e12[0], 47, 52), "000001");           // CRZ
    EXPECT_EQ(Campo(e12[0], 65, 72), "20200305");         // movement date
    EXPECT_EQ(Campo(e12[0], 81, 86), "211530");           // time of the reduction
    EXPECT_EQ(Campo(e12[0], 87, 100), "00000000001100");  // gross 9,00 + 2,00

    auto e14 = acha("E14");
    ASSERT_EQ(e14.size(), 1u);
    EXPECT_EQ(e14[0].size(), 191u);
    EXPECT_EQ(Campo(e14[0], 47, 52), "000001");            // CCF
    EXPECT_EQ(Campo(e14[0], 53, 58), "000001");            // COO
    EXPECT_EQ(Campo(e14[0], 67, 80), "00000000000900");    // subtotal
    EXPECT_EQ(Campo(e14[0], 81, 93), "0000000000100");     // discount
    EXPECT_EQ(Campo(e14[0], 109, 122), "00000000000800");  // net total
    EXPECT_EQ(Campo(e14[0], 123, 123), "N");
    EXPECT_EQ(Campo(e14[0], 138, 177), ecf::CampoX("JOSE DA SILVA", 40));
    EXPECT_EQ(Campo(e14[0], 178, 191), "00012345678909");

    auto e15 = acha("E15");
    ASSERT_EQ(e15.size(), 2u);
    EXPECT_EQ(e15[0].size(), 268u);
    EXPECT_EQ(Campo(e15[0], 59, 61), "001");
    EXPECT_EQ(Campo(e15[0], 62, 75), "7891000100103 ");
    EXPECT_EQ(Campo(e15[0], 76, 90), "ACUCAR REFINADO");
    EXPECT_EQ(Campo(e15[0], 176, 182), "0000002");   // quantity
    EXPECT_EQ(Campo(e15[0], 224, 230), "01T1800");   // partial totaliser
    EXPECT_EQ(Campo(e15[1], 224, 231), "F1     S");  // cancelled line

    auto e16 = acha("E16");
    ASSERT_EQ(e16.size(), 2u);  // the managerial report and the reduction
    EXPECT_EQ(Campo(e16[0], 77, 78), "RG");
    EXPECT_EQ(Campo(e16[1], 77, 78), "RZ");

    auto e21 = acha("E21");
    ASSERT_EQ(e21.size(), 1u);
    EXPECT_EQ(e21[0].size(), 106u);
    EXPECT_EQ(Campo(e21[0], 65, 79), "DINHEIRO       ");
    EXPECT_EQ(Campo(e21[0], 80, 92), "0000000001000");
}

TEST_F(EcfTeste, MarcasDoArquivoDeConfiguracao) {
    for (const char* m : {"BEMA", "BEMATECH", "DARUMA", "SWEDA", "SWEDASTX", "ELGIN", "ZANTHUS", "ZPM",
                          "FISCNET", "EPSON", "NCR"})
        EXPECT_TRUE(EhMarcaECF(m)) << m;
    for (const char* m : {"SAT", "NFC", "NFISC", ""}) EXPECT_FALSE(EhMarcaECF(m)) << m;
    EXPECT_FALSE(ModeloPorMarca("SWEDA")->ReducaoZComDataHora);
    EXPECT_TRUE(ModeloPorMarca("epson")->ReducaoZComDataHora);
    auto drv = CriaEcf("DARUMA", Config());
    ASSERT_TRUE(drv);
    drv->Ativar();
    EXPECT_EQ(EstadoTexto(drv->Estado()), "Livre");
    EXPECT_EQ(CriaEcf("NFISC", Config()), nullptr);
}
