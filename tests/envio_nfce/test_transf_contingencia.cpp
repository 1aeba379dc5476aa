// The transfer of pending NFC-e documents over a real installation's transaction database
// and the stand-in over TLS: two per run, oldest first, stopping at the first that cannot
// go; "H" through "I" to "C" with procEventoNFe kept; the count the main screen shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "fiscal/uTransfContingencia.h"
#include "platform/nfe/ws/Contingencia.h"
#include "platform/nfe/ws/NfceSefazWs.h"
#include "store/SQLiteConexao.h"
#include "tests/support/Instalacao.h"
#include "tests/support/sefaz/ServidorSefaz.h"

using namespace sefazteste;

namespace {

constexpr int kPdv = 1;
constexpr const char* kDHA = "20261213080000";

class TransfTeste : public ::testing::Test {
  protected:
    void SetUp() override {
        srv.Inicia();
        {
            std::ofstream t(Caminhos::Dat() + "nfce-ws.local.ini");
            t << "[SP-2]\n";
            for (const char* s :
                 {"NFeAutorizacao4", "NFeConsultaProtocolo4", "NFeStatusServico4", "NFeRecepcaoEvento4"})
                t << s << "=" << srv.Url(s) << "\n";
        }
        nfe::ws::TTransporteSefaz tr;
        tr.caBundle = Pki() + "/ca.pem";
        tr.timeoutMs = 3000;
        tr.pastaDat = Caminhos::Dat();
        sefaz = std::make_shared<nfe::ws::TNfceSefazWs>(tr);
        TSefazParametros p;
        p.uf = "SP";
        p.ambiente = 2;
        p.certificado = Pki() + "/a1.p12";
        p.senha = kSenhaA1;
        sefaz->Configura(p);
        db = std::make_unique<TSQLiteConexao>(Caminhos::TavriDat());
    }

    TMeiosEnvio Meios() {
        TMeiosEnvio m;
        m.sefaz = sefaz.get();
        m.valida = [](const std::string&, std::string&) { return true; };
        m.assina = [](std::string& xml, std::string&) {
            xml = AssinaNota(xml);
            return true;
        };
        m.assinaEvento = [](std::string& xml, std::string&) {
            xml = AssinaEvento(xml);
            return true;
        };
        m.agora = [] { return THoraLegal{EncodeDateTime(2026, 12, 13, 10, 1, 0), -180}; };
        m.pastaLog = Caminhos::Log();
        return m;
    }

    // A sale whose document is stored with `sit`: "F"/"H" a contingency note; "I" an
    // authorised one (its nfeProc from the stand-in).
    std::string Venda(int trn, const std::string& sit) {
        std::string xml;
        std::string chave;
        if (sit == "I" || sit == "O") {
            xml = NotaAssinada(trn);
            chave = Chave(trn, 1, 12345678);
            nfe::ws::TSefazCfg c;
            c.uf = "SP";
            c.certificado = Pki() + "/a1.p12";
            c.senha = kSenhaA1;
            c.caBundle = Pki() + "/ca.pem";
            c.enderecos = nfe::ws::TEnderecosSefaz::DaInstalacao(Caminhos::Dat());
            nfe::ws::TSefazWs ws(c);
            auto a = ws.Autoriza(xml, trn);
            if (!a.prot || !a.prot->Autorizado()) {
                ADD_FAILURE() << "nota não autorizada: " << a.erro << a.xMotivo;
                return {};
            }
            xml = nfe::ws::MontaProcNFe(xml, a.prot->xml);
        } else {
            auto c = nfe::ws::NotaEmContingencia(NotaAssinada(trn), "2026-12-13T09:30:00-03:00");
            xml = AssinaNota(c.xml);
            chave = c.chave;
        }
        db->Executa("insert into cdcup00c (PagTrn,PagCup,PagDHA,PagPdv,PagTip,PagSta) values (?,?,?,?,?,?)",
                    {trn, trn, kDHA, kPdv, "V", sit});
        db->Executa(
            "insert into cdcup00x (CupFil,CupPdv,CupDHA,CupTrn,CupCup,CupXML,CupChv) values (1,?,?,?,?,?,?)",
            {kPdv, kDHA, trn, trn, xml, chave});
        return chave;
    }
    std::string Sit(int trn) {
        auto rs = db->Consulta("select PagSta from cdcup00c where PagDHA=? and PagTrn=?", {kDHA, trn});
        return rs->FieldByName("PagSta").AsString();
    }

    InstalacaoTeste inst;
    ServidorSefaz srv;
    std::shared_ptr<nfe::ws::TNfceSefazWs> sefaz;
    std::unique_ptr<TSQLiteConexao> db;
};

}  // namespace

TEST_F(TransfTeste, NenhumPendente) {
    EXPECT_EQ(ContaPendentesNfce(Caminhos::TavriDat()), 0);
    // Counted on every few ticks of the clock: through the status index, whatever the number
    // of sales kept.
    auto plano = db->Consulta(
        "explain query plan select count(*) as conta from cdcup00c where PagSta=?    or PagSta=?    or "
        "PagSta=?",
        {"F", "H", "I"});
    std::string detalhe;
    for (const auto& l : plano->Rows()) detalhe += l.back().AsString() + "\n";
    EXPECT_NE(detalhe.find("ixcup00c_sta"), std::string::npos) << detalhe;
    const auto r = TransfereContingencia(Caminhos::TavriDat(), kPdv, Meios(), DataSemContingencia());
    EXPECT_EQ(r.tratados, 0);
    EXPECT_FALSE(r.parou);
    EXPECT_EQ(srv.Estado()["pedidos"]["NFeAutorizacao4"], 0);
}

// Five waiting: the first two (oldest) go and reach "O", three still wait; the icon count
// follows. A never-transmitted sale keeps PagTrf "N".
TEST_F(TransfTeste, CincoPendentesDoisPorVez) {
    for (int trn = 1; trn <= 5; ++trn) Venda(trn, "F");
    EXPECT_EQ(ContaPendentesNfce(Caminhos::TavriDat()), 5);
    TResultadoTransf r = TransfereContingencia(Caminhos::TavriDat(), kPdv, Meios(), DataSemContingencia());
    EXPECT_EQ(r.tratados, 2);
    EXPECT_EQ(r.concluidos, 2);
    EXPECT_EQ(Sit(1), "O");
    EXPECT_EQ(Sit(2), "O");
    EXPECT_EQ(Sit(3), "F");
    EXPECT_EQ(ContaPendentesNfce(Caminhos::TavriDat()), 3);
    EXPECT_EQ(srv.Notas().size(), 2u);
    auto x = db->Consulta("select CupXML from cdcup00x where CupDHA=? and CupTrn=1", {kDHA});
    EXPECT_EQ(ValidaComXmllint(x->FieldByName("CupXML").AsString(), "procNFe_v4.00.xsd"), "");
    auto trf = db->Consulta("select PagTrf from cdcup00c where PagDHA=? and PagTrn=1", {kDHA});
    EXPECT_EQ(trf->FieldByName("PagTrf").AsString(), "N");
    for (int i = 0; i < 2; ++i) r = TransfereContingencia(Caminhos::TavriDat(), kPdv, Meios(), r.dhc);
    EXPECT_EQ(ContaPendentesNfce(Caminhos::TavriDat()), 0);
    EXPECT_EQ(srv.Notas().size(), 5u);
}

// No connection: the first stops the run; nothing changes; FDHC takes the note's dhCont.
TEST_F(TransfTeste, ParaNaPrimeiraSemConexao) {
    for (int trn = 1; trn <= 3; ++trn) Venda(trn, "F");
    srv.Falha("fora");
    const auto r = TransfereContingencia(Caminhos::TavriDat(), kPdv, Meios(), DataSemContingencia());
    EXPECT_EQ(r.tratados, 1);
    EXPECT_TRUE(r.parou);
    EXPECT_EQ(r.ultimaResposta, -6);
    EXPECT_NEAR(r.dhc, EncodeDateTime(2026, 12, 13, 9, 30, 0), 1e-6);
    for (int trn = 1; trn <= 3; ++trn) EXPECT_EQ(Sit(trn), "F");
}

// "H" (cancelled in contingency): the note goes, then the event; "I" only the event; a
// refusal leaves "J". The cancellation's procEventoNFe and protocol are kept.
TEST_F(TransfTeste, CancelamentosPendentes) {
    const std::string chaveH = Venda(1, "H");
    const std::string chaveI = Venda(2, "I");
    TResultadoTransf r = TransfereContingencia(Caminhos::TavriDat(), kPdv, Meios(), DataSemContingencia());
    EXPECT_EQ(r.tratados, 2);
    EXPECT_EQ(Sit(1), "C");
    EXPECT_EQ(Sit(2), "C");
    EXPECT_EQ(srv.Notas()[chaveH]["cStat"], 101);
    EXPECT_EQ(srv.Notas()[chaveI]["cStat"], 101);
    auto xc = db->Consulta("select CupXML,CupChv from cdcup00xc where CupDHA=? and CupTrn=1", {kDHA});
    ASSERT_FALSE(xc->IsEmpty());
    EXPECT_EQ(xc->FieldByName("CupChv").AsString(), chaveH);
    EXPECT_EQ(ValidaComXmllint(xc->FieldByName("CupXML").AsString(), "procEventoCancNFe_v1.00.xsd"), "");
    auto doc = db->Consulta("select PagDoc from cdcup00c where PagDHA=? and PagTrn=1", {kDHA});
    EXPECT_EQ(doc->FieldByName("PagDoc").AsString().size(), 15u);

    Venda(3, "I");
    srv.Falha("evento-recusa");
    r = TransfereContingencia(Caminhos::TavriDat(), kPdv, Meios(), r.dhc);
    EXPECT_EQ(Sit(3), "J");
    EXPECT_EQ(ContaPendentesNfce(Caminhos::TavriDat()), 0);
}

// A note the authority refuses does not hold up the ones behind it.
TEST_F(TransfTeste, RecusadaNaoSeguraAsOutras) {
    Venda(1, "F");
    Venda(2, "F");
    Venda(3, "F");
    srv.Falha("rejeita", "1");
    TResultadoTransf r = TransfereContingencia(Caminhos::TavriDat(), kPdv, Meios(), DataSemContingencia());
    ASSERT_EQ(r.recusados.size(), 1u);
    EXPECT_EQ(Sit(1), "F");
    EXPECT_EQ(Sit(2), "O");
    TPularNfce pular(r.recusados.begin(), r.recusados.end());
    r = TransfereContingencia(Caminhos::TavriDat(), kPdv, Meios(), r.dhc, pular);
    EXPECT_EQ(Sit(3), "O");
    EXPECT_EQ(Sit(1), "F");
}

// The fault run: the authority down for 50 sales, every note issued in contingency at once
// ("F", printed); the authority back; the timer's runs take them two at a time, in the order
// of the sales, until none waits. Each note reaches the authority once, under its number.
TEST_F(TransfTeste, CinquentaVendasEmContingenciaEDepoisATransferencia) {
    constexpr int kVendas = 50;
    srv.Falha("fora");
    TEnvioNfce envio([this] {
        TMeiosEnvio m = Meios();
        m.pastaNotas = Caminhos::CFe();
        return m;
    }());
    TDateTime dhc = DataSemContingencia();
    for (int trn = 1; trn <= kVendas; ++trn) {
        TDocNfce d;
        d.sit = "A";
        d.cup = trn;
        d.xml = NotaAssinada(trn);
        d.chave = Chave(trn, 1, 12345678);
        ASSERT_EQ(envio.EnviaNota(d, dhc), -6) << trn;
        ASSERT_EQ(d.sit, "F");
        db->Executa("insert into cdcup00c (PagTrn,PagCup,PagDHA,PagPdv,PagTip,PagSta) values (?,?,?,?,?,?)",
                    {trn, trn, kDHA, kPdv, "V", d.sit});
        db->Executa(
            "insert into cdcup00x (CupFil,CupPdv,CupDHA,CupTrn,CupCup,CupXML,CupChv) values (1,?,?,?,?,?,?)",
            {kPdv, kDHA, trn, trn, d.xml, d.chave});
    }
    EXPECT_NEAR(dhc, EncodeDateTime(2026, 12, 13, 10, 0, 0), 1e-6);
    EXPECT_EQ(ContaPendentesNfce(Caminhos::TavriDat()), kVendas);
    // While the authority is still down the timer's run stops at the first.
    TResultadoTransf r = TransfereContingencia(Caminhos::TavriDat(), kPdv, Meios(), DataSemContingencia());
    EXPECT_TRUE(r.parou);
    EXPECT_EQ(r.tratados, 1);

    srv.Limpa("fora");
    int ticks = 0;
    while (ContaPendentesNfce(Caminhos::TavriDat()) > 0 && ticks < kVendas) {
        r = TransfereContingencia(Caminhos::TavriDat(), kPdv, Meios(), DataSemContingencia());
        ASSERT_EQ(r.tratados, 2) << "tick " << ticks;
        ++ticks;
        // Oldest first: after n ticks exactly the first 2n sales are done.
        EXPECT_EQ(Sit(2 * ticks), "O");
        if (2 * ticks < kVendas) EXPECT_EQ(Sit(2 * ticks + 1), "F");
    }
    EXPECT_EQ(ticks, kVendas / 2);
    const auto notas = srv.Notas();
    ASSERT_EQ(notas.size(), size_t(kVendas));
    std::set<int> numeros;
    std::string protAnterior;
    for (int trn = 1; trn <= kVendas; ++trn) {
        const auto& n = notas[Chave(trn, 9, 12345678)];
        EXPECT_EQ(n["tpEmis"], 9);
        numeros.insert(n["nNF"].get<int>());
        EXPECT_GT(n["nProt"].get<std::string>(), protAnterior);
        protAnterior = n["nProt"].get<std::string>();
    }
    EXPECT_EQ(numeros.size(), size_t(kVendas));
}
