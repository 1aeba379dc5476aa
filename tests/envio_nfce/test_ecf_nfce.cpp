// The NFC-e of a sale issued by the fiscal core against the SEFAZ stand-in over TLS, with the
// terminal's own engine and web-service client as the device factory makes them: the note
// authorised and printed, the offline contingency when SEFAZ cannot be reached, and the
// pending document taken to "O" by the transfer the main screen's timer runs on a worker
// thread.
#include "tests/envio_nfce/EcfNfceSefaz.h"

namespace nfce_teste {
namespace {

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

// A buyer identified in homologation carries the name the authority requires there (598
// otherwise); the emitter's CSC makes a QR hash the authority accepts (462/464 otherwise).
TEST_F(EcfNfceSefaz, ConsumidorIdentificadoEmHomologacao) {
    TVendaTeste v = Simples();
    v.cpf = "12345678909";
    v.nom = "JOAO DA SILVA";
    const int trn = Grava(v);
    ASSERT_EQ(nfce->Emite(trn), 0) << (op->mensagens.empty() ? "" : op->mensagens.back().second);
    EXPECT_EQ(Sta(trn), "O");
    EXPECT_NE(Xml(trn).find("<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>"),
              std::string::npos);
    EXPECT_EQ(srv.Notas().size(), 1u);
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
