// The NFC-e of a sale issued by the fiscal core against the SEFAZ stand-in over TLS, with the
// terminal's own engine and web-service client as the device factory makes them: the note
// authorised and printed, the offline contingency when SEFAZ cannot be reached, and the
// pending document taken to "O" by the transfer the main screen's timer runs on a worker
// thread, and the note that reaches the authority too late (704).
#include "common/ports/ISistema.h"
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

// The closing marks a sale whose NFC-e is due as a pending document.
void MarcaPendente(int trn) {
    DM().dbPDV->Executa("update cdcup00c set PagPnd=? where PagDHA=? and PagTrn=?",
                        {std::string(TEcf::kEmissaoPendente), kDHA, trn});
}

// A note the authority refuses (301) leaves the paid sale a pending document with the reason;
// counted and listed, it is issued by the next try once the authority takes it.
TEST_F(EcfNfceSefaz, NotaRecusadaFicaPendenteEAProximaTentativaEmite) {
    const int trn = Grava(Simples());
    MarcaPendente(trn);
    srv.Falha("rejeita", std::to_string(SisNFC() + 1));
    EXPECT_EQ(nfce->EmiteDocumento(kDHA, trn), TEcf::TResPendente::Pendente);
    EXPECT_EQ(nfce->ContaDocumentosPendentes(), 1);
    const auto pendentes = nfce->DocumentosPendentes();
    ASSERT_EQ(pendentes.size(), 1u);
    EXPECT_EQ(pendentes[0].trn, trn);
    EXPECT_NE(pendentes[0].motivo.find("301"), std::string::npos) << pendentes[0].motivo;
    EXPECT_EQ(pendentes[0].total, Currency::FromUnits(10));

    srv.Limpa("rejeita");
    EXPECT_EQ(nfce->EmitePendentes(5), 1);
    EXPECT_EQ(Sta(trn), "O");
    EXPECT_EQ(nfce->ContaDocumentosPendentes(), 0);
    EXPECT_EQ(srv.Notas().size(), 1u);
}

// SEFAZ takes longer than the terminal waits, then authorises: the note's fate is unknown,
// so it leaves in offline contingency with its DANFE printed — never "not authorised" — and
// the transfer later finds the first form authorised: one note, the sale's document.
TEST_F(EcfNfceSefaz, SefazEsgotaOTempoSaiEmContingenciaENuncaNaoAutorizada) {
    const int trn = Grava(Simples());
    MarcaPendente(trn);
    srv.Falha("lento", "4000");
    EXPECT_EQ(nfce->EmiteDocumento(kDHA, trn), TEcf::TResPendente::Emitido);
    EXPECT_EQ(Sta(trn), "F");
    EXPECT_NE(Xml(trn).find("<tpEmis>9</tpEmis>"), std::string::npos);
    EXPECT_NE(Danfe().find("CONTING"), std::string::npos);
    for (const auto& m : op->mensagens)
        EXPECT_EQ(m.first.find("NÃO AUTORIZADA"), std::string::npos) << m.first;
    EXPECT_EQ(nfce->ContaDocumentosPendentes(), 0);

    srv.Limpa("lento");
    nfce->SetDHC(nfce::SemContingencia());
    EXPECT_EQ(Transfere(), 1);
    EXPECT_EQ(Sta(trn), "O");
    EXPECT_EQ(srv.Notas().size(), 1u);
}

}  // namespace
}  // namespace nfce_teste

namespace nfce_teste {
namespace {

class RelogioFixo : public ISistema {
  public:
    explicit RelogioFixo(std::chrono::system_clock::time_point t) : t_(t) {}
    std::chrono::system_clock::time_point Agora() const override { return t_; }

  private:
    std::chrono::system_clock::time_point t_;
};

// The sale's note reaches the authority twenty minutes after its emission: refused as late
// (704), it goes as issued in offline contingency at the sale's time, is authorised at once and
// printed once with its protocol; the terminal is not left in contingency.
TEST_F(EcfNfceSefaz, NotaAtrasadaEmitidaEmContingenciaEAutorizada) {
    srv.Para();
    srv.Inicia({"--tolerancia-atraso", "300", "--relogio", "2026-12-13T10:20:00-03:00"});
    {
        std::ofstream t(Caminhos::Dat() + "nfce-ws.local.ini");
        t << "[SP-2]\nNFeAutorizacao4=" << srv.Url("NFeAutorizacao4")
          << "\nNFeConsultaProtocolo4=" << srv.Url("NFeConsultaProtocolo4") << "\n";
    }
    TDependenciasEcf deps = DependenciasDoProcesso();
    // 2026-12-13 10:00:00 in Sao Paulo (-03:00).
    deps.sistema = std::make_shared<RelogioFixo>(std::chrono::system_clock::from_time_t(1797166800));
    ASSERT_EQ(
        CriaNfce(ConfigNfc("CA SEFAZ=" + sefazteste::Pki() + "/ca.pem\nTEMPO LIMITE SEFAZ=3000\n"), deps), 0);
    nfce->SetDHC(nfce::SemContingencia());
    const int trn = Grava(Simples());
    ASSERT_EQ(nfce->Emite(trn), 0) << (op->mensagens.empty() ? "" : op->mensagens.back().second);
    EXPECT_EQ(Sta(trn), "O");
    const std::string xml = Xml(trn);
    EXPECT_EQ(xml.rfind("<nfeProc", 0), 0u);
    EXPECT_NE(xml.find("<tpEmis>9</tpEmis>"), std::string::npos);
    EXPECT_NE(xml.find("<dhEmi>2026-12-13T10:00:00-03:00</dhEmi>"), std::string::npos) << xml.substr(0, 600);
    EXPECT_NE(xml.find("<cStat>100</cStat>"), std::string::npos);
    EXPECT_EQ(srv.Estado()["pedidos"]["NFeAutorizacao4"], 2);
    EXPECT_EQ(nfce->DHC(), nfce::SemContingencia());
    const std::string danfe = Danfe();
    EXPECT_NE(danfe.find("Protocolo"), std::string::npos);
    EXPECT_EQ(danfe.find("Pendente"), std::string::npos);
    EXPECT_EQ(danfe.find("Via do Estabelecimento"), std::string::npos);
}

}  // namespace
}  // namespace nfce_teste
