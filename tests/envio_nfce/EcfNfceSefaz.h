#pragma once
// TEcf in NFC-e mode with the terminal's own engine and web-service client, as the device
// factory makes them, against the SEFAZ stand-in over TLS: the stand-in's emitter (its A1
// certificate alone in dat/certs, the branch under its CNPJ), the endpoint table of the
// installation pointing at the stand-in.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/Paths.h"
#include "fiscal/IDispositivos.h"
#include "fiscal/uEcf_nfce.h"
#include "tests/nfce/NfceTeste.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/support/sefaz/ServidorSefaz.h"

namespace nfce_teste {

class EcfNfceSefaz : public NfceTeste {
  protected:
    void SetUp() override {
        NfceTeste::SetUp();
        srv.Inicia();
        {
            std::ofstream t(Caminhos::Dat() + "nfce-ws.local.ini");
            t << "[SP-2]\n";
            for (const char* s : {"NFeAutorizacao4", "NFeConsultaProtocolo4", "NFeStatusServico4",
                                  "NFeRecepcaoEvento4", "NFeInutilizacao4"})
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
        ASSERT_EQ(CriaNfce(ConfigNfc("CA SEFAZ=" + sefazteste::Pki() + "/ca.pem\nTEMPO LIMITE SEFAZ=3000\n")),
                  0)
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

}  // namespace nfce_teste
