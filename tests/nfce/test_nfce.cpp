// The NFC-e of a stored sale through the fiscal core: composed from the records,
// validated, signed, numbered once, stored at each status change, loaded back.
#include <cmath>
#include <cstdio>
#include <sstream>

#include "common/Paths.h"
#include "fiscal/produto/uProdutoValores.h"
#include "platform/escpos/EscPosDecoder.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/DanfeNFCe.h"
#include "tests/nfce/NfceTeste.h"

namespace nfce_teste {
namespace {

using nfe_teste::Tag;

TEST_F(NfceTeste, VendaViraNotaAssinadaENumerada) {
    ASSERT_EQ(CriaNfce(ConfigNfc()), 0) << (op->mensagens.empty() ? "" : op->mensagens[0].second);
    const int trn = Grava(Simples());
    const int antes = SisNFC();
    // Without web services the note is signed and stored, not sent.
    EXPECT_EQ(nfce->Emite(trn), -6);
    EXPECT_EQ(Sta(trn), "A");
    EXPECT_EQ(Cup(trn), antes + 1);
    const std::string xml = Xml(trn);
    EXPECT_EQ(Tag(xml, "nNF"), std::to_string(antes + 1));
    EXPECT_NE(Tag(xml, "cNF"),
              std::string(8 - std::to_string(antes + 1).size(), '0') + std::to_string(antes + 1));
    EXPECT_EQ(Tag(xml, "serie"), "3");
    EXPECT_EQ(Tag(xml, "vTroco"), "10.00");
    EXPECT_EQ(Tag(xml, "vNF"), "10.00");
    EXPECT_NE(Tag(xml, "qrCode").find("?p="), std::string::npos);
    auto rs = Sql("select CupChv,CupCup from cdcup00x where CupDHA=? and CupTrn=?", {kDHA, trn});
    ASSERT_FALSE(rs->IsEmpty());
    EXPECT_TRUE(nfe::ChaveValida(rs->Field(0).AsString()));
    EXPECT_EQ(xml.find("Id=\"NFe" + rs->Field(0).AsString() + "\""), xml.find("Id=\"NFe"));
    // One row per sale, replaced at each status change ("V" then "A").
    EXPECT_EQ(
        Sql("select count(*) from cdcup00x where CupDHA=? and CupTrn=?", {kDHA, trn})->Field(0).AsInteger(),
        1);
    std::string saida;
    EXPECT_TRUE(nfe_teste::VerificaComXmlsec1(xml, Caminhos::Tmp(), PastaCertsTeste() + "ca.pem", &saida))
        << saida;
    // Not authorised, not in contingency: no DANFE.
    EXPECT_FALSE(std::filesystem::exists(Caminhos::Tmp() + "nfce.prn"));
}

TEST_F(NfceTeste, EnvioForaDoTerminalSoCompoeEGuarda) {
    ASSERT_EQ(CriaNfce(ConfigNfc().replace(ConfigNfc().find("ENVIO=LOCAL"), 11, "ENVIO=SERVIDOR")), 0);
    const int trn = Grava(Simples());
    EXPECT_EQ(nfce->Emite(trn), 99);
    EXPECT_EQ(Sta(trn), "");
    const std::string xml = Xml(trn);
    EXPECT_EQ(Tag(xml, "DigestValue"), "") << "not signed here";
    EXPECT_EQ(xml.find("<infNFeSupl>"), std::string::npos);
}

// ---- numbering --------------------------------------------------------------------------

TEST_F(NfceTeste, NumeroSorteadoFicaComAVendaENaoSeRepete) {
    ASSERT_EQ(CriaNfce(ConfigNfc()), 0);
    auto ruim = Simples();
    ruim.itens[0].ncm = "";
    const int a = Grava(ruim);
    const int n0 = SisNFC();
    EXPECT_EQ(nfce->Emite(a), -3);
    EXPECT_EQ(Cup(a), n0 + 1) << "the number stays with the sale";
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_NE(op->mensagens.back().second.find("NCM"), std::string::npos) << op->mensagens.back().second;
    // The retry reuses it: no gap, nothing drawn.
    EXPECT_EQ(nfce->Emite(a), -3);
    EXPECT_EQ(SisNFC(), n0 + 1);
    DM().dbPDV->Executa("update cdcup00d set CupNCM='10063021' where CupDHA=? and CupTrn=?", {kDHA, a});
    EXPECT_EQ(nfce->Emite(a), -6);
    EXPECT_EQ(Cup(a), n0 + 1);
    EXPECT_EQ(Tag(Xml(a), "nNF"), std::to_string(n0 + 1));
    // The next sale takes the next number.
    const int b = Grava(Simples());
    EXPECT_EQ(nfce->Emite(b), -6);
    EXPECT_EQ(Cup(b), n0 + 2);
}

TEST_F(NfceTeste, ProblemaDeCertificadoNaoNumera) {
    Filial("3", 2, kSerieVencido);
    // The expired certificate stops the start-up as well; the note is not even composed.
    EXPECT_EQ(CriaNfce(ConfigNfc()), -1);
    const int trn = Grava(Simples());
    const int n0 = SisNFC();
    EXPECT_EQ(nfce->Emite(trn), -7);
    EXPECT_EQ(Cup(trn), 0);
    EXPECT_EQ(SisNFC(), n0);
    EXPECT_EQ(Xml(trn), "");
    // A log-CERTIF file is written for a certificate that does not load (not for one expired).
}

TEST_F(NfceTeste, CertificadoDeOutroCnpjNomeiaOCampo) {
    Filial("3", 2, kSerieOutroCnpj);
    EXPECT_EQ(CriaNfce(ConfigNfc()), -1);
    const int trn = Grava(Simples());
    EXPECT_EQ(nfce->Emite(trn), -7);
    bool nomeou = false;
    for (auto& [a, b] : op->mensagens) nomeou = nomeou || b.find("FilCGC") != std::string::npos;
    EXPECT_TRUE(nomeou);
    bool log = false;
    for (auto& e : std::filesystem::directory_iterator(Caminhos::Log()))
        log = log || e.path().filename().string().rfind("log-CERTIF", 0) == 0;
    EXPECT_TRUE(log);
}

// ---- bad records name the field ---------------------------------------------------------

struct CasoRuim {
    const char* nome;
    void (*muda)(TVendaTeste&);
    const char* trecho;
};
class RegistroRuim : public NfceTeste, public ::testing::WithParamInterface<CasoRuim> {};
TEST_P(RegistroRuim, RespondeMenos3NomeandoOCampo) {
    ASSERT_EQ(CriaNfce(ConfigNfc()), 0);
    auto v = Simples();
    GetParam().muda(v);
    const int trn = Grava(v);
    EXPECT_EQ(nfce->Emite(trn), -3);
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_NE(op->mensagens.back().second.find(GetParam().trecho), std::string::npos)
        << op->mensagens.back().second;
    bool log = false;
    for (auto& e : std::filesystem::directory_iterator(Caminhos::Log()))
        log = log || e.path().filename().string().rfind("log-VALIDA", 0) == 0;
    EXPECT_TRUE(log);
}
INSTANTIATE_TEST_SUITE_P(
    Tabela, RegistroRuim,
    ::testing::Values(CasoRuim{"SemNCM", [](TVendaTeste& v) { v.itens[0].ncm = ""; }, "CupNCM"},
                      CasoRuim{"SemCFOP", [](TVendaTeste& v) { v.itens[0].cfop = ""; }, "CupCFOP"},
                      CasoRuim{"CSTDesconhecido", [](TVendaTeste& v) { v.itens[0].cst = "33"; }, "CupIcmCST"},
                      CasoRuim{"PisDesconhecido", [](TVendaTeste& v) { v.itens[0].pis = "03"; },
                               "CupPisCST"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(NfceTeste, EmitenteSemInscricaoNomeiaOCampo) {
    DM().dbPDV->Executa("update cdfil000 set FilIns=''");
    ASSERT_EQ(CriaNfce(ConfigNfc()), 0);
    EXPECT_EQ(nfce->Emite(Grava(Simples())), -3);
    EXPECT_NE(op->mensagens.back().second.find("FilIns"), std::string::npos) << op->mensagens.back().second;
}

// ---- the edge cases, as a table ----------------------------------------------------------

TEST_F(NfceTeste, NotaAutorizadaNaoERecompostaSoRecarregada) {
    ASSERT_EQ(CriaNfce(ConfigNfc()), 0);
    const int trn = Grava(Simples());
    ASSERT_EQ(nfce->Emite(trn), -6);
    // As the web services would leave it: the note with its protocol, status "O".
    const std::string proc = nfe::MontaNfeProc(
        Xml(trn), "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>T</verAplic><chNFe>" +
                      Sql("select CupChv from cdcup00x")->Field(0).AsString() +
                      "</chNFe><dhRecbto>2026-03-05T14:30:20-03:00</dhRecbto><nProt>135260000000001</nProt>"
                      "<digVal>x</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da "
                      "NF-e</xMotivo></infProt></protNFe>");
    DM().dbPDV->Executa("update cdcup00x set CupXML=? where CupDHA=? and CupTrn=?", {proc, kDHA, trn});
    DM().dbPDV->Executa("update cdcup00c set PagSta='O' where PagDHA=? and PagTrn=?", {kDHA, trn});
    const int n = SisNFC();
    EXPECT_EQ(nfce->Emite(trn), 0);
    EXPECT_EQ(Xml(trn), proc);
    EXPECT_EQ(SisNFC(), n);
    EXPECT_EQ(fiscal_teste::LeArquivo(Caminhos::Tmp() + "CFE.xml"), proc);
    // The authorised note prints, with its protocol and QR code.
    const auto txt = zorbal::escpos::DecodificarEscPos(fiscal_teste::LeArquivo(Caminhos::Tmp() + "nfce.prn"),
                                                       zorbal::escpos::TPaginaCodigo::Cp850)
                         .TextoPlano();
    EXPECT_NE(txt.find("Protocolo de Autorização: 135260000000001"), std::string::npos) << txt;
    EXPECT_NE(txt.find("HOMOLOGAÇÃO"), std::string::npos) << txt;
    // The homologation banner fits the 48-column paper.
    {
        std::stringstream linhas(txt);
        std::string l;
        while (std::getline(linhas, l))
            if (l.find("HOMOLOGAÇÃO") != std::string::npos ||
                l.find("SEM VALOR FISCAL") != std::string::npos) {
                size_t n = 0;
                for (unsigned char ch : l) n += (ch & 0xC0) != 0x80;
                EXPECT_LE(n, 48u) << l;
            }
    }
    EXPECT_NE(txt.find(nfe::ChaveEmGrupos(Sql("select CupChv from cdcup00x")->Field(0).AsString())),
              std::string::npos);
}

struct CasoBorda {
    const char* nome;
    std::string config;
    int amb;
    void (*muda)(TVendaTeste&);
    void (*confere)(const std::string& xml);
};
class Bordas : public NfceTeste, public ::testing::WithParamInterface<CasoBorda> {};
TEST_P(Bordas, Nota) {
    const auto& c = GetParam();
    Filial("3", c.amb, kSerieModerno);
    ASSERT_EQ(CriaNfce(ConfigNfc(c.config)), 0);
    DM().dbPDV->Executa(
        "insert into cdcrt000 (CrtCod,CrtDsc,CrtAdmCGC,CrtBan) values (1,'VISA','11222333000181',1)");
    auto v = Simples();
    c.muda(v);
    const int trn = Grava(v);
    ASSERT_EQ(nfce->Emite(trn), -6) << (op->mensagens.empty() ? "" : op->mensagens.back().second);
    c.confere(Xml(trn));
}
INSTANTIATE_TEST_SUITE_P(
    Tabela, Bordas,
    ::testing::Values(CasoBorda{"Reducao100SemReducao", "", 2,
                                [](TVendaTeste& v) {
                                    v.itens[0].cst = "90";
                                    v.itens[0].red = 100;
                                },
                                [](const std::string& x) {
                                    EXPECT_EQ(x.find("<pRedBC>"), std::string::npos);
                                    EXPECT_EQ(Tag(x, "CST"), "90");
                                }},
                      CasoBorda{"Reducao33ComReducao", "", 2,
                                [](TVendaTeste& v) {
                                    v.itens[0].cst = "20";
                                    v.itens[0].red = 33.33;
                                },
                                [](const std::string& x) { EXPECT_EQ(Tag(x, "pRedBC"), "33.33"); }},
                      CasoBorda{"CreditoSemCartaoObrigatorio", "CARTAO OBRIGATORIO=NAO\n", 2,
                                [](TVendaTeste& v) {
                                    v.pags = {{"CRE", 10, 1, "123456"}};
                                },
                                [](const std::string& x) {
                                    EXPECT_EQ(Tag(x, "tPag"), "03");
                                    EXPECT_EQ(x.find("<tBand>"), std::string::npos);
                                    EXPECT_EQ(x.find("<cAut>"), std::string::npos);
                                    EXPECT_EQ(Tag(x, "tpIntegra"), "2");
                                }},
                      CasoBorda{"CreditoComCartaoObrigatorio", "CARTAO OBRIGATORIO=SIM\n", 2,
                                [](TVendaTeste& v) {
                                    v.pags = {{"CRE", 10, 1, "123456"}};
                                },
                                [](const std::string& x) {
                                    EXPECT_EQ(Tag(x, "cAut"), "123456");
                                    EXPECT_EQ(Tag(x, "tBand"), "01");
                                    EXPECT_EQ(Tag(x, "CNPJ", x.find("<card>")), "11222333000181");
                                }},
                      CasoBorda{"HomologacaoNomeFixo", "", 2,
                                [](TVendaTeste& v) {
                                    v.cpf = "12345678909";
                                    v.nom = "JOAO DA SILVA";
                                },
                                [](const std::string& x) {
                                    EXPECT_EQ(Tag(x, "xNome", x.find("<dest>")),
                                              "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
                                    EXPECT_EQ(Tag(x, "tpAmb"), "2");
                                }},
                      CasoBorda{"ProducaoNomeDoConsumidor", "", 1,
                                [](TVendaTeste& v) {
                                    v.cpf = "12345678909";
                                    v.nom = "JOAO DA SILVA";
                                },
                                [](const std::string& x) {
                                    EXPECT_EQ(Tag(x, "xNome", x.find("<dest>")), "JOAO DA SILVA");
                                    EXPECT_EQ(Tag(x, "xProd"), "ARROZ 5KG");
                                    EXPECT_NE(
                                        Tag(x, "qrCode").find("https://www.nfce.fazenda.sp.gov.br/qrcode?p="),
                                        std::string::npos);
                                }},
                      CasoBorda{"DescontoDaVendaRateado", "", 2,
                                [](TVendaTeste& v) {
                                    v.itens.push_back(TItemTeste{});
                                    v.itens[1].vnd = 5;
                                    v.pags = {{"DSC", 1.5}, {"DIN", 13.5}};
                                },
                                [](const std::string& x) {
                                    EXPECT_EQ(Tag(x, "vDesc", x.find("<ICMSTot>")), "1.50");
                                    EXPECT_EQ(Tag(x, "vNF"), "13.50");
                                }},
                      CasoBorda{"ImpostoAproximadoEmValor", "", 2, [](TVendaTeste&) {},
                                [](const std::string& x) {
                                    // 10.00 at 10.5% federal and 18% state.
                                    EXPECT_EQ(Tag(x, "vTotTrib", x.find("<ICMSTot>")), "2.85");
                                    EXPECT_EQ(Tag(x, "infCpl"),
                                              "Imp Fed: 1,05(10,50%),Imp Est: 1,80(18,00%), Fonte:IBPT");
                                }}),
    [](const auto& i) { return std::string(i.param.nome); });

// Weighed goods: whatever rule the till used for the line total (truncation or rounding),
// vProd stays within the R$ 0,01 SEFAZ allows around qCom x vUnCom (rejection 629).
struct CasoPeso {
    const char* nome;
    double qtd;
    int64_t preco;  // cents
    bool trunca;
};
class PesoNfce : public NfceTeste, public ::testing::WithParamInterface<CasoPeso> {};
TEST_P(PesoNfce, ProdutoDentroDaTolerancia) {
    const auto& c = GetParam();
    Filial("3", 2, kSerieModerno);
    ASSERT_EQ(CriaNfce(ConfigNfc()), 0);
    const Currency preco = Currency::FromCents(c.preco);
    const Currency tot = produto::RegraU(preco, c.qtd, 3, c.trunca);
    auto v = Simples();
    v.itens[0].und = "KG";
    v.itens[0].qtd = c.qtd;
    v.itens[0].vnd = preco.ToDouble();
    v.pags = {{"DIN", 500}, {"TRC", (Currency::FromCents(50000) - tot).ToDouble()}};
    const int trn = Grava(v);
    DM().dbPDV->Executa("update cdcup00d set CupTot=? where CupTrn=?", {tot.ToDouble(), trn});
    ASSERT_EQ(nfce->Emite(trn), -6) << (op->mensagens.empty() ? "" : op->mensagens.back().second);
    const std::string x = Xml(trn);
    char esperado[32];
    std::snprintf(esperado, sizeof esperado, "%.2f", tot.ToDouble());
    EXPECT_EQ(Tag(x, "vProd"), esperado) << x;
    // In units of 10^-8: qCom and vUnCom have four places each, vProd two.
    const auto q = std::llround(std::stod(Tag(x, "qCom")) * 1e4);
    const auto u = std::llround(std::stod(Tag(x, "vUnCom")) * 1e4);
    const auto p = std::llround(std::stod(Tag(x, "vProd")) * 1e2) * 1000000LL;
    EXPECT_LE(std::llabs(p - q * u), 1000000LL)
        << Tag(x, "qCom") << " x " << Tag(x, "vUnCom") << " = " << Tag(x, "vProd");
}
INSTANTIATE_TEST_SUITE_P(Tabela, PesoNfce,
                         ::testing::Values(CasoPeso{"Trunca1001x573", 1.001, 573, true},
                                           CasoPeso{"Arredonda1001x573", 1.001, 573, false},
                                           CasoPeso{"Trunca0999x1999", 0.999, 1999, true},
                                           CasoPeso{"Arredonda0999x1999", 0.999, 1999, false},
                                           CasoPeso{"Trunca0415x4290", 0.415, 4290, true},
                                           CasoPeso{"Arredonda2345x789", 2.345, 789, false},
                                           CasoPeso{"Trunca12345x9999", 12.345, 9999, true},
                                           CasoPeso{"Arredonda0005x199", 0.005, 199, false}),
                         [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace nfce_teste
