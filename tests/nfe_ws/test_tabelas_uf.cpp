// The shipped tables of every state, in both environments: the four web services resolve
// through the installation's endpoint table to an https:// address at the authority that
// authorises the state's NFC-e, and the QR code and key-lookup addresses exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/nfe/QrCodeNFCe.h"
#include "platform/nfe/ws/EnderecosSefaz.h"

using namespace nfe::ws;

namespace {

constexpr TServicoSefaz kServicos[] = {TServicoSefaz::Autorizacao, TServicoSefaz::ConsultaProtocolo,
                                       TServicoSefaz::StatusServico, TServicoSefaz::RecepcaoEvento,
                                       TServicoSefaz::Inutilizacao};

const std::vector<std::string> kUfs = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                       "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                       "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// The states that authorise their NFC-e themselves (public list of the NFC-e authorisers);
// every other state is served by SVRS.
const std::set<std::string> kAutoridadePropria = {"AM", "CE", "GO", "MG", "MS", "MT", "PR", "RS", "SP"};

std::string AutoridadeEsperada(const std::string& uf) { return kAutoridadePropria.count(uf) ? uf : "SVRS"; }

std::string Minusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string Host(const std::string& url) {
    const auto ini = url.find("://");
    if (ini == std::string::npos) return {};
    const auto fim = url.find_first_of(":/?", ini + 3);
    return Minusculas(url.substr(ini + 3, fim == std::string::npos ? std::string::npos : fim - ini - 3));
}

bool TerminaCom(const std::string& s, const std::string& fim) {
    return s.size() >= fim.size() && s.compare(s.size() - fim.size(), fim.size(), fim) == 0;
}

bool TemEspaco(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

// A new installation's dat/ folder: nothing of the web services in it.
std::string DatVazia() {
    static const std::string d = [] {
        const std::string p = ::testing::TempDir() + "/tabelas-uf-dat/";
        std::filesystem::remove_all(p);
        std::filesystem::create_directories(p);
        return p;
    }();
    return d;
}

const TEnderecosSefaz& Tabela() {
    // The same loading the terminal does from its dat/ folder.
    static const TEnderecosSefaz t = TEnderecosSefaz::DaInstalacao(DatVazia());
    return t;
}

class TabelaDaUf : public ::testing::TestWithParam<std::tuple<std::string, int>> {
  protected:
    std::string uf = std::get<0>(GetParam());
    int amb = std::get<1>(GetParam());
};

}  // namespace

TEST_P(TabelaDaUf, ServicosNaAutoridadeDaUf) {
    const std::string autoridade = AutoridadeEsperada(uf);
    std::set<std::string> hosts;
    for (auto sv : kServicos) {
        SCOPED_TRACE(NomeServico(sv));
        const std::string url = Tabela().Url(uf, amb, sv);
        ASSERT_EQ(url.rfind("https://", 0), 0u) << "'" << url << "'";
        EXPECT_FALSE(TemEspaco(url)) << url;
        EXPECT_EQ(Tabela().Autoridade(uf, amb, sv), autoridade);
        const std::string host = Host(url);
        hosts.insert(host);
        if (autoridade == "SVRS") {
            EXPECT_TRUE(TerminaCom(host, ".svrs.rs.gov.br")) << host;
        } else {
            // An authority of its own answers under the state's own government domain.
            EXPECT_TRUE(TerminaCom(host, "." + Minusculas(uf) + ".gov.br")) << host;
            EXPECT_EQ(host.find("svrs"), std::string::npos) << host;
        }
        // Production and homologation have addresses of their own.
        EXPECT_NE(url, Tabela().Url(uf, 3 - amb, sv));
    }
    // One authority, one server, for the four services of an environment.
    EXPECT_EQ(hosts.size(), 1u);
}

TEST_P(TabelaDaUf, EnderecosDoQrCodeEDaConsulta) {
    const nfe::TTabelaUrls urls;  // the table the program carries
    const std::string qr = urls.QrCode(uf, amb), chave = urls.UrlChave(uf, amb);
    // qrCode's schema pattern wants the scheme; the parameters go after "?p=".
    EXPECT_TRUE(qr.rfind("http://", 0) == 0 || qr.rfind("https://", 0) == 0) << "'" << qr << "'";
    EXPECT_EQ(qr.find('?'), std::string::npos) << qr;
    EXPECT_FALSE(TemEspaco(qr)) << qr;
    // urlChave: 21 to 85 characters, no surrounding blanks (TString).
    EXPECT_GE(chave.size(), 21u) << "'" << chave << "'";
    EXPECT_LE(chave.size(), 85u) << chave;
    EXPECT_FALSE(TemEspaco(chave)) << chave;
    // The QR page is the state's own (its government domain, or its server by address),
    // whoever authorises the note.
    const std::string host = Host(qr);
    EXPECT_TRUE(TerminaCom(host, ".gov.br") ||
                (!host.empty() && host.find_first_not_of("0123456789.") == std::string::npos))
        << qr;
}

INSTANTIATE_TEST_SUITE_P(Todas, TabelaDaUf,
                         ::testing::Combine(::testing::ValuesIn(kUfs), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<TabelaDaUf::ParamType>& i) {
                             return std::get<0>(i.param) +
                                    (std::get<1>(i.param) == 1 ? "_producao" : "_homologacao");
                         });

// A state outside the tables resolves to nothing: the note is neither signed with a made-up
// QR address nor sent to another state's authority.
TEST(TabelaDaUfDesconhecida, NaoResolve) {
    for (auto sv : kServicos) {
        EXPECT_EQ(Tabela().Url("XX", 1, sv), "");
        EXPECT_EQ(Tabela().Autoridade("XX", 1, sv), "");
    }
    const nfe::TTabelaUrls urls;
    EXPECT_EQ(urls.QrCode("XX", 1), "");
    EXPECT_EQ(urls.UrlChave("XX", 2), "");
}

// The shop's file still wins over the program's table, one address at a time, and a table
// put into dat/ by an older installation is still read.
TEST(TabelaDaUfNaInstalacao, ArquivosDaPastaDatSobrepoemOPrograma) {
    const std::string dat = ::testing::TempDir() + "/tabelas-uf-local/";
    std::filesystem::remove_all(dat);
    std::filesystem::create_directories(dat);
    {
        std::ofstream(dat + "nfce-ws.ini")
            << "[GO-2]\nNFeStatusServico4=https://antigo.sefaz.go.gov.br/status\n";
        std::ofstream(dat + "nfce-ws.local.ini")
            << "[BA-2]\nNFeAutorizacao4=https://127.0.0.1:9/ws/NFeAutorizacao4\n";
    }
    const TEnderecosSefaz t = TEnderecosSefaz::DaInstalacao(dat);
    EXPECT_EQ(t.Url("BA", 2, TServicoSefaz::Autorizacao), "https://127.0.0.1:9/ws/NFeAutorizacao4");
    EXPECT_EQ(t.Autoridade("BA", 2, TServicoSefaz::Autorizacao), "BA");
    EXPECT_EQ(t.Autoridade("BA", 2, TServicoSefaz::StatusServico), "SVRS");
    EXPECT_EQ(t.Url("GO", 2, TServicoSefaz::StatusServico), "https://antigo.sefaz.go.gov.br/status");
    EXPECT_EQ(t.Url("GO", 2, TServicoSefaz::Autorizacao), Tabela().Url("GO", 2, TServicoSefaz::Autorizacao));
    EXPECT_EQ(t.Url("SP", 1, TServicoSefaz::RecepcaoEvento),
              Tabela().Url("SP", 1, TServicoSefaz::RecepcaoEvento));
}

// An installation's QR table from an older release (SP whole, RJ and PB in part) keeps its
// values and takes the rest of every state from the program.
TEST(TabelaDaUfNaInstalacao, TabelaDeQrAntigaCompletadaPeloPrograma) {
    nfe::TTabelaUrls urls;
    urls.SobrepoeTexto(
        "[SP]\nQRCODE_1=https://www.nfce.fazenda.sp.gov.br/qrcode\n"
        "[RJ]\nCHAVE_1=http://consulta.exemplo.rj.gov.br/nfce\n");
    EXPECT_EQ(urls.UrlChave("RJ", 1), "http://consulta.exemplo.rj.gov.br/nfce");
    EXPECT_EQ(urls.QrCode("RJ", 1), nfe::TTabelaUrls().QrCode("RJ", 1));
    EXPECT_FALSE(urls.QrCode("MG", 2).empty());
    EXPECT_EQ(urls.UrlChave("SP", 2), nfe::TTabelaUrls().UrlChave("SP", 2));
}
