#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ecf/AssinaturaEad.h"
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

std::string LeTudo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
void EscreveTudo(const std::string& caminho, const std::string& texto) {
    std::ofstream f(caminho, std::ios::binary);
    f << texto;
}
std::string Binario(const std::string& hex) {
    std::string r;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        r += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return r;
}

// Checks a signed file the way an outside reader does, with the openssl command and the
// public key alone: the signature's block, recovered with the key, is 0x10 followed by the
// MD5 of every byte before the EAD line. Answers what failed, or empty.
std::string ConfereComOpenssl(const std::string& arquivo, const std::string& chavePublica,
                              const std::string& tmp) {
    const std::string t = LeTudo(arquivo);
    const size_t ead = t.rfind("\r\nEAD");
    if (ead == std::string::npos) return "sem registro EAD";
    const std::string antes = t.substr(0, ead + 2), linha = t.substr(ead + 2);
    if (linha.size() != 3 + 256 + 2 || linha.substr(259) != "\r\n") return "registro EAD com tamanho errado";
    EscreveTudo(tmp + "/antes.bin", antes);
    EscreveTudo(tmp + "/ead.bin", Binario(linha.substr(3, 256)));
    const std::string cmd = "openssl pkeyutl -verifyrecover -pubin -inkey '" + chavePublica +
                            "' -pkeyopt rsa_padding_mode:none -in '" + tmp + "/ead.bin' -out '" + tmp +
                            "/bloco.bin' 2>/dev/null && openssl dgst -md5 -binary -out '" + tmp +
                            "/md5.bin' '" + tmp + "/antes.bin'";
    if (std::system(cmd.c_str()) != 0) return "openssl recusou";
    const std::string bloco = LeTudo(tmp + "/bloco.bin"), md5 = LeTudo(tmp + "/md5.bin");
    if (bloco.size() != 128) return "bloco de " + std::to_string(bloco.size()) + " bytes";
    if (bloco[0] != 0x10) return "primeiro byte do bloco não é 0x10";
    if (md5.size() != 16 || bloco.substr(1, 16) != md5) return "MD5 não confere";
    return {};
}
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
    EXPECT_EQ(Campo(e01, 152, 166), "01.00.00       ");  // the layout's version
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
    // The signature closes the file.
    EXPECT_EQ(l.back().substr(0, 3), "EAD");
    EXPECT_EQ(l.back().size(), 259u);
    // Plain ASCII only: accents dropped, positions are bytes.
    for (const auto& x : l)
        for (unsigned char c : x) EXPECT_LT(c, 0x80);

    auto acha = [&](const std::string& tipo) {
        std::vector<std::string> r;
        for (const auto& x : l)
            if (x.rfind(tipo, 0) == 0) r.push_back(x);
        return r;
    };
    // What the virtual printer knows is written; E05, E08, E10 have nothing to list.
    auto e07 = acha("E07");
    ASSERT_EQ(e07.size(), 1u);
    EXPECT_EQ(e07[0].size(), 68u);
    EXPECT_EQ(Campo(e07[0], 45, 54), "01.00.00  ");
    for (const char* t : {"E05", "E08", "E10"}) EXPECT_TRUE(acha(t).empty()) << t;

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

// The EAD record checked from outside with openssl and the published public key; a file
// changed after signing fails; the key pair is made once, the private half owner-only.
TEST_F(EcfTeste, ArquivoCAT52AssinadoConfereComOpenssl) {
    auto& e = Programado();
    e.AbreCupom("", "", "");
    e.VendeItem("1", "ARROZ", "18", 1, Currency::FromCents(1990), {}, "UN", "$", "D");
    e.SubtotalizaCupom({});
    e.EfetuaPagamento("01", Currency(20), "");
    e.FechaCupom("");
    relogio->agora = Quando(2020, 3, 5, 21, 0, 0);
    e.ReducaoZ(std::nullopt);

    const std::string chaves = pasta + "/dat/ecf/" + kPastaChaveEad;
    EXPECT_FALSE(std::filesystem::exists(chaves));  // made on first use
    const std::string arq = e.ArquivoCAT52("20200305", pasta + "/NFP");
    const std::string publica = chaves + "/" + ecf::ChaveEad::kPublica;
    EXPECT_EQ(ConfereComOpenssl(arq, publica, pasta), "");

    struct stat st {};
    ASSERT_EQ(::stat((chaves + "/" + ecf::ChaveEad::kPrivada).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The published modulus and exponent are those of the PEM key.
    const std::string xml = LeTudo(chaves + "/" + ecf::ChaveEad::kPublicaXml);
    ASSERT_EQ(
        std::system(
            ("openssl rsa -pubin -in '" + publica + "' -noout -modulus > '" + pasta + "/mod.txt'").c_str()),
        0);
    std::string modulo = LeTudo(pasta + "/mod.txt");
    modulo = modulo.substr(modulo.find('=') + 1);
    modulo.erase(modulo.find_last_not_of("\r\n") + 1);
    EXPECT_EQ(modulo.size(), 256u);
    EXPECT_NE(xml.find("<modulo>\n" + modulo + "\n</modulo>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<expoente_publico>\n010001\n</expoente_publico>"), std::string::npos) << xml;

    // One changed byte before the EAD line and the signature no longer holds.
    std::string t = LeTudo(arq);
    t[t.find("ARROZ")] = 'B';
    EscreveTudo(pasta + "/alterado.txt", t);
    EXPECT_EQ(ConfereComOpenssl(pasta + "/alterado.txt", publica, pasta), "MD5 não confere");

    // The same key signs the next file.
    const std::string antes = LeTudo(publica);
    const std::string arq2 = e.ArquivoCAT52("20200305", pasta + "/NFP2");
    EXPECT_EQ(LeTudo(publica), antes);
    EXPECT_EQ(ConfereComOpenssl(arq2, publica, pasta), "");

    // A private key others can read is refused rather than used.
    ASSERT_EQ(::chmod((chaves + "/" + ecf::ChaveEad::kPrivada).c_str(), 0644), 0);
    EXPECT_THROW(e.ArquivoCAT52("20200305", pasta + "/NFP3"), EcfErro);
}

// Numbers at the edges of their fields: what fits is written, what does not is refused.
TEST(CampoNumerico, ExtremosDosCampos) {
    struct Caso {
        long long valor;
        size_t tamanho;
        const char* esperado;  // nullptr: refused
    } casos[] = {
        {0, 1, "0"},
        {9, 1, "9"},
        {10, 1, nullptr},
        {-1, 7, nullptr},
        {LLONG_MIN, 19, nullptr},
        {0, 7, "0000000"},
        {9999999, 7, "9999999"},
        {10000500, 7, nullptr},  // 10000,500 in thousandths: the silent "0000500" of before
        {99999999999999LL, 14, "99999999999999"},
        {100000000000000LL, 14, nullptr},
        {LLONG_MAX, 19, "9223372036854775807"},
        {LLONG_MAX, 18, nullptr},
    };
    for (const Caso& c : casos) {
        if (c.esperado) {
            EXPECT_EQ(ecf::CampoN(c.valor, c.tamanho), c.esperado) << c.valor;
        } else {
            EXPECT_THROW((void)ecf::CampoN(c.valor, c.tamanho), ecf::ErroCampoCAT52)
                << c.valor << "/" << c.tamanho;
        }
    }
}

// A day whose data does not fit refuses the whole file and names the record and field.
TEST(CampoNumerico, ArquivoRecusadoNomeiaRegistroECampo) {
    ecf::MemoriaFiscal mf;
    mf.NumSerie = "VR000000000000012345";
    mf.Usuario.CNPJ = "11222333000181";
    ecf::DocumentoMF d;
    d.Tipo = "CF";
    d.COO = d.CCF = 1;
    ecf::ItemMF it;
    it.Numero = 1;
    it.Quantidade = 10000.5;
    it.Unitario = it.Bruto = Currency::FromCents(100);
    d.Itens.push_back(it);
    try {
        (void)ecf::GeraCAT52(mf, {}, {d});
        FAIL() << "gerou um arquivo com a quantidade cortada";
    } catch (const ecf::ErroCampoCAT52& e) {
        EXPECT_EQ(e.Registro, "E15");
        EXPECT_EQ(e.Campo, "quantidade");
        EXPECT_EQ(e.Valor, 10000500);
        EXPECT_NE(std::string(e.what()).find("E15"), std::string::npos);
    }
    // A negative amount (a discount larger than the line) is refused too.
    d.Itens[0].Quantidade = 1;
    d.DescontoSub = -Currency::FromCents(5);
    try {
        (void)ecf::GeraCAT52(mf, {}, {d});
        FAIL() << "gerou um arquivo com um valor negativo";
    } catch (const ecf::ErroCampoCAT52& e) {
        EXPECT_EQ(e.Registro, "E14");
    }
}
