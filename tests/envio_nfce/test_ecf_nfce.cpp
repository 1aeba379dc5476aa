// The NFC-e of a sale issued by the fiscal core against the SEFAZ stand-in over TLS, with the
// terminal's own engine and web-service client as the device factory makes them: the note
// authorised and printed, the offline contingency when SEFAZ cannot be reached, and the
// pending document taken to "O" by the transfer the main screen's timer runs on a worker
// thread.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/Paths.h"
#include "fiscal/IDispositivos.h"
#include "fiscal/uEcf_nfce.h"
#include "tests/nfce/NfceTeste.h"
#include "tests/support/sefaz/ServidorSefaz.h"

namespace nfce_teste {
namespace {

class EcfNfceSefaz : public NfceTeste {
protected:
    void SetUp() override {
        NfceTeste::SetUp();
        srv.Inicia();
        {
            std::ofstream t(Caminhos::Dat() + "nfce-ws.local.ini");
            t << "[SP-2]\n";
            for (const char* s : {"NFeAutorizacao4", "NFeConsultaProtocolo4", "NFeStatusServico4", "NFeRecepcaoEvento4"})
                t << s << "=" << srv.Url(s) << "\n";
        }
        // The stand-in's emitter: its A1 certificate (issued by the stand-in's CA) alone in
        // dat/certs, the branch under its CNPJ.
        const std::string certs = Caminhos::Dat() + "certs/";
        std::filesystem::remove_all(certs);
        std::filesystem::create_directories(certs);
        std::filesystem::copy_file(sefazteste::Pki() + "/a1.p12", certs + "a1.p12");
        DM().dbPDV->Executa("update cdfil000 set FilCGC=?,FilCerSer='',FilCerSen=?",
                            {std::string(sefazteste::kCnpj), std::string(sefazteste::kSenhaA1)});
        // The terminal's own engine and client.
        TFabricaDispositivos f = FabricaDispositivos();
        f.Nfce = nullptr;
        DefineFabricaDispositivos(f);
        ASSERT_EQ(CriaNfce(ConfigNfc("CA SEFAZ=" + sefazteste::Pki() + "/ca.pem\nTEMPO LIMITE SEFAZ=3000\n")), 0)
            << (op->mensagens.empty() ? "" : op->mensagens.back().second);
        nfce->SetDHC(nfce::SemContingencia());
    }
    void TearDown() override {
        srv.Para();
        NfceTeste::TearDown();
    }
    std::string Danfe() {
        std::ifstream f(Caminhos::Tmp() + "nfce.prn", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // The timer's ticks until the run started by the first one is collected.
    int Transfere() {
        int r = nfce->TransfContingencia();
        for (int i = 0; r == -1 && i < 500; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            r = nfce->TransfContingencia();
        }
        return r;
    }

    sefazteste::ServidorSefaz srv;
};

TEST_F(EcfNfceSefaz, VendaAutorizadaEImpressa) {
    const int trn = Grava(Simples());
    ASSERT_EQ(nfce->Emite(trn), 0) << (op->mensagens.empty() ? "" : op->mensagens.back().second);
    EXPECT_EQ(Sta(trn), "O");
    const std::string xml = Xml(trn);
    EXPECT_EQ(xml.rfind("<nfeProc", 0), 0u) << xml.substr(0, 200);
    EXPECT_NE(xml.find("<cStat>100</cStat>"), std::string::npos);
    const auto notas = srv.Notas();
    ASSERT_EQ(notas.size(), 1u);
    EXPECT_NE(xml.find(notas.begin().key()), std::string::npos);
    EXPECT_FALSE(Danfe().empty());
    EXPECT_EQ(nfce->ContingenciaSemEnviar(), 0);
}

TEST_F(EcfNfceSefaz, SemSefazContingenciaDepoisTransferencia) {
    srv.Falha("fora");
    const int a = Grava(Simples());
    const int b = Grava(Simples());
    // SEFAZ cannot be reached: both printed in offline contingency, FDHC kept.
    ASSERT_EQ(nfce->Emite(a), -6);
    const TDateTime dhc = nfce->DHC();
    EXPECT_NE(dhc, nfce::SemContingencia());
    ASSERT_EQ(nfce->Emite(b), -6);
    EXPECT_EQ(nfce->DHC(), dhc);
    for (int t : {a, b}) {
        EXPECT_EQ(Sta(t), "F");
        EXPECT_NE(Xml(t).find("<tpEmis>9</tpEmis>"), std::string::npos);
    }
    EXPECT_FALSE(Danfe().empty());
    EXPECT_EQ(srv.Notas().size(), 0u);
    EXPECT_EQ(nfce->ContingenciaSemEnviar(), 2);

    // While the contingency lasts no run starts; the free screen then clears FDHC.
    EXPECT_EQ(nfce->TransfContingencia(), 0);
    srv.Limpa("fora");
    nfce->SetDHC(nfce::SemContingencia());
    EXPECT_EQ(Transfere(), 2);
    for (int t : {a, b}) {
        EXPECT_EQ(Sta(t), "O");
        EXPECT_EQ(Xml(t).rfind("<nfeProc", 0), 0u);
    }
    EXPECT_EQ(srv.Notas().size(), 2u);
    EXPECT_EQ(nfce->ContingenciaSemEnviar(), 0);
    EXPECT_EQ(nfce->DHC(), nfce::SemContingencia());
}

// A run in flight holds the engine: the next sale waits for it, then goes out normally.
TEST_F(EcfNfceSefaz, VendaEsperaATransferenciaEmCurso) {
    srv.Falha("fora");
    const int a = Grava(Simples());
    ASSERT_EQ(nfce->Emite(a), -6);
    srv.Limpa("fora");
    srv.Falha("lento", "400");
    nfce->SetDHC(nfce::SemContingencia());
    ASSERT_EQ(nfce->TransfContingencia(), -1);  // started
    const int b = Grava(Simples());
    EXPECT_EQ(nfce->Emite(b), 0) << (op->mensagens.empty() ? "" : op->mensagens.back().second);
    EXPECT_EQ(Sta(a), "O");
    EXPECT_EQ(Sta(b), "O");
    EXPECT_EQ(srv.Notas().size(), 2u);
}

}  // namespace
}  // namespace nfce_teste
