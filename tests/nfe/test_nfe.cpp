// The NFC-e engine alone: access key, composing, schema validation, signature checked
// by the xmlsec1 program, QR codes recomputed here, certificates of every kind.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>

#include <string>
#include <tuple>

#include "common/Estados.h"
#include "common/Paths.h"
#include "common/ports/ISistema.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/DanfeNFCe.h"
#include "platform/nfe/Esquemas.h"
#include "platform/nfe/NFCeXml.h"
#include "platform/nfe/NfceMotor.h"
#include "platform/nfe/QrCodeNFCe.h"
#include "platform/nfe/dados/Dados.h"
#include "tests/nfe/NotaTeste.h"
#include "tests/support/CertsTeste.h"
#include "tests/support/TempDir.h"

using namespace nfe_teste;

namespace {

TEST(ChaveAcesso, DigitoDeUmaChaveReal) {
    const std::string real = "41170310422724000187650010000000061000005858";
    EXPECT_TRUE(nfe::ChaveValida(real));
    EXPECT_EQ(nfe::DigitoChave(real.substr(0, 43)), 8);
    std::string errada = real;
    errada[20] = '9';
    EXPECT_FALSE(nfe::ChaveValida(errada));
    nfe::TPartesChave p{41, 2017, 3, "10422724000187", 65, 1, 6, 1, 585};
    EXPECT_EQ(nfe::MontaChave(p), real);
}

TEST(ChaveAcesso, DigitoQuandoORestoEMenorQueDois) {
    // Sum mod 11 of 0 or 1 gives digit 0.
    for (const std::string& base : {std::string(43, '0'), std::string(42, '0') + "5"}) {
        const int dv = nfe::DigitoChave(base);
        int soma = 0, peso = 2;
        for (auto i = base.rbegin(); i != base.rend(); ++i, peso = peso == 9 ? 2 : peso + 1)
            soma += (*i - '0') * peso;
        EXPECT_EQ(dv, soma % 11 < 2 ? 0 : 11 - soma % 11);
    }
}

TEST(ChaveAcesso, CNFNuncaIgualAoNumeroNemSequencia) {
    // A source that first offers the number itself and refused patterns.
    std::vector<uint32_t> ofertas = {123, 11111111, 12345678, 87654321, 55501234};
    size_t i = 0;
    EXPECT_EQ(nfe::SorteiaCNF(123, [&] { return ofertas[i++]; }), 55501234);
    for (int n = 1; n < 2000; ++n) EXPECT_NE(nfe::SorteiaCNF(n), n);
}

class RelogioFixo : public ISistema {
  public:
    std::chrono::system_clock::time_point Agora() const override {
        return ParaTimePoint(EncodeDateTime(2026, 3, 5, 14, 30, 15));
    }
};

class MotorTeste : public ::testing::Test {
  protected:
    void TearDown() override { DefineSistema(nullptr); }
    void SetUp() override {
        DefineSistema(std::make_shared<RelogioFixo>());
        Caminhos::DefineRaiz(dir.path());
        std::filesystem::create_directories(Caminhos::Dat());
        nfe::InstalaArquivosNFe(Caminhos::Dat());
        CopiaCertsTeste(Caminhos::Dat() + "certs",
                        {"a1-moderno.pfx", "a1-antigo.pfx", "a1-vencido.pfx", "a1-outro-cnpj.pfx"});
        ca = PastaCertsTeste() + "ca.pem";
        Configura(Emitente(), kSerieModerno);
    }
    void Configura(const TCli& e, const std::string& serie, int versaoQr = 2) {
        TNfceParametros p;
        p.envio = "LOCAL";
        p.emitente = e;
        p.emitente.CrtDig.Ser = serie;
        p.emitente.CrtDig.Sen = kSenhaCertTeste;
        motor.Configura(p);
        motor.DefineVersaoQrCode(versaoQr);
    }
    std::string Assinada(const nfe::TNFCe& n) {
        std::string xml = motor.GeraXML(n), erro;
        EXPECT_TRUE(motor.ValidaXML(xml, erro)) << erro;
        EXPECT_TRUE(motor.AssinaXML(xml, erro)) << erro;
        EXPECT_TRUE(motor.ValidaXML(xml, erro)) << erro;
        return xml;
    }
    TempDir dir{"nfe"};
    TNfceMotor motor;
    std::string ca;
};

TEST_F(MotorTeste, NotaValidaAssinadaEVerificadaPeloXmlsec1) {
    ASSERT_EQ(motor.ConfigCertDig(), 0) << motor.UltimoErro();
    const std::string xml = Assinada(Nota());
    EXPECT_EQ(xml.find('\n'), std::string::npos) << xml.substr(xml.find('\n') - 80, 160);
    EXPECT_EQ(xml.find("<?xml"), std::string::npos);
    std::string saida;
    EXPECT_TRUE(VerificaComXmlsec1(xml, dir.path(), ca, &saida)) << saida;
    // One digit of vNF changed: the signature no longer holds.
    std::string adulterada = xml;
    auto i = adulterada.find("<vNF>42.30</vNF>");
    ASSERT_NE(i, std::string::npos);
    adulterada.replace(i, 16, "<vNF>42.31</vNF>");
    EXPECT_FALSE(VerificaComXmlsec1(adulterada, dir.path(), ca, &saida)) << saida;
}

// The DANFE of a note issued in offline contingency says it waits for the authority, per copy;
// once the authority took it (a 704 sent again at once, or the transfer), it carries the protocol.
TEST_F(MotorTeste, DanfeDaContingenciaPendenteEAutorizada) {
    ASSERT_EQ(motor.ConfigCertDig(), 0);
    nfe::TNFCe n = Nota();
    n.ide.tpEmis = nfe::TEmissao::Offline;
    n.ide.dhCont = n.ide.dhEmi;
    n.ide.xJust = "Autorizacao nao obtida no prazo de emissao";
    const std::string xml = Assinada(n);
    auto tem = [](const std::vector<std::string>& l, const std::string& t) {
        for (const auto& x : l)
            if (x.find(t) != std::string::npos) return true;
        return false;
    };
    nfe::TOpcoesDanfe o;
    o.via = "Via do Consumidor";
    const auto pendente = nfe::LinhasDanfe(xml, o);
    EXPECT_TRUE(tem(pendente, "EMITIDA EM CONTINGÊNCIA"));
    EXPECT_TRUE(tem(pendente, "Pendente de autorização"));
    EXPECT_TRUE(tem(pendente, "Via do Consumidor"));
    EXPECT_FALSE(tem(pendente, "Protocolo"));
    const std::string prot =
        "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>X</verAplic><chNFe>1</chNFe>"
        "<dhRecbto>2026-03-05T14:45:00-03:00</dhRecbto><nProt>135260000000001</nProt><cStat>100</cStat>"
        "<xMotivo>ok</xMotivo></infProt></protNFe>";
    const auto autorizada = nfe::LinhasDanfe(nfe::MontaNfeProc(xml, prot), {});
    EXPECT_TRUE(tem(autorizada, "EMITIDA EM CONTINGÊNCIA"));
    EXPECT_FALSE(tem(autorizada, "Pendente de autorização"));
    EXPECT_TRUE(tem(autorizada, "Protocolo de Autorização: 135260000000001"));
}

TEST_F(MotorTeste, QrCodeV2NormalEOfflineRecalculados) {
    ASSERT_EQ(motor.ConfigCertDig(), 0);
    const auto e = Emitente();
    for (bool offline : {false, true}) {
        auto n = Nota();
        if (offline) {
            n.ide.tpEmis = nfe::TEmissao::Offline;
            n.ide.dhCont = n.ide.dhEmi;
            n.ide.xJust = "Sem Sinal de Internet";
        }
        const std::string xml = Assinada(n);
        const std::string id = xml.substr(xml.find("Id=\"NFe") + 7, 44);
        const std::string qr = Tag(xml, "qrCode");
        const std::string base = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=";
        ASSERT_EQ(qr.rfind(base, 0), 0u) << qr;
        std::string p = id + "|2|2|";
        if (offline) {
            std::string hex;
            char b[3];
            for (unsigned char c : Tag(xml, "DigestValue")) {
                std::snprintf(b, sizeof b, "%02x", c);
                hex += b;
            }
            p += "05|42.30|" + hex + "|";
        }
        p += "1";
        unsigned char h[20];
        const std::string comCsc = p + e.CrtDig.CSC;
        SHA1(reinterpret_cast<const unsigned char*>(comCsc.data()), comCsc.size(), h);
        std::string hash;
        char b[3];
        for (unsigned char c : h) {
            std::snprintf(b, sizeof b, "%02X", c);
            hash += b;
        }
        EXPECT_EQ(qr, base + p + "|" + hash);
        EXPECT_EQ(qr.find(e.CrtDig.CSC), std::string::npos) << "the CSC itself never leaves";
        EXPECT_EQ(Tag(xml, "urlChave"), "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    }
}

TEST_F(MotorTeste, QrCodeV3OfflineAssinadoPeloCertificado) {
    Configura(Emitente(), kSerieModerno, 3);
    ASSERT_EQ(motor.ConfigCertDig(), 0);
    auto n = Nota();
    n.destDoc = "12345678909";
    n.ide.tpEmis = nfe::TEmissao::Offline;
    n.ide.dhCont = n.ide.dhEmi;
    n.ide.xJust = "Sem Sinal de Internet";
    const std::string xml = Assinada(n);
    const std::string qr = Tag(xml, "qrCode");
    const std::string id = xml.substr(xml.find("Id=\"NFe") + 7, 44);
    const std::string dados = id + "|3|2|05|42.30|2|12345678909";
    ASSERT_EQ(qr.find("?p=" + dados + "|"), qr.find("?p=")) << qr;
    const std::string sig64 = qr.substr(qr.rfind('|') + 1);
    // Checked with the certificate's public key, outside the engine.
    FILE* f = fopen((PastaCertsTeste() + "a1-moderno.pem").c_str(), "r");
    ASSERT_TRUE(f);
    X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    fclose(f);
    EVP_PKEY* pub = X509_get_pubkey(cert);
    std::string sig(sig64.size(), '\0');
    int n64 = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(sig.data()),
                              reinterpret_cast<const unsigned char*>(sig64.data()), int(sig64.size()));
    ASSERT_GT(n64, 0);
    sig.resize(size_t(n64) - (sig64.size() - sig64.find_last_not_of('=') - 1));
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_DigestVerifyInit(md, nullptr, EVP_sha1(), nullptr, pub);
    EVP_DigestVerifyUpdate(md, dados.data(), dados.size());
    EXPECT_EQ(EVP_DigestVerifyFinal(md, reinterpret_cast<const unsigned char*>(sig.data()), sig.size()), 1);
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(pub);
    X509_free(cert);
    // Online v3 carries no signature and no CSC.
    auto normal = Nota();
    EXPECT_EQ(Tag(Assinada(normal), "qrCode"),
              "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" +
                  Assinada(normal).substr(Assinada(normal).find("Id=\"NFe") + 7, 44) + "|3|2");
}

// A note of an emitter in each state, in both environments: signed and valid against the
// schemas with the state's QR code and key-lookup addresses from the program's table.
class NotaPorUf : public MotorTeste, public ::testing::WithParamInterface<std::tuple<std::string, int>> {};
TEST_P(NotaPorUf, QrEConsultaDaUfValidosNoEsquema) {
    const auto& [uf, amb] = GetParam();
    auto e = Emitente();
    e.mun.UF = uf;
    e.mun.codIBGE = std::to_string(CodigoUF(uf)) + "00001";  // a town of the state
    e.CrtDig.UF = uf;
    e.CrtDig.Amb = amb;
    Configura(e, kSerieModerno);
    ASSERT_EQ(motor.ConfigCertDig(), 0) << motor.UltimoErro();
    auto n = Nota();
    n.emitente = e;
    n.ide.tpAmb = amb;
    const std::string xml = Assinada(n);
    const nfe::TTabelaUrls urls;
    ASSERT_FALSE(urls.QrCode(uf, amb).empty());
    EXPECT_EQ(Tag(xml, "qrCode").rfind(urls.QrCode(uf, amb) + "?p=", 0), 0u) << Tag(xml, "qrCode");
    EXPECT_EQ(Tag(xml, "urlChave"), urls.UrlChave(uf, amb));
}
INSTANTIATE_TEST_SUITE_P(Todas, NotaPorUf,
                         ::testing::Combine(::testing::Values("AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES",
                                                              "GO", "MA", "MG", "MS", "MT", "PA", "PB", "PE",
                                                              "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC",
                                                              "SE", "SP", "TO"),
                                            ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<NotaPorUf::ParamType>& i) {
                             return std::get<0>(i.param) +
                                    (std::get<1>(i.param) == 1 ? "_producao" : "_homologacao");
                         });

struct CasoCert {
    const char* nome;
    const char* serie;
    int esperado;
    const char* trecho;  // of the error
};
class Certificados : public MotorTeste, public ::testing::WithParamInterface<CasoCert> {};
TEST_P(Certificados, CarregaOuRecusa) {
    const auto& c = GetParam();
    Configura(Emitente(), c.serie);
    EXPECT_EQ(motor.ConfigCertDig(), c.esperado) << motor.UltimoErro();
    EXPECT_NE(motor.UltimoErro().find(c.trecho), std::string::npos) << motor.UltimoErro();
    EXPECT_EQ(motor.UltimoErro().find(kSenhaCertTeste), std::string::npos) << "password never in a message";
    if (c.esperado == 0) {
        EXPECT_EQ(motor.Certificado().serie, c.serie);
        EXPECT_EQ(motor.Certificado().cnpj, kCnpjCertTeste);
        std::string saida;
        EXPECT_TRUE(VerificaComXmlsec1(Assinada(Nota()), dir.path(), ca, &saida)) << saida;
    }
}
INSTANTIATE_TEST_SUITE_P(Tabela, Certificados,
                         ::testing::Values(CasoCert{"Moderno", kSerieModerno, 0, ""},
                                           CasoCert{"FormatoAntigo", kSerieAntigo, 0, ""},
                                           CasoCert{"Vencido", kSerieVencido, -2, "vencido"},
                                           CasoCert{"OutroCnpj", kSerieOutroCnpj, -1, "outro CNPJ"},
                                           CasoCert{"SerieInexistente", "77", -1, "não encontrado"}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(MotorTeste, SenhaErradaNaoCarregaENaoApareceNaMensagem) {
    auto e = Emitente();
    TNfceParametros p;
    p.emitente = e;
    p.emitente.CrtDig.Ser = kSerieModerno;
    p.emitente.CrtDig.Sen = "segredo-errado-123";
    motor.Configura(p);
    EXPECT_EQ(motor.ConfigCertDig(), -1);
    EXPECT_EQ(motor.UltimoErro().find("segredo-errado-123"), std::string::npos);
}

// ---- bad input names the field ----------------------------------------------------------

struct CasoCampo {
    const char* nome;
    void (*muda)(nfe::TNFCe&);
    const char* campo;
};
class CampoInvalido : public ::testing::TestWithParam<CasoCampo> {};
TEST_P(CampoInvalido, RecusaNomeandoOCampo) {
    auto n = Nota();
    GetParam().muda(n);
    try {
        (void)nfe::GeraNFCe(n);
        FAIL() << "composed";
    } catch (const nfe::ECampo& e) {
        EXPECT_EQ(e.campo, GetParam().campo) << e.what();
    }
}
INSTANTIATE_TEST_SUITE_P(
    Tabela, CampoInvalido,
    ::testing::Values(CasoCampo{"SemNCM", [](nfe::TNFCe& n) { n.itens[0].NCM = ""; }, "NCM"},
                      CasoCampo{"NCMCurto", [](nfe::TNFCe& n) { n.itens[0].NCM = "1006"; }, "NCM"},
                      CasoCampo{"SemCFOP", [](nfe::TNFCe& n) { n.itens[0].CFOP = ""; }, "CFOP"},
                      CasoCampo{"CFOPInterestadual", [](nfe::TNFCe& n) { n.itens[0].CFOP = "6102"; }, "CFOP"},
                      CasoCampo{"CSTDesconhecido", [](nfe::TNFCe& n) { n.itens[0].CST = "77"; }, "CST"},
                      CasoCampo{"CSOSNNoSimples",
                                [](nfe::TNFCe& n) {
                                    n.emitente.CRT = "1";
                                    n.itens[0].CST = "101";
                                },
                                "CSOSN"},
                      CasoCampo{"PisDesconhecido", [](nfe::TNFCe& n) { n.itens[0].pisCST = "X1"; }, "PISCST"},
                      CasoCampo{"SemCNPJ", [](nfe::TNFCe& n) { n.emitente.CNJPPF = ""; }, "CNPJ"},
                      CasoCampo{"SemIE", [](nfe::TNFCe& n) { n.emitente.ins = ""; }, "IE"},
                      CasoCampo{"SemMunicipio", [](nfe::TNFCe& n) { n.emitente.mun.codIBGE = ""; }, "cMun"},
                      CasoCampo{"MunicipioDeOutraUF",
                                [](nfe::TNFCe& n) { n.emitente.mun.codIBGE = "3304557"; }, "cMun"},
                      CasoCampo{"Cst20SemReducao",
                                [](nfe::TNFCe& n) {
                                    n.itens[0].CST = "20";
                                    n.itens[0].pRedBC = 100;
                                },
                                "pRedBC"},
                      CasoCampo{"PagamentoNaoFecha", [](nfe::TNFCe& n) { n.vTroco = Currency(); }, "vPag"},
                      CasoCampo{"CNFIgualAoNumero", [](nfe::TNFCe& n) { n.ide.cNF = n.ide.nNF; }, "cNF"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(MotorTeste, EsquemaRecusaComAMensagemDoEsquema) {
    std::string xml = motor.GeraXML(Nota()), erro;
    auto i = xml.find("<cMunFG>");
    xml.replace(i, 8, "<cMunFG>X");
    EXPECT_FALSE(motor.ValidaXML(xml, erro));
    EXPECT_NE(erro.find("cMunFG"), std::string::npos) << erro;
}

TEST_F(MotorTeste, SemEsquemasNaoValida) {
    const std::string xml = motor.GeraXML(Nota());
    std::filesystem::remove_all(Caminhos::Dat() + "SCHEMAS");
    std::string erro;
    EXPECT_FALSE(motor.ValidaXML(xml, erro));
    EXPECT_NE(erro.find("SCHEMAS"), std::string::npos) << erro;
}

}  // namespace
