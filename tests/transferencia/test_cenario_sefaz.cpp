// A shop day's stretch with the authority down: twenty NFC-e sales rung up through the real
// fiscal core while the SEFAZ stand-in cannot be reached leave in offline contingency; the
// transfer program runs meanwhile; SEFAZ comes back, the main screen's timer transmits the
// notes; the next transfer takes every sale to the back office once, with its final document
// state, and the reconciliation (tools/concilia, with the SEFAZ stand-in) finds no difference.
#include "ServidorBO.h"
#include "backoffice/transferencia/uSaidaTransf.h"
#include "tests/envio_nfce/EcfNfceSefaz.h"
#include "tests/support/LojaTeste.h"

namespace nfce_teste {
namespace {

constexpr const char* kUsuario = "loja7";
constexpr const char* kSenha = "s3nha-da-loja-7";
constexpr int kVendas = 20;

const std::string kPrograma = std::string(ZORBAL_BINARY_DIR) + "/tools/tav-trf-pdv/TavTrfPDV";

class CenarioSefazFora : public EcfNfceSefaz {
  protected:
    void SetUp() override {
        EcfNfceSefaz::SetUp();
        if (HasFatalFailure()) return;
        bo.Inicia(
            {"--movimento", dados.Caminho() + "/movimento.db", "--user", kUsuario, "--password", kSenha});
        loja_teste::ApontaRetaguardaComConta(bo.Porta(), kUsuario, kSenha);
        ecf->SetIdCod("001");
        ecf->SetIdOpe("MARIA");
    }
    void TearDown() override {
        bo.Para();
        EcfNfceSefaz::TearDown();
    }

    // One sale through the fiscal core: two lines, paid in cash with change, its document
    // issued as the main screen issues it after the closing.
    int VendeNfce(int n) {
        TEcf::TLinhaVenda l;
        l.cod = "7891000100103";
        l.cint = 1001;
        l.dsc = "ARROZ 5KG";
        l.ncm = "10063021";
        l.qtd = 1 + n % 3;
        l.vnd = Currency::FromCents(1000 + 7 * n);
        l.tot = (l.vnd * l.qtd).Trunc2();
        l.icm.alq = 18;
        l.icm.red = 100;
        l.icm.sit = "18";
        l.icm.CST = "00";
        l.icm.CFOP = "5102";
        l.pis = {"01", {}, 1.65, {}};
        l.cof = {"01", {}, 7.6, {}};
        EXPECT_EQ(Vende(l), 0);
        const int trn = ecf->Trn();
        EXPECT_EQ(Paga("DIN", Currency::FromUnits(100)), 0);
        EXPECT_EQ(Encerra(), 0);
        EXPECT_EQ(nfce->EmiteDocumento(kDHA, trn), TEcf::TResPendente::Emitido)
            << (op->mensagens.empty() ? "" : op->mensagens.back().second);
        return trn;
    }

    // The transfer program as the main screen starts it.
    int Transfere() { return loja_teste::ExecutaNaRaiz({kPrograma}); }

    // tools/concilia over this installation, its back office and the SEFAZ stand-in.
    int Concilia() {
        return loja_teste::ExecutaNaRaiz(
            loja_teste::Concilia("http://127.0.0.1:" + std::to_string(srv.PortaControle())));
    }

    std::string Log() { return loja_teste::LeTexto(Caminhos::Log() + "TavTrfPDV.log"); }

    PastaTemp dados;
    ServidorBO bo;
};

TEST_F(CenarioSefazFora, VinteVendasEmContingenciaChegamUmaVezAutorizadas) {
    srv.Falha("fora");
    std::vector<int> vendas;
    for (int i = 0; i < kVendas; ++i) vendas.push_back(VendeNfce(i));
    for (int t : vendas) ASSERT_EQ(Sta(t), "F") << t;
    EXPECT_EQ(nfce->ContingenciaSemEnviar(), kVendas);
    EXPECT_EQ(srv.Notas().size(), 0u);

    // The transfer runs while the notes wait: the sales go, in contingency.
    ASSERT_EQ(Transfere(), int(Transf::TSaida::Enviado)) << Log();

    // SEFAZ is back; the free screen clears the contingency and the timer transmits two
    // notes a tick until none waits.
    srv.Limpa("fora");
    nfce->SetDHC(nfce::SemContingencia());
    for (int tique = 0; tique < kVendas && nfce->ContingenciaSemEnviar() > 0; ++tique)
        EXPECT_GE(EcfNfceSefaz::Transfere(), 0);
    EXPECT_EQ(nfce->ContingenciaSemEnviar(), 0);
    for (int t : vendas) EXPECT_EQ(Sta(t), "O") << t;
    EXPECT_EQ(srv.Notas().size(), size_t(kVendas));

    ASSERT_EQ(Transfere(), int(Transf::TSaida::Enviado)) << Log();
    // Every sale once at the back office, with its document as it stands now.
    TSQLiteConexao r(dados.Caminho() + "/movimento.db");
    auto rs = r.Consulta(
        "select trn,json_extract(dados,'$.PagSta'),json_extract(dados,'$.PagTip') from registros "
        "where conjunto='Cabecalhos' order by trn");
    std::vector<int> noBo;
    for (rs->First(); !rs->Eof(); rs->Next()) {
        if (rs->Field(2).AsString() != "V") continue;
        noBo.push_back(int(rs->Field(0).AsInteger()));
        EXPECT_EQ(rs->Field(1).AsString(), "O") << rs->Field(0).AsInteger();
    }
    EXPECT_EQ(noBo, vendas);
    rs = r.Consulta(
        "select trn,count(*),min(json_extract(dados,'$.CupXML') like '<nfeProc%') from registros "
        "where conjunto='Documentos' group by trn order by trn");
    std::vector<int> docs;
    for (rs->First(); !rs->Eof(); rs->Next()) {
        docs.push_back(int(rs->Field(0).AsInteger()));
        EXPECT_EQ(rs->Field(1).AsInteger(), 1);
        EXPECT_EQ(rs->Field(2).AsInteger(), 1) << "the authorised note, not the contingency one";
    }
    EXPECT_EQ(docs, vendas);
    // Nothing waits at the till.
    EXPECT_EQ(Sql("select count(*) from cdcup00c where PagTrf<>'S'")->Field(0).AsInteger(), 0);
    EXPECT_EQ(Sql("select count(*) from cdcup00x where CupTrf<>'S' or CupTrfInt<>'S'")->Field(0).AsInteger(),
              0);
    EXPECT_EQ(Concilia(), 0);
    // A third run has nothing to send.
    ASSERT_EQ(Transfere(), int(Transf::TSaida::Enviado)) << Log();
    EXPECT_NE(Log().rfind("gravados=0 ja=0 recusados=0 lotes=0"), std::string::npos) << Log();
}

}  // namespace
}  // namespace nfce_teste
