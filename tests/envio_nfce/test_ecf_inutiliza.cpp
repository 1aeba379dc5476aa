// Voiding the NFC-e numbers no note will use, through the fiscal core against the SEFAZ stand-in:
// the gap a cancelled sale left is voided once and stays so across a restart; a range whose
// number the authority holds is refused, shown and logged, and not tried again; a request whose
// answer was lost is sent again and its "already voided" taken as its own answer; the day's
// closing voids what the day left.
#include <filesystem>

#include "fiscal/uEcf_inutiliza.h"
#include "store/uNumeroNFC.h"
#include "tests/envio_nfce/EcfNfceSefaz.h"

namespace nfce_teste {
namespace {

class EcfInutiliza : public EcfNfceSefaz {
  protected:
    // A sale that drew its number and was cancelled before its note was composed.
    int CanceladaComNumero() {
        const int trn = Grava(Simples());
        (void)NumeroNFCDaVenda(*DM().dbPDV, kDHA, trn, "N");
        DM().dbPDV->Executa("update cdcup00c set PagDev='S' where PagDHA=? and PagTrn=?", {kDHA, trn});
        return trn;
    }
    int Autorizada() {
        const int trn = Grava(Simples());
        EXPECT_EQ(nfce->Emite(trn), 0) << (op->mensagens.empty() ? "" : op->mensagens.back().second);
        return trn;
    }
    int PedidosInutilizacao() { return srv.Estado()["pedidos"]["NFeInutilizacao4"].get<int>(); }
    std::vector<nfce::TInutilizacao> Gravadas() { return nfce::InutilizacoesGravadas(*DM().dbPDV, 3); }
    bool TemLog(const std::string& prefixo) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(nfce->Pastas().Log(), ec))
            if (e.path().filename().string().rfind(prefixo, 0) == 0) return true;
        return false;
    }
};

TEST_F(EcfInutiliza, LacunaInutilizadaUmaVezMesmoDepoisDeReiniciar) {
    const int a = Autorizada();
    const int b = CanceladaComNumero();
    const int c = Autorizada();
    // Authorised, then its sale cancelled: the number is the note's (its event cancels it).
    DM().dbPDV->Executa("update cdcup00c set PagDev='S' where PagDHA=? and PagTrn=?", {kDHA, c});
    const int d = CanceladaComNumero();
    const int e = CanceladaComNumero();
    const int f = Autorizada();
    ASSERT_EQ(Cup(b), Cup(a) + 1);
    ASSERT_EQ(Cup(f), Cup(e) + 1);

    const nfce::TResInutilizacao r = nfce::InutilizaNumerosSemUso(*nfce);
    EXPECT_TRUE(r.Ok()) << r.erro;
    EXPECT_EQ(r.inutilizadas, 2);
    const auto gravadas = Gravadas();
    ASSERT_EQ(gravadas.size(), 2u);
    EXPECT_EQ(gravadas[0].faixa.ini, Cup(b));
    EXPECT_EQ(gravadas[0].faixa.fin, Cup(b));
    EXPECT_EQ(gravadas[1].faixa.ini, Cup(d));
    EXPECT_EQ(gravadas[1].faixa.fin, Cup(e));
    for (const auto& g : gravadas) {
        EXPECT_EQ(g.sta, "I");
        EXPECT_EQ(g.cStat, 102);
        EXPECT_EQ(g.nProt.size(), 15u) << g.nProt;
    }
    const auto inutilizadas = srv.Estado()["inutilizadas"];
    ASSERT_EQ(inutilizadas.size(), 2u);
    EXPECT_EQ(inutilizadas[1]["nNFIni"], Cup(d));
    EXPECT_EQ(inutilizadas[1]["nNFFin"], Cup(e));
    EXPECT_EQ(inutilizadas[1]["serie"], 3);
    // The stored document is the request and the authority's answer.
    auto rs = DM().dbPDV->Consulta("select InuXML from cdinu000 where InuIni=?", {Cup(b)});
    EXPECT_EQ(rs->Field(0).AsString().rfind("<ProcInutNFe", 0), 0u);

    // Again, and after a restart: nothing left to void, nothing sent.
    EXPECT_EQ(nfce::InutilizaNumerosSemUso(*nfce).faixas.size(), 0u);
    ASSERT_EQ(CriaNfce(ConfigNfc("CA SEFAZ=" + sefazteste::Pki() + "/ca.pem\nTEMPO LIMITE SEFAZ=3000\n")), 0);
    const nfce::TResInutilizacao depois = nfce::InutilizaNumerosSemUso(*nfce);
    EXPECT_TRUE(depois.Ok()) << depois.erro;
    EXPECT_EQ(depois.faixas.size(), 0u);
    EXPECT_EQ(PedidosInutilizacao(), 2);
}

// The record of an authorised note lost (its sale cancelled, its document row gone): the terminal
// takes its number for a gap; the authority refuses the range (241), the operator is told, the
// log has it, the refusal is stored and the range is not sent again.
TEST_F(EcfInutiliza, FaixaComNumeroAutorizadoRecusadaMostradaENaoRepetida) {
    (void)Autorizada();
    const int b = Autorizada();
    (void)Autorizada();
    DM().dbPDV->Executa("update cdcup00c set PagDev='S' where PagDHA=? and PagTrn=?", {kDHA, b});
    DM().dbPDV->Executa("delete from cdcup00x where CupDHA=? and CupTrn=?", {kDHA, b});
    op->mensagens.clear();

    const nfce::TResInutilizacao r = nfce::InutilizaNumerosSemUso(*nfce);
    EXPECT_EQ(r.recusadas, 1);
    EXPECT_EQ(r.inutilizadas, 0);
    EXPECT_FALSE(r.Ok());
    ASSERT_EQ(r.faixas.size(), 1u);
    EXPECT_EQ(r.faixas[0].cStat, 241);
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, "INUTILIZAÇÃO RECUSADA");
    EXPECT_NE(op->mensagens.back().second.find("241"), std::string::npos) << op->mensagens.back().second;
    EXPECT_TRUE(TemLog("log-INUTILIZA-"));
    const auto gravadas = Gravadas();
    ASSERT_EQ(gravadas.size(), 1u);
    EXPECT_EQ(gravadas[0].sta, "R");
    EXPECT_EQ(gravadas[0].faixa.ini, Cup(b));
    EXPECT_EQ(srv.Estado()["inutilizadas"].size(), 0u);

    EXPECT_EQ(nfce::InutilizaNumerosSemUso(*nfce).faixas.size(), 0u);
    EXPECT_EQ(PedidosInutilizacao(), 1);
}

// The authority voids the range but its answer comes after the terminal gave up: the range stays
// "sent, no answer" and goes again next time, where "already voided" (256) is its own answer.
TEST_F(EcfInutiliza, RespostaPerdidaReenviadaE256ContaComoInutilizada) {
    (void)Autorizada();
    const int b = CanceladaComNumero();
    (void)Autorizada();
    srv.Falha("lento", "4000@NFeInutilizacao4");
    const nfce::TResInutilizacao r = nfce::InutilizaNumerosSemUso(*nfce);
    EXPECT_EQ(r.semResposta, 1);
    ASSERT_EQ(Gravadas().size(), 1u);
    EXPECT_EQ(Gravadas()[0].sta, "P");

    srv.Limpa("lento");
    for (int i = 0; i < 100 && srv.Estado()["inutilizadas"].empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const nfce::TResInutilizacao de_novo = nfce::InutilizaNumerosSemUso(*nfce);
    EXPECT_TRUE(de_novo.Ok()) << de_novo.erro;
    EXPECT_EQ(de_novo.inutilizadas, 1);
    ASSERT_EQ(Gravadas().size(), 1u);
    EXPECT_EQ(Gravadas()[0].sta, "I");
    EXPECT_EQ(Gravadas()[0].cStat, 256);
    EXPECT_EQ(Gravadas()[0].faixa.ini, Cup(b));
    EXPECT_EQ(srv.Estado()["inutilizadas"].size(), 1u);
}

// A paused service (108) processed nothing: the range waits as sent without an answer and goes
// again, voided then.
TEST_F(EcfInutiliza, ServicoParalisadoTentaDeNovo) {
    (void)Autorizada();
    const int b = CanceladaComNumero();
    (void)Autorizada();
    srv.Falha("paralisado", "108");
    const nfce::TResInutilizacao r = nfce::InutilizaNumerosSemUso(*nfce);
    EXPECT_EQ(r.semResposta, 1);
    ASSERT_EQ(Gravadas().size(), 1u);
    EXPECT_EQ(Gravadas()[0].sta, "P");
    srv.Limpa("paralisado");
    const nfce::TResInutilizacao de_novo = nfce::InutilizaNumerosSemUso(*nfce);
    EXPECT_TRUE(de_novo.Ok()) << de_novo.erro;
    ASSERT_EQ(Gravadas().size(), 1u);
    EXPECT_EQ(Gravadas()[0].sta, "I");
    EXPECT_EQ(Gravadas()[0].cStat, 102);
    EXPECT_EQ(Gravadas()[0].faixa.ini, Cup(b));
}

// The day's closing voids the numbers the day left without a note.
TEST_F(EcfInutiliza, EncerramentoDoDiaInutiliza) {
    (void)Autorizada();
    const int b = CanceladaComNumero();
    (void)Autorizada();
    EXPECT_EQ(nfce->ReducaoZ(), 0);
    ASSERT_EQ(Gravadas().size(), 1u);
    EXPECT_EQ(Gravadas()[0].faixa.ini, Cup(b));
    EXPECT_EQ(Gravadas()[0].sta, "I");
}

}  // namespace
}  // namespace nfce_teste
