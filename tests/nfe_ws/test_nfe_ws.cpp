// The SEFAZ web-service client against the stand-in, over TLS with the test PKI: the five
// services, what each failure of the transport means for the caller, the rejections of
// the content, and the TLS rules (client certificate, server verification).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "platform/nfe/Assinador.h"
#include "platform/nfe/Esquemas.h"
#include "platform/nfe/ws/Contingencia.h"
#include "platform/nfe/ws/SefazWs.h"
#include "tests/support/sefaz/ServidorSefaz.h"

using namespace nfe::ws;
using namespace sefazteste;

namespace {

constexpr TServicoSefaz kServicos[] = {TServicoSefaz::Autorizacao, TServicoSefaz::ConsultaProtocolo,
                                       TServicoSefaz::StatusServico, TServicoSefaz::RecepcaoEvento,
                                       TServicoSefaz::Inutilizacao};

TSefazCfg CfgPara(const ServidorSefaz& s, const std::string& p12 = "a1.p12") {
    TSefazCfg c;
    c.uf = "SP";
    c.ambiente = 2;
    c.certificado = Pki() + "/" + p12;
    c.senha = kSenhaA1;
    c.caBundle = Pki() + "/ca.pem";
    c.timeoutConexaoMs = 5000;
    c.timeoutAutorizacaoMs = 8000;
    c.timeoutConsultaMs = 8000;
    for (auto sv : kServicos) c.enderecos.Define("SP", 2, sv, s.Url(NomeServico(sv)));
    return c;
}

bool SoDigitos(const std::string& s, size_t n) {
    return s.size() == n && s.find_first_not_of("0123456789") == std::string::npos;
}

// Waits until the authority holds the key (a request it finished after the client gave up).
bool EsperaNota(const ServidorSefaz& s, const std::string& chave) {
    for (int i = 0; i < 100; ++i) {
        if (s.Notas().contains(chave)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

class SefazWsTeste : public ::testing::Test {
  protected:
    void SetUp() override { srv.Inicia(); }
    ServidorSefaz srv;
};

class CertificadoA1 : public SefazWsTeste, public ::testing::WithParamInterface<const char*> {};

}  // namespace

// Modern and old-format PKCS#12 files both authenticate the terminal and get the note
// authorised; the note and its protocol make a valid nfeProc.
TEST_P(CertificadoA1, AutorizaUmaNotaESincronamente) {
    TSefazWs ws(CfgPara(srv, GetParam()));
    const std::string nota = NotaAssinada(1);
    const TAutorizacao r = ws.Autoriza(nota, 1);
    ASSERT_EQ(r.envio, TEnvio::Respondido) << r.erro;
    EXPECT_EQ(r.cStat, 104);
    ASSERT_TRUE(r.prot.has_value());
    EXPECT_TRUE(r.prot->Autorizado()) << r.prot->cStat << " " << r.prot->xMotivo;
    EXPECT_EQ(r.prot->chNFe, Chave(1, 1, 12345678));
    EXPECT_TRUE(SoDigitos(r.prot->nProt, 15)) << r.prot->nProt;
    EXPECT_FALSE(r.prot->digVal.empty());
    const auto notas = srv.Notas();
    ASSERT_TRUE(notas.contains(r.prot->chNFe));
    EXPECT_EQ(notas[r.prot->chNFe]["nProt"], r.prot->nProt);
    EXPECT_EQ(ValidaComXmllint(MontaProcNFe(nota, r.prot->xml), "procNFe_v4.00.xsd"), "");
}
INSTANTIATE_TEST_SUITE_P(Formatos, CertificadoA1, ::testing::Values("a1.p12", "a1-legado.p12"));

TEST_F(SefazWsTeste, StatusDoServicoEParalisacao) {
    TSefazWs ws(CfgPara(srv));
    TStatusServico s = ws.StatusServico();
    ASSERT_EQ(s.envio, TEnvio::Respondido) << s.erro;
    EXPECT_EQ(s.cStat, 107);
    EXPECT_TRUE(s.EmOperacao());
    EXPECT_EQ(ValidaComXmllint(s.xml, "retConsStatServ_v4.00.xsd"), "");

    for (const char* cod : {"108", "109"}) {
        srv.Falha("paralisado", cod);
        s = ws.StatusServico();
        EXPECT_EQ(s.cStat, std::stoi(cod));
        EXPECT_FALSE(s.EmOperacao());
        const TAutorizacao a = ws.Autoriza(NotaAssinada(2), 2);
        ASSERT_EQ(a.envio, TEnvio::Respondido) << a.erro;
        EXPECT_EQ(a.cStat, std::stoi(cod));
        EXPECT_FALSE(a.prot.has_value());
    }
    EXPECT_TRUE(srv.Notas().empty());
}

// 204: the same note again; 539: the same number under another key (a contingency copy of
// a note the authority already has). Either way the protocol query of the key the answer
// points at finds the authorised note.
TEST_F(SefazWsTeste, DuplicidadeApontaANotaAutorizada) {
    TSefazWs ws(CfgPara(srv));
    const TAutorizacao primeira = ws.Autoriza(NotaAssinada(5), 1);
    ASSERT_TRUE(primeira.prot && primeira.prot->Autorizado());

    const TAutorizacao repetida = ws.Autoriza(NotaAssinada(5), 2);
    ASSERT_TRUE(repetida.prot.has_value());
    EXPECT_EQ(repetida.prot->cStat, 204);
    EXPECT_EQ(ChaveDaDuplicidade(*repetida.prot), primeira.prot->chNFe);

    const TAutorizacao contingencia = ws.Autoriza(NotaAssinada(5, 9, 87654321), 3);
    ASSERT_EQ(contingencia.cStat, 104) << contingencia.xMotivo;
    ASSERT_TRUE(contingencia.prot.has_value());
    EXPECT_EQ(contingencia.prot->cStat, 539);
    EXPECT_NE(contingencia.prot->chNFe, primeira.prot->chNFe);
    EXPECT_EQ(ChaveDaDuplicidade(*contingencia.prot), primeira.prot->chNFe);

    const TConsultaProtocolo c = ws.ConsultaProtocolo(ChaveDaDuplicidade(*contingencia.prot));
    ASSERT_EQ(c.envio, TEnvio::Respondido) << c.erro;
    EXPECT_EQ(c.cStat, 100);
    ASSERT_TRUE(c.prot.has_value());
    EXPECT_EQ(c.prot->nProt, primeira.prot->nProt);
    EXPECT_EQ(ValidaComXmllint(c.xml, "retConsSitNFe_v4.00.xsd"), "");
    EXPECT_EQ(srv.Notas().size(), 1u);

    const TConsultaProtocolo desconhecida = ws.ConsultaProtocolo(Chave(6, 1, 12345678));
    EXPECT_EQ(desconhecida.cStat, 217);
    EXPECT_FALSE(desconhecida.prot.has_value());
    // A key that is not one is refused before anything is sent.
    const TConsultaProtocolo invalida = ws.ConsultaProtocolo("3526<x/>");
    EXPECT_EQ(invalida.envio, TEnvio::NaoEnviado);
}

// What the authority rejects in the content, with its own codes; none of them is kept.
TEST_F(SefazWsTeste, RejeicoesDoConteudo) {
    TSefazWs ws(CfgPara(srv));
    struct Caso {
        const char* nome;
        std::string nota;
        int cStatLote;
        int cStatNota;  // 0: no protNFe
    };
    std::string adulterada = NotaAssinada(20);
    adulterada.replace(adulterada.find("<vProd>10.00</vProd><cEANTrib>"), 20, "<vProd>11.00</vProd>");
    std::string semNatOp = NotaAssinada(21);
    semNatOp.erase(semNatOp.find("<natOp>VENDA</natOp>"), 20);
    const Caso casos[] = {
        {"assinatura", adulterada, 104, 297},
        {"schema", semNatOp, 225, 0},
        {"denegada", NotaAssinada(22), 104, 301},
    };
    srv.Falha("rejeita", "22");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const TAutorizacao r = ws.Autoriza(c.nota, 1);
        ASSERT_EQ(r.envio, TEnvio::Respondido) << r.erro;
        EXPECT_EQ(r.cStat, c.cStatLote) << r.xMotivo;
        if (c.cStatNota == 0) {
            EXPECT_FALSE(r.prot.has_value());
        } else {
            ASSERT_TRUE(r.prot.has_value());
            EXPECT_EQ(r.prot->cStat, c.cStatNota) << r.prot->xMotivo;
            EXPECT_FALSE(r.prot->Autorizado());
            EXPECT_TRUE(r.prot->nProt.empty());
        }
    }
    EXPECT_TRUE(srv.Notas().empty());
}

// How far the request went is what the caller needs: not sent (safe to issue in
// contingency) or sent without an answer (query first: the note may be authorised).
TEST_F(SefazWsTeste, FalhasDeTransporteDizemSeOPedidoSaiu) {
    TSefazCfg cfg = CfgPara(srv);
    cfg.timeoutAutorizacaoMs = 1500;
    TSefazWs ws(cfg);

    srv.Falha("fora");
    TAutorizacao r = ws.Autoriza(NotaAssinada(30), 1);
    EXPECT_EQ(r.envio, TEnvio::NaoEnviado) << r.erro;
    EXPECT_FALSE(r.erro.empty());
    srv.Limpa("fora");
    EXPECT_TRUE(srv.Notas().empty());

    // Slow past the time-out: the authority finishes the work after the client gave up.
    srv.Falha("lento", "3000");
    r = ws.Autoriza(NotaAssinada(31), 2);
    EXPECT_EQ(r.envio, TEnvio::Incerto) << r.erro << r.cStat << r.xMotivo;
    srv.Limpa("lento");
    const std::string chaveLenta = Chave(31, 1, 12345678);
    ASSERT_TRUE(EsperaNota(srv, chaveLenta));
    TConsultaProtocolo c = ws.ConsultaProtocolo(chaveLenta);
    ASSERT_TRUE(c.prot.has_value()) << c.erro;
    EXPECT_TRUE(c.prot->Autorizado());

    // Authorised, and the answer lost on the way back. On a reused connection libcurl sends
    // the request once more on a fresh one when the old one dies before any answer, and the
    // authority then answers 204 (duplicate): either way the caller must query.
    srv.Falha("perde-resposta");
    r = ws.Autoriza(NotaAssinada(32), 3);
    EXPECT_TRUE(r.envio == TEnvio::Incerto || (r.prot && r.prot->cStat == 204))
        << NomeEnvio(r.envio) << r.erro;
    srv.Limpa("perde-resposta");
    c = ws.ConsultaProtocolo(Chave(32, 1, 12345678));
    ASSERT_TRUE(c.prot.has_value()) << c.erro;
    EXPECT_TRUE(c.prot->Autorizado());
    EXPECT_EQ(c.prot->nProt, srv.Notas()[Chave(32, 1, 12345678)]["nProt"]);

    // And the client goes on working on a fresh connection.
    r = ws.Autoriza(NotaAssinada(33), 4);
    ASSERT_TRUE(r.prot.has_value()) << r.erro;
    EXPECT_TRUE(r.prot->Autorizado());
}

// The cancellation event: registered (135, kept with its protocol in procEventoNFe), the
// same event again (573), a note the authority does not have (217), a refusal (501); the
// protocol query then shows the note cancelled.
TEST_F(SefazWsTeste, EventoDeCancelamento) {
    TSefazWs ws(CfgPara(srv));
    const TAutorizacao a = ws.Autoriza(NotaAssinada(40), 1);
    ASSERT_TRUE(a.prot && a.prot->Autorizado());
    TEventoCancelamento ev;
    ev.cOrgao = 35;
    ev.tpAmb = 2;
    ev.cnpj = kCnpj;
    ev.chNFe = a.prot->chNFe;
    ev.dhEvento = "2026-12-13T10:05:00-03:00";
    ev.nProt = a.prot->nProt;
    ev.xJust = "DESFAZIMENTO DO NEGOCIO PELO CLIENTE";
    const std::string evento = AssinaEvento(MontaEventoCancelamento(ev));

    const TRetornoEvento r = ws.EnviaEvento(evento, 7);
    ASSERT_EQ(r.envio, TEnvio::Respondido) << r.erro;
    EXPECT_EQ(r.cStat, 128);
    EXPECT_EQ(r.cStatEvento, 135) << r.xMotivoEvento;
    EXPECT_TRUE(SoDigitos(r.nProtEvento, 15));
    EXPECT_EQ(ValidaComXmllint(r.xml, "retEnvEventoCancNFe_v1.00.xsd"), "");
    EXPECT_EQ(ValidaComXmllint(MontaProcEvento(evento, r.retEventoXml), "procEventoCancNFe_v1.00.xsd"), "");

    EXPECT_EQ(ws.EnviaEvento(evento, 8).cStatEvento, 573);
    const TConsultaProtocolo c = ws.ConsultaProtocolo(a.prot->chNFe);
    EXPECT_EQ(c.cStat, 101);
    EXPECT_EQ(c.procEventos.size(), 1u);

    TEventoCancelamento semNota = ev;
    semNota.chNFe = Chave(41, 1, 12345678);
    EXPECT_EQ(ws.EnviaEvento(AssinaEvento(MontaEventoCancelamento(semNota)), 9).cStatEvento, 217);

    const TAutorizacao b = ws.Autoriza(NotaAssinada(42), 2);
    ASSERT_TRUE(b.prot && b.prot->Autorizado());
    srv.Falha("evento-recusa");
    TEventoCancelamento recusado = ev;
    recusado.chNFe = b.prot->chNFe;
    recusado.nProt = b.prot->nProt;
    EXPECT_EQ(ws.EnviaEvento(AssinaEvento(MontaEventoCancelamento(recusado)), 10).cStatEvento, 501);
}

// The server's certificate is checked against the configured CA unless the laboratory
// setting turns that off; the client certificate must be one the authority trusts and must
// open with its password.
TEST_F(SefazWsTeste, RegrasDoTls) {
    struct Caso {
        const char* nome;
        std::string ca;
        bool verifica;
        std::string p12;
        std::string senha;
        TEnvio esperado;
    };
    const Caso casos[] = {
        {"servidor de outra AC", Pki() + "/estranho.pem", true, "a1.p12", kSenhaA1, TEnvio::NaoEnviado},
        {"laboratorio sem verificar", Pki() + "/estranho.pem", false, "a1.p12", kSenhaA1, TEnvio::Respondido},
        {"cliente de outra AC", Pki() + "/ca.pem", true, "estranho.p12", kSenhaA1, TEnvio::NaoEnviado},
        {"senha errada", Pki() + "/ca.pem", true, "a1.p12", "errada", TEnvio::Certificado},
        {"arquivo ausente", Pki() + "/ca.pem", true, "nao-existe.p12", kSenhaA1, TEnvio::Certificado},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TSefazCfg cfg = CfgPara(srv, c.p12);
        cfg.caBundle = c.ca;
        cfg.verificaServidor = c.verifica;
        cfg.senha = c.senha;
        TSefazWs ws(cfg);
        const TStatusServico s = ws.StatusServico();
        EXPECT_EQ(s.envio, c.esperado) << NomeEnvio(s.envio) << ": " << s.erro;
        if (c.esperado != TEnvio::Respondido) {
            EXPECT_FALSE(s.erro.empty());
        }
        EXPECT_EQ(s.erro.find(kSenhaA1), std::string::npos);
    }
}

TEST_F(SefazWsTeste, ConexaoReaproveitadaEntreChamadas) {
    TSefazWs ws(CfgPara(srv));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ws.StatusServico().EmOperacao());
    ASSERT_TRUE(ws.Autoriza(NotaAssinada(50), 1).prot.has_value());
    EXPECT_EQ(srv.Estado()["conexoes"], 1);
}

TEST(EnderecosSefaz, TabelaComAutoridadeCompartilhadaESubstituicaoLocal) {
    const std::string base = std::string(ZORBAL_BINARY_DIR) + "/dat/nfce-ws.ini";
    TEnderecosSefaz t;
    ASSERT_TRUE(t.Carrega(base));
    EXPECT_EQ(t.Url("SP", 2, TServicoSefaz::Autorizacao),
              "https://homologacao.nfce.fazenda.sp.gov.br/ws/NFeAutorizacao4.asmx");
    // RJ is served by the shared authority.
    EXPECT_EQ(t.Url("RJ", 1, TServicoSefaz::RecepcaoEvento), t.Url("SVRS", 1, TServicoSefaz::RecepcaoEvento));
    EXPECT_FALSE(t.Url("rj", 1, TServicoSefaz::RecepcaoEvento).empty());
    for (const char* uf : {"SP", "RJ", "SC", "DF"})
        for (int amb : {1, 2})
            for (auto sv : kServicos) EXPECT_EQ(t.Url(uf, amb, sv).rfind("https://", 0), 0u) << uf << amb;
    EXPECT_EQ(t.Url("XX", 2, TServicoSefaz::Autorizacao), "");

    const std::string local = ::testing::TempDir() + "/nfce-ws.local.ini";
    {
        std::ofstream o(local);
        o << "; laboratory\n[RJ-2]\nNFeAutorizacao4=https://127.0.0.1:9/ws/NFeAutorizacao4.asmx ; stand-in\n";
    }
    ASSERT_TRUE(t.Carrega(local));
    EXPECT_EQ(t.Url("RJ", 2, TServicoSefaz::Autorizacao), "https://127.0.0.1:9/ws/NFeAutorizacao4.asmx");
    EXPECT_EQ(t.Url("RJ", 2, TServicoSefaz::StatusServico), t.Url("SVRS", 2, TServicoSefaz::StatusServico));
    EXPECT_FALSE(t.Carrega(::testing::TempDir() + "/nao-existe.ini"));

    TSefazCfg cfg;
    cfg.uf = "XX";
    cfg.enderecos = t;
    TSefazWs ws(cfg);
    const TStatusServico s = ws.StatusServico();
    EXPECT_EQ(s.envio, TEnvio::NaoEnviado);
}

// A note that could not be sent is re-made in offline contingency: emission form 9 in the
// key and in ide, dhCont/xJust, a fresh signature; the authority takes it as it stands. A
// note already in contingency keeps its key.
TEST_F(SefazWsTeste, NotaRefeitaEmContingenciaEAutorizada) {
    const std::string original = NotaAssinada(60);
    const TNotaContingencia c = NotaEmContingencia(original, "2026-12-13T10:00:00-03:00");
    ASSERT_TRUE(c.Ok()) << c.erro;
    EXPECT_EQ(c.chave, Chave(60, 9, 12345678));
    EXPECT_NE(c.xml.find("<tpEmis>9</tpEmis>"), std::string::npos);
    EXPECT_NE(c.xml.find("<verProc>ZORBAL PDV 1.5</verProc><dhCont>2026-12-13T10:00:00-03:00</dhCont>"
                         "<xJust>Sem Sinal de Internet</xJust></ide>"),
              std::string::npos);
    EXPECT_TRUE(c.xml.find("<DigestValue/>") != std::string::npos ||
                c.xml.find("<DigestValue></DigestValue>") != std::string::npos)
        << c.xml.substr(c.xml.find("<Signature"));
    EXPECT_NE(c.xml.find("URI=\"#NFe" + c.chave + "\""), std::string::npos);

    const std::string assinada = AssinaNota(c.xml);
    EXPECT_EQ(ValidaComXmllint(assinada, "nfe_v4.00.xsd"), "");
    TSefazWs ws(CfgPara(srv));
    const TAutorizacao r = ws.Autoriza(assinada, 1);
    ASSERT_TRUE(r.prot.has_value()) << r.erro << r.xMotivo;
    EXPECT_TRUE(r.prot->Autorizado()) << r.prot->xMotivo;
    EXPECT_EQ(srv.Notas()[c.chave]["tpEmis"], 9);

    const TNotaContingencia de_novo = NotaEmContingencia(assinada, "2026-12-13T11:00:00-03:00");
    ASSERT_TRUE(de_novo.Ok());
    EXPECT_EQ(de_novo.chave, c.chave);
    EXPECT_NE(de_novo.xml.find("<dhCont>2026-12-13T11:00:00-03:00</dhCont><xJust>"), std::string::npos);

    EXPECT_FALSE(NotaEmContingencia("<NFe/>", "2026-12-13T10:00:00-03:00").Ok());
    EXPECT_FALSE(NotaEmContingencia("não é xml", "2026-12-13T10:00:00-03:00").Ok());
}

// ---- voiding unused numbers (inutNFe) ------------------------------------------------------

namespace {

TPedidoInutilizacao Pedido(int ini, int fin) {
    TPedidoInutilizacao p;
    p.cUF = 35;
    p.tpAmb = 2;
    p.ano = 26;
    p.cnpj = kCnpj;
    p.mod = 65;
    p.serie = 1;
    p.nNFIni = ini;
    p.nNFFin = fin;
    p.xJust = "Numeracao nao utilizada: venda cancelada";
    return p;
}

// The request signed by the terminal's own signer with the test A1 certificate.
std::string Assinada(const TPedidoInutilizacao& p) {
    nfe::TAssinador a;
    EXPECT_TRUE(a.CarregaArquivo(Pki() + "/a1.p12", kSenhaA1)) << a.Erro();
    std::string xml = MontaInutilizacao(p);
    EXPECT_TRUE(a.AssinaXml(xml, IdInutilizacao(p), true)) << a.Erro();
    return xml;
}

// xmlsec1 --verify, trusting the test CA: empty when the signature holds.
std::string VerificaAssinatura(const std::string& xml) {
    char nome[] = "/tmp/inutXXXXXX";
    const int fd = mkstemp(nome);
    if (fd < 0) return "mkstemp";
    close(fd);
    {
        std::ofstream f(nome, std::ios::binary);
        f << xml;
    }
    const std::string cmd = "xmlsec1 --verify --id-attr:Id infInut --trusted-pem '" + Pki() + "/ca.pem' '" +
                            std::string(nome) + "' 2>&1";
    std::string saida;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) saida += buf;
    const int rc = p ? pclose(p) : -1;
    std::remove(nome);
    return rc == 0 ? std::string() : saida + " (rc " + std::to_string(rc) + ")";
}

}  // namespace

// The request has the layout's Id (41 digits after "ID"), is valid against the official
// schema with its signature, and the signature verifies with the certificate it carries.
TEST(Inutilizacao, PedidoValidoNoEsquemaEAssinaturaConfere) {
    const TPedidoInutilizacao p = Pedido(7, 12);
    EXPECT_EQ(IdInutilizacao(p), "ID3526" + std::string(kCnpj) + "65001000000007000000012");
    const std::string xml = Assinada(p);
    EXPECT_EQ(ValidaComXmllint(xml, "inutNFe_v4.00.xsd"), "");
    const auto v = nfe::ValidaContraEsquema(xml, Esquemas() + "/", "inutNFe_v4.00.xsd");
    EXPECT_TRUE(v.ok) << v.mensagem;
    EXPECT_EQ(VerificaAssinatura(xml), "");
    std::string adulterada = xml;
    adulterada.replace(adulterada.find("<nNFFin>12<"), 11, "<nNFFin>13<");
    EXPECT_NE(VerificaAssinatura(adulterada), "");
}

// What the layout refuses is refused before anything is built.
TEST(Inutilizacao, CamposForaDoLeiauteRecusados) {
    struct Caso {
        const char* nome;
        void (*muda)(TPedidoInutilizacao&);
    };
    const Caso casos[] = {
        {"justificativa curta", [](TPedidoInutilizacao& p) { p.xJust = "curta demais.."; }},
        {"justificativa com branco", [](TPedidoInutilizacao& p) { p.xJust = " " + p.xJust; }},
        {"justificativa longa", [](TPedidoInutilizacao& p) { p.xJust = std::string(256, 'x'); }},
        {"faixa invertida", [](TPedidoInutilizacao& p) { p.nNFIni = 9; }},
        {"número zero", [](TPedidoInutilizacao& p) { p.nNFIni = 0; }},
        {"série", [](TPedidoInutilizacao& p) { p.serie = 1000; }},
        {"CNPJ", [](TPedidoInutilizacao& p) { p.cnpj = "1122233300018"; }},
        {"UF", [](TPedidoInutilizacao& p) { p.cUF = 99; }},
    };
    for (const auto& c : casos) {
        TPedidoInutilizacao p = Pedido(5, 8);
        c.muda(p);
        EXPECT_FALSE(ErrosInutilizacao(p).empty()) << c.nome;
        EXPECT_THROW((void)MontaInutilizacao(p), std::invalid_argument) << c.nome;
    }
    TPedidoInutilizacao p = Pedido(5, 5);
    p.xJust = "Venda <cancelada> & nao emitida";
    const std::string xml = MontaInutilizacao(p);
    EXPECT_NE(xml.find("Venda &lt;cancelada&gt; &amp; nao emitida"), std::string::npos) << xml;
}

// A free range is voided once (102, with a protocol; the request and the answer make a valid
// procInutNFe); the same range again is refused (256); a range holding an authorised number is
// refused (241) and voids nothing; a voided number cannot be authorised (206).
TEST_F(SefazWsTeste, InutilizaUmaVezERecusaNumeroUsado) {
    TSefazWs ws(CfgPara(srv));
    const std::string pedido = Assinada(Pedido(20, 22));
    const TRetornoInutilizacao r = ws.Inutiliza(pedido);
    ASSERT_EQ(r.envio, TEnvio::Respondido) << r.erro;
    EXPECT_TRUE(r.Homologada()) << r.cStat << " " << r.xMotivo;
    EXPECT_TRUE(SoDigitos(r.nProt, 15)) << r.nProt;
    EXPECT_EQ(ValidaComXmllint(MontaProcInut(pedido, r.retInutXml), "procInutNFe_v4.00.xsd"), "");
    ASSERT_EQ(srv.Estado()["inutilizadas"].size(), 1u);
    EXPECT_EQ(srv.Estado()["inutilizadas"][0]["nNFIni"], 20);

    const TRetornoInutilizacao de_novo = ws.Inutiliza(Assinada(Pedido(22, 23)));
    EXPECT_EQ(de_novo.cStat, 256) << de_novo.xMotivo;

    const TAutorizacao a = ws.Autoriza(NotaAssinada(31), 1);
    ASSERT_TRUE(a.prot && a.prot->Autorizado());
    const TRetornoInutilizacao usado = ws.Inutiliza(Assinada(Pedido(30, 32)));
    ASSERT_EQ(usado.envio, TEnvio::Respondido) << usado.erro;
    EXPECT_EQ(usado.cStat, 241) << usado.xMotivo;
    EXPECT_FALSE(usado.Homologada());
    EXPECT_TRUE(usado.nProt.empty());
    EXPECT_EQ(srv.Estado()["inutilizadas"].size(), 1u);

    const TAutorizacao inutilizada = ws.Autoriza(NotaAssinada(21), 2);
    ASSERT_TRUE(inutilizada.prot.has_value());
    EXPECT_EQ(inutilizada.prot->cStat, 206) << inutilizada.prot->xMotivo;
}

// A request whose signature does not match its content is refused (297).
TEST_F(SefazWsTeste, InutilizacaoAdulteradaRecusada) {
    TSefazWs ws(CfgPara(srv));
    std::string pedido = Assinada(Pedido(40, 40));
    pedido.replace(pedido.find("<nNFFin>40<"), 11, "<nNFFin>41<");
    EXPECT_EQ(ws.Inutiliza(pedido).cStat, 297);
    EXPECT_EQ(srv.Estado()["inutilizadas"].size(), 0u);
}
