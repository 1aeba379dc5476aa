// The status letters of an NFC-e at the authority, against the stand-in over TLS: sending
// (authorised, lost answer resolved by the protocol query, first failure into offline
// contingency, a failure in contingency keeping FDHC, paused service, refusal) and the
// cancellation (C, J, not sent), with "H" going through "I" to "C".
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "fiscal/uEnvioNfce.h"
#include "platform/nfe/ws/NfceSefazWs.h"
#include "platform/nfe/ws/SefazWs.h"
#include "tests/support/sefaz/ServidorSefaz.h"

using namespace sefazteste;

namespace {

class EnvioNfceTeste : public ::testing::Test {
  protected:
    void SetUp() override {
        srv.Inicia();
        dir = ::testing::TempDir() + "/envio-nfce-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/log");
        {
            std::ofstream t(dir + "/nfce-ws.ini");
            t << "[SP-2]\n";
            for (const char* s :
                 {"NFeAutorizacao4", "NFeConsultaProtocolo4", "NFeStatusServico4", "NFeRecepcaoEvento4"})
                t << s << "=" << srv.Url(s) << "\n";
        }
        nfe::ws::TTransporteSefaz tr;
        tr.caBundle = Pki() + "/ca.pem";
        tr.timeoutMs = 1500;
        sefaz = std::make_shared<nfe::ws::TNfceSefazWs>(tr);
        TSefazParametros p;
        p.uf = "SP";
        p.ambiente = 2;
        p.certificado = Pki() + "/a1-legado.p12";
        p.senha = kSenhaA1;
        p.cnpj = kCnpj;
        p.tabelaEnderecos = dir + "/nfce-ws.ini";
        sefaz->Configura(p);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    TMeiosEnvio Meios() {
        TMeiosEnvio m;
        m.sefaz = sefaz.get();
        m.valida = [](const std::string& xml, std::string& erro) {
            erro = ValidaComXmllint(AssinaNota(xml), "nfe_v4.00.xsd");
            return erro.empty();
        };
        m.assina = [](std::string& xml, std::string&) {
            xml = AssinaNota(xml);
            return true;
        };
        m.assinaEvento = [](std::string& xml, std::string&) {
            xml = AssinaEvento(xml);
            return true;
        };
        m.agora = [] { return THoraLegal{EncodeDateTime(2026, 12, 13, 10, 1, 0), -180}; };
        m.pastaLog = dir + "/log/";
        m.pastaNotas = dir + "/CFe/";
        m.esperaConsultaMs = 300;
        return m;
    }
    TDocNfce Doc(int nNF, const std::string& sit = "A") {
        TDocNfce d;
        d.sit = sit;
        d.cup = nNF;
        d.xml = NotaAssinada(nNF);
        d.chave = Chave(nNF, 1, 12345678);
        return d;
    }
    // The keys of the notes number nNF kept in a folder (files <key>-nfe.xml).
    static std::vector<std::string> NotasEm(const std::string& pasta, int nNF) {
        std::vector<std::string> r;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(pasta, ec)) {
            const std::string n = e.path().filename().string();
            if (!e.is_regular_file() || n.size() != 52 || n.substr(44) != "-nfe.xml") continue;
            if (std::stoi(n.substr(25, 9)) == nNF) r.push_back(n.substr(0, 44));
        }
        return r;
    }
    int Logs() const {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir + "/log"))
            if (e.path().filename().string().rfind("log-ENVIO-", 0) == 0) ++n;
        return n;
    }

    ServidorSefaz srv;
    std::string dir;
    std::shared_ptr<nfe::ws::TNfceSefazWs> sefaz;
};

const TDateTime kEmissao = EncodeDateTime(2026, 12, 13, 10, 0, 0);  // dhEmi of the test notes
const TDateTime kOutroInicio = EncodeDateTime(2026, 12, 13, 9, 30, 0);

}  // namespace

// What one send does to the letter, FDHC and the authority, per situation of the service.
TEST_F(EnvioNfceTeste, EnviarANota) {
    struct Caso {
        const char* nome;
        const char* falha;
        const char* valor;
        std::string sitAntes;
        TDateTime dhcAntes;
        int resposta;
        std::string sitDepois;
        TDateTime dhcDepois;
        int tpEmisNaSefaz;  // 0: the authority holds nothing
    };
    const TDateTime sem = DataSemContingencia();
    const Caso casos[] = {
        {"autorizada", "", "", "A", kOutroInicio, 0, "O", sem, 1},
        {"resposta perdida, a consulta acha autorizada", "perde-resposta", "", "A", sem, 0, "O", sem, 1},
        {"sem conexao: contingencia", "fora", "", "A", sem, -6, "F", kEmissao, 0},
        {"servico paralisado: contingencia", "paralisado", "108", "A", sem, -6, "F", kEmissao, 0},
        {"contingencia ja iniciada guarda FDHC", "fora", "", "A", kOutroInicio, -6, "F", kOutroInicio, 0},
        {"falha em F mantem FDHC", "fora", "", "F", kOutroInicio, -6, "F", kOutroInicio, 0},
        {"F enviada vira O", "", "", "F", kOutroInicio, 0, "O", sem, 1},
        {"H enviada vira I", "", "", "H", kOutroInicio, 0, "I", sem, 1},
        {"denegada", "rejeita", "", "A", sem, -1, "A", sem, 0},
    };
    int nNF = 70;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        srv.Controle({{"reset", true}});
        if (*c.falha) srv.Falha(c.falha, std::string(c.falha) == "rejeita" ? std::to_string(nNF) : c.valor);
        TEnvioNfce envio(Meios());
        TDocNfce d = Doc(nNF);
        d.sit = c.sitAntes;
        TDateTime dhc = c.dhcAntes;
        const std::string chaveAntes = d.chave;
        const int logsAntes = Logs();
        EXPECT_EQ(envio.EnviaNota(d, dhc), c.resposta) << envio.UltimoErro();
        EXPECT_EQ(d.sit, c.sitDepois);
        EXPECT_NEAR(dhc, c.dhcDepois, 1e-6);
        const auto notas = srv.Notas();
        EXPECT_EQ(notas.size(), c.tpEmisNaSefaz ? 1u : 0u);
        if (c.resposta == 0) {
            EXPECT_EQ(d.xml.rfind("<nfeProc", 0), 0u);
            EXPECT_EQ(ValidaComXmllint(d.xml, "procNFe_v4.00.xsd"), "");
            EXPECT_EQ(d.chave, chaveAntes);
        }
        if (c.resposta == -6 && c.sitAntes == "A") {
            // Re-made in contingency: new key with emission form 9, signed, valid.
            EXPECT_NE(d.chave, chaveAntes);
            EXPECT_EQ(d.chave[34], '9');
            EXPECT_NE(d.xml.find("<tpEmis>9</tpEmis>"), std::string::npos);
            EXPECT_NE(d.xml.find("<dhCont>" + FormatDateTime("yyyy-mm-dd", c.dhcDepois) + "T" +
                                 FormatDateTime("hh:nn:ss", c.dhcDepois) + "-03:00</dhCont>"),
                      std::string::npos);
            EXPECT_EQ(ValidaComXmllint(d.xml, "nfe_v4.00.xsd"), "");
            // One document for the sale in CFe/: the contingency note; the online form it
            // replaced is kept apart, where nothing takes it for the sale's note.
            EXPECT_EQ(NotasEm(dir + "/CFe/", nNF), std::vector<std::string>{d.chave});
            EXPECT_EQ(NotasEm(dir + "/CFe/" + kPastaSubstituidas, nNF), std::vector<std::string>{chaveAntes});
        }
        if (c.resposta == 0) {
            EXPECT_EQ(NotasEm(dir + "/CFe/", nNF), std::vector<std::string>{d.chave});
        }
        if (c.resposta != 0) EXPECT_GT(Logs(), logsAntes);
        ++nNF;
    }
}

// A note whose answer never came, and whose protocol query did not answer either, has an
// unknown fate: it is re-made in offline contingency (a document the customer can take, never
// "not authorised"). The first form was authorised after all: the contingency note's 539
// names it and it becomes the sale's document. The authority ends with exactly one note.
TEST_F(EnvioNfceTeste, RespostaPerdidaResolvidaNaTransferencia) {
    srv.Falha("lento", "2500");  // past the 1.5 s time-out, the query too; authorised after it
    TEnvioNfce envio(Meios());
    TDocNfce d = Doc(90);
    const std::string chave = d.chave;
    TDateTime dhc = DataSemContingencia();
    EXPECT_EQ(envio.EnviaNota(d, dhc), -6);
    EXPECT_EQ(d.sit, "F");
    EXPECT_EQ(d.chave[34], '9');
    EXPECT_NE(d.xml.find("<tpEmis>9</tpEmis>"), std::string::npos);
    srv.Limpa("lento");
    for (int i = 0; i < 50 && !srv.Notas().contains(chave); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(srv.Notas().contains(chave));

    EXPECT_EQ(envio.EnviaNota(d, dhc), 0) << envio.UltimoErro();
    EXPECT_EQ(d.sit, "O");
    EXPECT_EQ(d.chave, chave);
    EXPECT_EQ(srv.Notas().size(), 1u);
    EXPECT_EQ(ValidaComXmllint(d.xml, "procNFe_v4.00.xsd"), "");
}

// Cancelled during contingency: "F" -> "H" (by the sale's cancellation) -> sent: "I" ->
// the event: "C", with procEventoNFe kept; a refusal gives "J"; no connection keeps "I".
TEST_F(EnvioNfceTeste, CancelamentoDeFAteC) {
    TEnvioNfce envio(Meios());
    TDateTime dhc = DataSemContingencia();
    srv.Falha("fora");
    TDocNfce d = Doc(100);
    ASSERT_EQ(envio.EnviaNota(d, dhc), -6);
    ASSERT_EQ(d.sit, "F");
    srv.Limpa("fora");
    d.sit = "H";  // what cancelling the sale does to an "F"
    ASSERT_EQ(envio.EnviaNota(d, dhc), 0) << envio.UltimoErro();
    EXPECT_EQ(d.sit, "I");

    srv.Falha("fora");
    TEnvioNfce::TCancelamento c;
    EXPECT_EQ(envio.EnviaCancelamento(d, dhc, c), -6);
    EXPECT_EQ(d.sit, "I");
    srv.Limpa("fora");

    EXPECT_EQ(envio.EnviaCancelamento(d, dhc, c), 0) << envio.UltimoErro();
    EXPECT_EQ(d.sit, "C");
    EXPECT_EQ(c.cStat, 135);
    EXPECT_EQ(c.nProt.size(), 15u);
    EXPECT_EQ(ValidaComXmllint(c.procEvento, "procEventoCancNFe_v1.00.xsd"), "");
    EXPECT_EQ(srv.Notas()[d.chave]["cStat"], 101);

    TDocNfce outra = Doc(101);
    ASSERT_EQ(envio.EnviaNota(outra, dhc), 0);
    outra.sit = "I";
    srv.Falha("evento-recusa");
    TEnvioNfce::TCancelamento c2;
    EXPECT_EQ(envio.EnviaCancelamento(outra, dhc, c2), 0);
    EXPECT_EQ(outra.sit, "J");
    EXPECT_EQ(c2.cStat, 501);
}

// The answer was lost and the query, answered at once, did not find the note: it is re-made
// in contingency. The first form arrives after all; the contingency note then gets 539, and
// the note the authority holds (kept in CFe/ before it was sent) becomes the sale's
// document. One note at the authority, the number used once.
TEST_F(EnvioNfceTeste, ContingenciaDeNotaQueChegouDepois) {
    srv.Falha("lento", "2500@NFeAutorizacao4");
    TEnvioNfce envio(Meios());
    TDocNfce d = Doc(110);
    const std::string original = d.chave;
    TDateTime dhc = DataSemContingencia();
    EXPECT_EQ(envio.EnviaNota(d, dhc), -6);
    EXPECT_EQ(d.sit, "F");
    EXPECT_EQ(d.chave[34], '9');
    srv.Limpa("lento");
    for (int i = 0; i < 50 && !srv.Notas().contains(original); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(srv.Notas().contains(original));

    const std::string contingencia = d.chave;
    EXPECT_EQ(NotasEm(dir + "/CFe/", 110), std::vector<std::string>{contingencia});
    EXPECT_EQ(NotasEm(dir + "/CFe/" + kPastaSubstituidas, 110), std::vector<std::string>{original});

    EXPECT_EQ(envio.EnviaNota(d, dhc), 0) << envio.UltimoErro();
    EXPECT_EQ(d.sit, "O");
    EXPECT_EQ(d.chave, original);
    EXPECT_NE(d.xml.find("<tpEmis>1</tpEmis>"), std::string::npos);
    EXPECT_EQ(ValidaComXmllint(d.xml, "procNFe_v4.00.xsd"), "");
    EXPECT_EQ(srv.Notas().size(), 1u);
    // The first form stands again; the contingency note is the one kept apart now.
    EXPECT_EQ(NotasEm(dir + "/CFe/", 110), std::vector<std::string>{original});
    EXPECT_EQ(NotasEm(dir + "/CFe/" + kPastaSubstituidas, 110), std::vector<std::string>{contingencia});
}

// dhCont and dhEvento carry the offset of the emitter's legal time (here Manaus', -04:00),
// not a fixed one.
TEST_F(EnvioNfceTeste, ContingenciaEEventoNoFusoDoEmitente) {
    TMeiosEnvio m = Meios();
    m.agora = [] { return THoraLegal{EncodeDateTime(2026, 12, 13, 9, 1, 0), -240}; };
    TEnvioNfce envio(m);
    srv.Falha("fora");
    TDocNfce d = Doc(120);
    TDateTime dhc = EncodeDateTime(2026, 12, 13, 8, 45, 0);
    ASSERT_EQ(envio.EnviaNota(d, dhc), -6);
    EXPECT_NE(d.xml.find("<dhCont>2026-12-13T08:45:00-04:00</dhCont>"), std::string::npos);
    srv.Limpa("fora");
    ASSERT_EQ(envio.EnviaNota(d, dhc), 0) << envio.UltimoErro();
    d.sit = "I";
    TEnvioNfce::TCancelamento c;
    ASSERT_EQ(envio.EnviaCancelamento(d, dhc, c), 0) << envio.UltimoErro();
    EXPECT_NE(c.procEvento.find("<dhEvento>2026-12-13T09:01:00-04:00</dhEvento>"), std::string::npos)
        << c.procEvento;
}

// A normal note the authority takes only within five minutes of its emission (704): sent in
// time it is authorised as it is; sent late it is refused, and the sale's note goes as issued in
// offline contingency at its own time, sent at once and authorised (150 when over a day late);
// the terminal does not enter contingency for it (FDHC stays unset: the authority is up).
TEST_F(EnvioNfceTeste, EmissaoAtrasadaVaiEmContingenciaEEAutorizada) {
    struct Caso {
        const char* nome;
        const char* relogio;  // the authority's clock; the notes' dhEmi is 2026-12-13T10:00:00-03:00
        int cStat;            // of the note the authority holds
        char tpEmis;          // of that note
    };
    const Caso casos[] = {
        {"no prazo", "2026-12-13T10:04:00-03:00", 100, '1'},
        {"atrasada", "2026-12-13T10:20:00-03:00", 100, '9'},
        {"um dia depois", "2026-12-14T10:30:00-03:00", 150, '9'},
    };
    int nNF = 300;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        srv.Para();
        srv.Inicia({"--tolerancia-atraso", "300", "--relogio", c.relogio});
        {
            std::ofstream t(dir + "/nfce-ws.ini");
            t << "[SP-2]\nNFeAutorizacao4=" << srv.Url("NFeAutorizacao4")
              << "\nNFeConsultaProtocolo4=" << srv.Url("NFeConsultaProtocolo4") << "\n";
        }
        TSefazParametros p;
        p.uf = "SP";
        p.ambiente = 2;
        p.certificado = Pki() + "/a1-legado.p12";
        p.senha = kSenhaA1;
        p.cnpj = kCnpj;
        p.tabelaEnderecos = dir + "/nfce-ws.ini";
        sefaz->Configura(p);

        TEnvioNfce envio(Meios());
        TDocNfce d = Doc(nNF);
        const std::string chaveAntes = d.chave;
        TDateTime dhc = DataSemContingencia();
        EXPECT_EQ(envio.EnviaNota(d, dhc), TEnvioNfce::kAutorizado) << envio.UltimoErro();
        EXPECT_EQ(d.sit, "O");
        EXPECT_LT(std::abs(dhc - DataSemContingencia()), 1e-6);
        EXPECT_EQ(d.chave[34], c.tpEmis);
        EXPECT_EQ(d.xml.rfind("<nfeProc", 0), 0u);
        EXPECT_EQ(ValidaComXmllint(d.xml, "procNFe_v4.00.xsd"), "");
        // The late note went twice: refused (704), then as issued in contingency.
        EXPECT_EQ(srv.Estado()["pedidos"]["NFeAutorizacao4"], c.tpEmis == '9' ? 2 : 1);
        const auto notas = srv.Notas();
        ASSERT_EQ(notas.size(), 1u);
        ASSERT_TRUE(notas.contains(d.chave));
        EXPECT_EQ(notas[d.chave]["cStat"], c.cStat);
        EXPECT_NE(d.xml.find("<cStat>" + std::to_string(c.cStat) + "</cStat>"), std::string::npos);
        if (c.tpEmis == '9') {
            EXPECT_NE(d.xml.find("<xJust>Autorizacao nao obtida no prazo de emissao</xJust>"),
                      std::string::npos);
            EXPECT_NE(d.xml.find("<dhCont>2026-12-13T10:00:00-03:00</dhCont>"), std::string::npos);
            EXPECT_NE(d.xml.find("<dhEmi>2026-12-13T10:00:00-03:00</dhEmi>"), std::string::npos);
            EXPECT_EQ(NotasEm(dir + "/CFe/" + kPastaSubstituidas, nNF), std::vector<std::string>{chaveAntes});
        } else {
            EXPECT_EQ(d.chave, chaveAntes);
        }
        ++nNF;
    }
}
