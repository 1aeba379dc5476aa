// One NFC-e per state, issued by the terminal's engine (composed, validated, signed with its QR
// code) and its web-service client, in homologation, against the SEFAZ stand-in acting as that
// state's authority: one stand-in per authority — each state that authorises its own notes, and
// SVRS serving the states the program's endpoint table sends there (USA=SVRS) — reached through
// the program's table with only the authorities' addresses overridden, as an installation's
// nfce-ws.local.ini does. Each note is authorised, its protocol makes a valid nfeProc, the
// right authority holds it, and its QR code points at the state's own page.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "common/Estados.h"
#include "common/Paths.h"
#include "common/ports/ISistema.h"
#include "platform/nfe/NfceMotor.h"
#include "platform/nfe/QrCodeNFCe.h"
#include "platform/nfe/ws/EnderecosSefaz.h"
#include "platform/nfe/ws/NfceSefazWs.h"
#include "platform/nfe/ws/SefazWs.h"
#include "tests/support/sefaz/ServidorSefaz.h"

using namespace nfe::ws;
using namespace sefazteste;

namespace {

struct TEstadoTeste {
    const char* uf;
    const char* municipio;  // IBGE code of the state's capital
    const char* nome;
};

// The 27 states with their capitals (IBGE codes of the municipalities).
const TEstadoTeste kEstados[] = {
    {"AC", "1200401", "RIO BRANCO"},     {"AL", "2704302", "MACEIO"},
    {"AM", "1302603", "MANAUS"},         {"AP", "1600303", "MACAPA"},
    {"BA", "2927408", "SALVADOR"},       {"CE", "2304400", "FORTALEZA"},
    {"DF", "5300108", "BRASILIA"},       {"ES", "3205309", "VITORIA"},
    {"GO", "5208707", "GOIANIA"},        {"MA", "2111300", "SAO LUIS"},
    {"MG", "3106200", "BELO HORIZONTE"}, {"MS", "5002704", "CAMPO GRANDE"},
    {"MT", "5103403", "CUIABA"},         {"PA", "1501402", "BELEM"},
    {"PB", "2507507", "JOAO PESSOA"},    {"PE", "2611606", "RECIFE"},
    {"PI", "2211001", "TERESINA"},       {"PR", "4106902", "CURITIBA"},
    {"RJ", "3304557", "RIO DE JANEIRO"}, {"RN", "2408102", "NATAL"},
    {"RO", "1100205", "PORTO VELHO"},    {"RR", "1400100", "BOA VISTA"},
    {"RS", "4314902", "PORTO ALEGRE"},   {"SC", "4205407", "FLORIANOPOLIS"},
    {"SE", "2800308", "ARACAJU"},        {"SP", "3550308", "SAO PAULO"},
    {"TO", "1721000", "PALMAS"},
};

// Google Test picks up this overload by argument-dependent lookup when it prints a parameter, so
// failure messages show only the state, such as "SP", instead of the raw bytes of the struct.
void PrintTo(const TEstadoTeste& e, std::ostream* os) { *os << e.uf; }

constexpr TServicoSefaz kServicos[] = {TServicoSefaz::Autorizacao, TServicoSefaz::ConsultaProtocolo,
                                       TServicoSefaz::StatusServico, TServicoSefaz::RecepcaoEvento,
                                       TServicoSefaz::Inutilizacao};

// Returns the same instant that NotaDe writes into dhEmi, so every run sees the same current time.
class RelogioFixo : public ISistema {
  public:
    std::chrono::system_clock::time_point Agora() const override {
        return ParaTimePoint(EncodeDateTime(2026, 3, 5, 14, 30, 15));
    }
};

// The cast to unsigned char keeps std::tolower defined for bytes above 127. The result turns "SP"
// into the "sp" of ".sp.gov.br".
std::string Minusculas(std::string s) {
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Host(const std::string& url) {
    const auto i = url.find("://");
    if (i == std::string::npos) return {};
    const auto f = url.find_first_of("/:?", i + 3);
    return url.substr(i + 3, f == std::string::npos ? std::string::npos : f - i - 3);
}

// Finds only a start tag written without attributes. ini skips '<', the name and '>' (tag.size() +
// 2). When the end tag is missing, the substring runs to the end of the string.
std::string TextoDe(const std::string& xml, const std::string& tag) {
    const auto i = xml.find("<" + tag + ">");
    if (i == std::string::npos) return {};
    const auto ini = i + tag.size() + 2;
    return xml.substr(ini, xml.find("</" + tag + ">", ini) - ini);
}

// The installation's root, the stand-ins (one per authority) and the endpoint overrides, for
// the whole suite.
class NfcePorEstado : public ::testing::TestWithParam<TEstadoTeste> {
  protected:
    // Runs once, before all 27 instances. The root must be set before Caminhos::Dat() is used. The
    // override file is complete before any test builds a client from that folder.
    static void SetUpTestSuite() {
        DefineSistema(std::make_shared<RelogioFixo>());
        // mkdtemp rewrites the XXXXXX in place, so the template has to be a writable array.
        char modelo[] = "/tmp/zrb-estados-XXXXXX";
        raiz = mkdtemp(modelo);
        Caminhos::DefineRaiz(raiz);
        std::filesystem::create_directories(Caminhos::Dat() + "certs");
        std::filesystem::copy_file(Pki() + "/a1.p12", Caminhos::Dat() + "certs/a1.p12");
        // Who authorises each state, by the program's own table.
        const TEnderecosSefaz tabela = TEnderecosSefaz::DoPrograma();
        std::map<std::string, std::vector<std::string>> servidos;
        for (const auto& e : kEstados) {
            const std::string a = tabela.Autoridade(e.uf, 2, TServicoSefaz::Autorizacao);
            autoridade[e.uf] = a;
            servidos[a].push_back(std::to_string(CodigoUF(e.uf)));
        }
        // Lines are written only for the services in kServicos; every other address still comes
        // from the program's table.
        std::ofstream local(Caminhos::Dat() + "nfce-ws.local.ini");
        for (const auto& [a, cufs] : servidos) {
            std::string lista;
            // Joins the codes with commas and no leading comma: codes 11 and 12 give "11,12".
            for (const auto& c : cufs) lista += (lista.empty() ? "" : ",") + c;
            auto s = std::make_unique<ServidorSefaz>();
            s->Inicia({"--cuf", lista});
            // The section is named after the authority and the homologation environment, so it
            // overrides that authority's addresses for every state it serves.
            local << "[" << a << "-2]\n";
            for (auto sv : kServicos) local << NomeServico(sv) << "=" << s->Url(NomeServico(sv)) << "\n";
            servidores[a] = std::move(s);
        }
    }
    static void TearDownTestSuite() {
        servidores.clear();
        std::error_code ec;
        std::filesystem::remove_all(raiz, ec);
        DefineSistema(nullptr);
    }

    static inline std::string raiz;
    static inline std::map<std::string, std::string> autoridade;  // state -> authority
    static inline std::map<std::string, std::unique_ptr<ServidorSefaz>> servidores;
};

// Builds a one-item sale of 10.00 whose taxes agree with its rates. 10 × 18% = 1.80, 10 × 1.65% =
// 0.165 is written as 0.17, and 10 × 7.6% = 0.76. The single payment equals the item. Only the
// issuer's municipality and state change between states.
nfe::TNFCe NotaDe(const TEstadoTeste& e, int nNF) {
    nfe::TNFCe n;
    n.ide.serie = 1;
    n.ide.nNF = nNF;
    n.ide.cNF = 40302010;
    n.ide.dhEmi = EncodeDateTime(2026, 3, 5, 14, 30, 15);
    n.ide.fuso = "-03:00";
    n.ide.tpAmb = 2;
    n.ide.verProc = "ZORBAL PDV";
    TCli& m = n.emitente;
    m.CNJPPF = kCnpj;
    m.ins = "111222333444";
    m.raz = "MERCADO ZORBAL LTDA";
    m.nom = "MERCADO ZORBAL";
    m.ender = "RUA DAS FLORES";
    m.endNum = "100";
    m.bai = "CENTRO";
    m.cep = "01001000";
    m.mun.codIBGE = e.municipio;
    m.mun.nom = e.nome;
    m.mun.UF = e.uf;
    m.CRT = "3";
    m.CrtDig.Amb = 2;
    m.CrtDig.Sen = kSenhaA1;
    m.CrtDig.ID = kIdCsc;
    m.CrtDig.CSC = kCsc;
    nfe::TItemNFCe a;
    a.cProd = "1001";
    a.cEAN = "7891000100103";
    a.xProd = "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
    a.NCM = "10063021";
    a.CFOP = "5102";
    a.uCom = "UN";
    a.qCom = 1;
    a.vUnCom = Currency::FromUnits(10);
    a.vProd = Currency::FromUnits(10);
    a.CST = "00";
    a.vBC = Currency::FromUnits(10);
    a.pICMS = 18;
    a.vICMS = Currency::FromDouble(1.80);
    a.pisCST = "01";
    a.pisBC = Currency::FromUnits(10);
    a.pPIS = 1.65;
    a.vPIS = Currency::FromDouble(0.17);
    a.cofCST = "01";
    a.cofBC = Currency::FromUnits(10);
    a.pCOFINS = 7.6;
    a.vCOFINS = Currency::FromDouble(0.76);
    n.itens.push_back(a);
    nfe::TPagNFCe p;
    p.tPag = "01";
    p.vPag = Currency::FromUnits(10);
    n.pags.push_back(p);
    return n;
}

TEST_P(NfcePorEstado, NotaAutorizadaPelaAutoridadeDoEstado) {
    const TEstadoTeste& e = GetParam();
    // Adding the state code gives each state its own number, so no two notes share a key.
    const int nNF = 100 + CodigoUF(e.uf);
    TTransporteSefaz t;
    t.caBundle = Pki() + "/ca.pem";
    t.pastaDat = Caminhos::Dat();
    t.timeoutMs = 8000;
    auto sefaz = std::make_shared<TNfceSefazWs>(t);
    TNfceMotor motor(sefaz);
    const nfe::TNFCe nota = NotaDe(e, nNF);
    TNfceParametros p;
    p.envio = "LOCAL";
    p.emitente = nota.emitente;
    motor.Configura(p);
    ASSERT_EQ(motor.ConfigCertDig(), 0) << motor.UltimoErro();

    std::string xml = motor.GeraXML(nota), erro;
    ASSERT_TRUE(motor.ValidaXML(xml, erro)) << erro;
    ASSERT_TRUE(motor.AssinaXML(xml, erro)) << erro;
    ASSERT_TRUE(motor.ValidaXML(xml, erro)) << erro;
    const auto id = xml.find("Id=\"NFe");
    ASSERT_NE(id, std::string::npos);
    // The key is the 44 characters after the 7 of `Id="NFe`.
    const std::string chNFe = xml.substr(id + 7, 44);
    EXPECT_EQ(chNFe.substr(0, 2), std::to_string(CodigoUF(e.uf)));

    // The QR code goes to the state's own page, from the table the program carries.
    const std::string qr = TextoDe(xml, "qrCode");
    const std::string url = nfe::TTabelaUrls().QrCode(e.uf, 2);
    // rfind at position 0 returns 0 only when the QR text starts with the state's URL followed by
    // this key.
    EXPECT_EQ(qr.rfind(url + "?p=" + chNFe + "|2|2|", 0), 0u) << qr;
    const std::string host = Host(url);
    const std::string dominio = "." + Minusculas(e.uf) + ".gov.br";
    // The host must end in ".<uf>.gov.br" with something before it, such as "x.sp.gov.br" for SP,
    // or consist only of digits and dots, like an IP address.
    EXPECT_TRUE((host.size() > dominio.size() &&
                 host.compare(host.size() - dominio.size(), dominio.size(), dominio) == 0) ||
                host.find_first_not_of("0123456789.") == std::string::npos)
        << e.uf << ": " << url;

    const TRespostaSefaz r = sefaz->Autoriza(xml, chNFe);
    ASSERT_TRUE(r.Autorizada()) << e.uf << ": " << r.cStat << " " << r.xMotivo << " " << r.erro;
    EXPECT_EQ(r.nProt.size(), 15u) << r.nProt;
    // The note and the returned protocol are joined and then checked against the schema.
    const std::string proc = MontaProcNFe(xml, r.protocolo);
    EXPECT_TRUE(motor.ValidaXML(proc, erro)) << erro;
    EXPECT_NE(proc.find("<nProt>" + r.nProt + "</nProt>"), std::string::npos);

    // The state's authority holds it (and no other authority does).
    const std::string& a = autoridade[e.uf];
    EXPECT_TRUE(a == e.uf || a == "SVRS") << e.uf << " -> " << a;
    for (const auto& [nome, s] : servidores) {
        const auto notas = s->Notas();
        EXPECT_EQ(notas.contains(chNFe), nome == a) << e.uf << " at " << nome;
        if (nome == a && notas.contains(chNFe)) EXPECT_EQ(notas[chNFe]["nProt"], r.nProt);
    }
}

// The name generator returns the state, so each instance is named after its state, as in
// "Estados/NfcePorEstado.NotaAutorizadaPelaAutoridadeDoEstado/SP".
INSTANTIATE_TEST_SUITE_P(Estados, NfcePorEstado, ::testing::ValuesIn(kEstados),
                         [](const ::testing::TestParamInfo<TEstadoTeste>& i) {
                             return std::string(i.param.uf);
                         });

}  // namespace
