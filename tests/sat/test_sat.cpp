// The SAT over the real library path: the emulator loaded with dlopen by the driver, the
// fiscal core composing, sending, storing and printing the CF-e.
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <thread>

#include "fiscal/uZrbSAT.h"
#include "platform/sat/SatDriver.h"
#include "tests/sat/SatTeste.h"

using namespace sat_teste;
using zorbal::sat::TFuncaoSat;

namespace {

// ---- the driver ----------------------------------------------------------------------------

TEST(DriverSat, BibliotecaAusenteEhUmErroClaro) {
    zorbal::sat::TSatDriver d;
    TSatParametros p;
    p.pathDll = "/nao/existe/libsat.so";
    d.Configura(p);
    EXPECT_EQ(d.Inicializar(), -1);
    EXPECT_EQ(d.UltimoErro(), "SAT: biblioteca /nao/existe/libsat.so não encontrada");
    auto r = d.EnviarDadosVenda("1", "<CFe/>", "x");
    EXPECT_FALSE(r.Valida());
    EXPECT_EQ(r.Erro(), "SAT: biblioteca /nao/existe/libsat.so não encontrada");
}

TEST(DriverSat, FuncaoAusenteEhUmErroClaro) {
    zorbal::sat::TSatDriver d;
    TSatParametros p;
    p.pathDll = "libz.so.1";  // a library without the SAT's functions
    d.Configura(p);
    EXPECT_EQ(d.Inicializar(), -1);
    EXPECT_EQ(d.UltimoErro(), "SAT: função ConsultarSAT não encontrada na biblioteca libz.so.1");
}

class Driver : public SatTeste {};

TEST_F(Driver, SessaoGravadaAntesDaChamadaEAtendidaPelaConsulta) {
    ASSERT_EQ(Prepara(), 0);
    ISat& sat = *ecf->Sat();
    int bombeios = 0;
    TSatParametros p = sat.Parametros();
    p.bombear = [&] { ++bombeios; };
    // The emulator takes its time: the caller keeps pumping meanwhile.
    Falhas("atraso=120\n");
    sat.Configura(p);
    auto r = sat.EnviarDadosVenda("00000000", "<CFe/>", "20260305080000|7");  // wrong code: refused
    Falhas("");
    ASSERT_TRUE(r.Valida()) << r.Erro();
    EXPECT_EQ(r.Codigo(), 6001);
    EXPECT_GT(bombeios, 0);
    // The record stays until the caller ends it.
    TSessaoSat s = sat.SessaoPendente();
    EXPECT_EQ(s.sessao, r.Sessao());
    EXPECT_EQ(s.funcao, TFuncaoSat::EnviarDadosVenda);
    EXPECT_EQ(s.etiqueta, "20260305080000|7");
    // A status query does not hide it.
    (void)sat.ConsultarStatusOperacional(ecf->SATGetcodigoDeAtivacao());
    EXPECT_EQ(sat.SessaoPendente().sessao, r.Sessao());
    auto de_novo =
        sat.ConsultarNumeroSessao(ecf->SATGetcodigoDeAtivacao(), r.Sessao(), TFuncaoSat::EnviarDadosVenda);
    EXPECT_EQ(de_novo.Texto(), r.Texto());
    auto nenhuma = sat.ConsultarNumeroSessao(ecf->SATGetcodigoDeAtivacao(), r.Sessao() % 999999 + 1,
                                             TFuncaoSat::EnviarDadosVenda);
    EXPECT_EQ(nenhuma.Codigo(), 11003);
    EXPECT_TRUE(sat.ConcluiSessao());
    EXPECT_EQ(sat.SessaoPendente().sessao, 0);
}

// A unit refuses a session number among those of its recent calls without doing anything
// (xx097). Drawn at random from six digits, a number comes again now and then: the call goes
// again under a new one, and a sale's pending record names the number that was answered.
TEST_F(Driver, SessaoRepetidaVaiDeNovoComOutroNumero) {
    ASSERT_EQ(Prepara(), 0);
    ISat& sat = *ecf->Sat();
    const std::string cod = ecf->SATGetcodigoDeAtivacao();
    std::vector<int> sorteio;
    size_t proximo = 0;
    TSatParametros p = sat.Parametros();
    p.sorteiaSessao = [&] { return proximo < sorteio.size() ? sorteio[proximo++] : 424242; };
    sat.Configura(p);

    sorteio = {111111, 222222, 111111, 333333};
    ASSERT_EQ(sat.ConsultarSAT().Codigo(), 8000);
    ASSERT_EQ(sat.ConsultarSAT().Codigo(), 8000);
    // The sale draws 111111, already used by the unit: refused, then sent as 333333.
    auto r = sat.EnviarDadosVenda(cod, "<CFe/>", "20260305080000|9");
    ASSERT_TRUE(r.Valida()) << r.Erro();
    EXPECT_EQ(r.Sessao(), 333333);
    EXPECT_NE(r.Codigo() % 1000, 97) << r.Texto();
    EXPECT_EQ(proximo, sorteio.size());
    EXPECT_EQ(sat.SessaoPendente().sessao, 333333);
    EXPECT_TRUE(sat.ConcluiSessao());

    // A unit that refuses every number: a few tries, then its answer as it is.
    sorteio = {222222, 111111, 222222, 111111, 222222, 111111, 222222};
    proximo = 0;
    auto recusada = sat.ConsultarStatusOperacional(cod);
    ASSERT_TRUE(recusada.Valida()) << recusada.Erro();
    EXPECT_EQ(recusada.Codigo(), 10097);
    EXPECT_EQ(proximo, 5u);
}

// ---- status and its error box ----------------------------------------------------------------

struct CasoStatus {
    const char* nome;
    const char* falhas;  // switch file
    const char* estado;  // emulator state file (empty: a new unit)
    int esperado;
    const char* linha1;  // empty: no box
    const char* linha2;
};
void PrintTo(const CasoStatus& c, std::ostream* os) { *os << c.nome; }
class Status : public SatTeste, public ::testing::WithParamInterface<CasoStatus> {};

TEST_P(Status, InicializarEMostraErro) {
    const auto& c = GetParam();
    ASSERT_EQ(Prepara(), 0);
    Falhas(c.falhas);
    if (*c.estado) fiscal_teste::GravaArquivo(Caminhos::Bin() + "sat-emulador.json", c.estado);
    op->mensagens.clear();
    const int r = ecf->Inicializar_SAT();
    EXPECT_EQ(r, c.esperado);
    EXPECT_EQ(ecf->MostraErroSAT(r), r);
    if (*c.linha1) {
        ASSERT_EQ(op->mensagens.size(), 1u);
        EXPECT_EQ(op->mensagens[0].first, c.linha1);
        EXPECT_EQ(op->mensagens[0].second, c.linha2);
    } else {
        EXPECT_TRUE(op->mensagens.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Status,
    ::testing::Values(
        CasoStatus{"Pronto", "", "", 0, "", ""},
        CasoStatus{"Ocupado", "ocupado\n", "", -98, "SAT em Processamento,", "tente mais tarde !!!"},
        CasoStatus{"BloqueioSefaz", "bloqueado=sefaz\n", "", -3, "SAT BLOQUEADO", "BLOQUEIO SEFAZ"},
        CasoStatus{"BloqueioContribuinte", "bloqueado=contribuinte\n", "", -3, "SAT BLOQUEADO",
                   "BLOQUEIO CONTRIBUINTE"},
        CasoStatus{"BloqueioAutonomo", "bloqueado=autonomo\n", "", -3, "SAT BLOQUEADO", "BLOQUEIO AUTONOMO"},
        CasoStatus{"BloqueioDesativacao", "bloqueado=desativacao\n", "", -3, "SAT BLOQUEADO",
                   "BLOQUEIO PARA DESATIVACAO"},
        CasoStatus{"CertificadoVencido", "certificado-vencido\n", "", -2, "Certificado Digital",
                   "Vencido!!!"},
        CasoStatus{"CincoDiasSemSefaz", "sem-comunicacao=5\n", "", 5, "", ""},
        CasoStatus{"DoisDiasAindaPronto", "sem-comunicacao=2\n", "", 0, "", ""},
        CasoStatus{"CodigoDeAtivacaoErrado", "", "{\"codigoAtivacao\":\"99999999\"}", -10,
                   "Assinatura Inválida ou", "SAT Desligado !!!"},
        // Later steps win: blocked over days without SEFAZ.
        CasoStatus{"BloqueadoEDiasSemSefaz", "sem-comunicacao=9\nbloqueado=sefaz\n", "", -3, "SAT BLOQUEADO",
                   "BLOQUEIO SEFAZ"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Status, SemBibliotecaProblemasAoInicializar) {
    ASSERT_EQ(Prepara(), 0);
    TSatParametros p = ecf->Sat()->Parametros();
    p.pathDll = Caminhos::Bin() + "outra/libsat.so";
    ecf->Sat()->Configura(p);
    op->mensagens.clear();
    EXPECT_EQ(ecf->MostraErroSAT(ecf->Inicializar_SAT()), -1);
    EXPECT_EQ(ecf->Sat()->UltimoErro(), "SAT: biblioteca " + p.pathDll + " não encontrada");
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].first, "Problemas ao inicializar");
    EXPECT_EQ(op->mensagens[0].second, "o SAT !!!");
}

TEST_F(Status, MensagemDoSatComCodigo) {
    ASSERT_EQ(Prepara(), 0);
    op->mensagens.clear();
    EXPECT_EQ(ecf->MostraErroSAT(6010, "1304 - Rejeição: CST"), 6010);
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].first, "6010");
    EXPECT_EQ(op->mensagens[0].second, "1304 - Rejeição: CST");
}

TEST_F(Status, TraceMostraAsLinhasDoEstado) {
    ASSERT_EQ(Prepara(), 0);
    ecf->SetTrace("S");
    ASSERT_EQ(ecf->Inicializar_SAT(), 0);
    ASSERT_EQ(tela->textos.size(), 1u);
    const std::string& t = tela->textos[0];
    EXPECT_NE(t.find("Resposta = 10000 - Resposta com Sucesso."), std::string::npos);
    EXPECT_NE(t.find("N Serie  = 900004019"), std::string::npos);
    EXPECT_NE(t.find("Operação = DESBLOQUEADO"), std::string::npos);
    EXPECT_NE(t.find("Versao   = 0,08"), std::string::npos);  // the unit's layout is newer than 0.06
    EXPECT_EQ(ecf->StatusSAT().size(), 27u);
    EXPECT_EQ(Ini().ReadString("SAT", "VERSAO", ""), "0.08");
}

// ---- the CF-e of a stored sale: the edge cases over the real library path --------------------

struct CasoCFe {
    const char* nome;
    const char* crt;
    int amb;
    ItemSat item;
    std::vector<std::pair<std::string, Currency>> pags;
    int mod;
    // What the stored CF-e must show: an element and its text ("" = absent).
    const char* tag;
    const char* valor;
    // Or, when the SAT refuses: the first line of the box (the code) and a piece of the second.
    const char* recusa;
};
void PrintTo(const CasoCFe& c, std::ostream* os) { *os << c.nome; }
class CFe : public SatTeste, public ::testing::WithParamInterface<CasoCFe> {};

ItemSat item(std::function<void(ItemSat&)> muda) {
    ItemSat i;
    muda(i);
    return i;
}
const std::vector<std::pair<std::string, Currency>> kDinheiro{{"DIN", Currency::FromCents(3000)}};

TEST_P(CFe, CasosDoDocumento) {
    const auto& c = GetParam();
    Emitente(c.crt, c.amb);
    ASSERT_EQ(Prepara(), 0);
    Venda(1, {c.item}, c.pags, "", "JOSE DA SILVA");
    op->mensagens.clear();
    const int r = CodigoResultado(ecf->ReImprime(1, c.mod, "S"));
    const std::string xml = XmlGravado(1);
    if (*c.recusa) {
        EXPECT_EQ(r, -1);
        EXPECT_TRUE(xml.empty());
        EXPECT_EQ(Texto("select PagSta from cdcup00c where PagTrn=1"), "");
        ASSERT_FALSE(op->mensagens.empty());
        EXPECT_EQ(op->mensagens.back().first, "6010");
        EXPECT_NE(op->mensagens.back().second.find(c.recusa), std::string::npos)
            << op->mensagens.back().second;
        return;
    }
    ASSERT_EQ(r, 0) << (op->mensagens.empty()
                            ? ""
                            : op->mensagens.back().first + " " + op->mensagens.back().second);
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(Texto("select PagSta from cdcup00c where PagTrn=1"), "O");
    EXPECT_EQ(Elemento(xml, c.tag), c.valor) << xml;
    // Printed unless the mode says not to.
    const bool impresso = !fiscal_teste::LeArquivo(Caminhos::Tmp() + "extrato.prn").empty();
    EXPECT_EQ(impresso, c.mod != 99);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CFe,
    ::testing::Values(
        CasoCFe{"Ean13", "1", 2, item([](ItemSat& i) { i.cod = "7891234567895"; }), kDinheiro, 1, "cEAN",
                "7891234567895", ""},
        CasoCFe{"Ean12SemGtin", "1", 2, item([](ItemSat& i) { i.cod = "789123456789"; }), kDinheiro, 1,
                "cEAN", "", ""},
        CasoCFe{"Ncm8", "1", 2, item([](ItemSat& i) { i.ncm = "10063021"; }), kDinheiro, 1, "NCM", "10063021",
                ""},
        CasoCFe{"Ncm7Ausente", "1", 2, item([](ItemSat& i) { i.ncm = "1006302"; }), kDinheiro, 1, "NCM", "",
                ""},
        CasoCFe{"Csosn400Vira102", "1", 2, item([](ItemSat& i) { i.cst = "400"; }), kDinheiro, 1, "CSOSN",
                "102", ""},
        CasoCFe{"Csosn101SemGrupoRecusado", "1", 2, item([](ItemSat& i) { i.cst = "101"; }), kDinheiro, 1, "",
                "", "grupo de ICMS ausente"},
        CasoCFe{"Cst10Vira60", "3", 2, item([](ItemSat& i) {
                    i.cst = "10";
                    i.pisCst = "01";
                    i.cofCst = "01";
                }),
                kDinheiro, 1, "CST", "60", ""},
        CasoCFe{"TefEhOutros", "1", 2, ItemSat{}, {{"TEF", Currency::FromCents(2590)}}, 1, "cMP", "99", ""},
        CasoCFe{"CrtEhOutros", "1", 2, ItemSat{}, {{"CRT", Currency::FromCents(2590)}}, 1, "cMP", "99", ""},
        CasoCFe{
            "CreditoCom999", "1", 2, ItemSat{}, {{"CRE", Currency::FromCents(2590)}}, 1, "cAdmC", "999", ""},
        CasoCFe{"DscEhDescontoNoSubtotal",
                "1",
                2,
                ItemSat{},
                {{"DSC", Currency::FromCents(200)}, {"DIN", Currency::FromCents(2390)}},
                1,
                "vDescSubtot",
                "2.00",
                ""},
        CasoCFe{"DscNaoEhPagamento",
                "1",
                2,
                ItemSat{},
                {{"DSC", Currency::FromCents(200)}, {"DIN", Currency::FromCents(2390)}},
                1,
                "vCFe",
                "23.90",
                ""},
        CasoCFe{"TrocoCalculadoPeloSat", "1", 2, ItemSat{}, kDinheiro, 1, "vTroco", "4.10", ""},
        CasoCFe{"HomologacaoNomeFixo", "1", 2, ItemSat{}, kDinheiro, 1, "dest",
                "<xNome>SAT-CFE EMITIDA EM AMBIENTE DE HOMOLOGACAO-SEM VALOR FISCAL</xNome>", ""},
        CasoCFe{"ProducaoNomeDoConsumidor", "1", 1, ItemSat{}, kDinheiro, 1, "dest",
                "<xNome>JOSE DA SILVA</xNome>", ""},
        CasoCFe{"Modo99NaoImprime", "1", 2, ItemSat{}, kDinheiro, 99, "nCFe", "000001", ""},
        CasoCFe{"ImpostosAproximadosEmValor", "1", 2, item([](ItemSat& i) {
                    i.fed = 10.0;
                    i.est = 18.0;
                    i.mun = 2.0;
                }),
                kDinheiro, 1, "vCFeLei12741", "7.77", ""}),
    [](const auto& i) { return std::string(i.param.nome); });

class Venda : public SatTeste {};

TEST_F(Venda, ReimpressaoNaoEmiteDeNovo) {
    ASSERT_EQ(Prepara(), 0);
    SatTeste::Venda(1, {ItemSat{}}, kDinheiro);
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0);
    const std::string primeiro = XmlGravado(1);
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0);
    EXPECT_EQ(XmlGravado(1), primeiro);
    EXPECT_EQ(Texto("select count(*) from cdcup00x"), "1");
    EXPECT_EQ(Elemento(primeiro, "nCFe"), "000001");
    // The extract, printed twice.
    const std::string e = Extrato();
    EXPECT_NE(e.find("Extrato No. 000001"), std::string::npos) << e;
    EXPECT_NE(e.find("CUPOM FISCAL ELETRÔNICO - SAT"), std::string::npos);
    EXPECT_NE(e.find("= T E S T E ="), std::string::npos);
    EXPECT_NE(e.find("SAT No. 900004019"), std::string::npos);
    EXPECT_NE(e.find("05/03/2026 - 14:30:15"), std::string::npos);
    const std::string chave = Texto("select CupChv from cdcup00x where CupTrn=1");
    ASSERT_EQ(chave.size(), 44u);
    EXPECT_NE(e.find(chave.substr(0, 4) + " " + chave.substr(4, 4)), std::string::npos);
}

TEST_F(Venda, RecusaDoSatMostraCodigoENadaGrava) {
    ASSERT_EQ(Prepara(), 0);
    SatTeste::Venda(1, {ItemSat{}}, kDinheiro);
    Falhas("recusa-proxima-venda\n");
    op->mensagens.clear();
    EXPECT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), -1);
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, "6010");
    EXPECT_NE(op->mensagens.back().second.find("1999"), std::string::npos);
    EXPECT_TRUE(XmlGravado(1).empty());
    EXPECT_EQ(ecf->Sat()->SessaoPendente().sessao, 0);
    // The switch was used once: the next try goes through.
    EXPECT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0);
    EXPECT_FALSE(XmlGravado(1).empty());
}

TEST_F(Venda, SatBloqueadoNaoMontaNemEnvia) {
    ASSERT_EQ(Prepara(), 0);
    SatTeste::Venda(1, {ItemSat{}}, kDinheiro);
    Falhas("bloqueado=sefaz\n");
    EXPECT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), -1);
    EXPECT_TRUE(XmlGravado(1).empty());
}

TEST_F(Venda, RespostaPerdidaEhRecuperadaSemSegundoCFe) {
    ASSERT_EQ(Prepara(), 0);
    SatTeste::Venda(1, {ItemSat{}}, kDinheiro);
    // The sale went to the unit and the program died before storing the answer.
    const auto v = ecf->ComporCFe(1);
    auto r =
        ecf->Sat()->EnviarDadosVenda(ecf->SATGetcodigoDeAtivacao(), zorbal::sat::XmlVenda(v), kDHA + "|1");
    ASSERT_EQ(r.Codigo(), 6000);
    ecf.reset();
    // At the next start the CF-e is asked for, stored and printed.
    ASSERT_EQ(Prepara(), 0);
    EXPECT_EQ(Texto("select PagSta from cdcup00c where PagTrn=1"), "O");
    EXPECT_EQ(Texto("select CupChv from cdcup00x where CupTrn=1"), r.Campo("chaveConsulta").substr(3));
    EXPECT_NE(Extrato().find("Extrato No. 000001"), std::string::npos);
    // A reprint does not send it again.
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0);
    EXPECT_EQ(Elemento(XmlGravado(1), "nCFe"), "000001");
    EXPECT_EQ(Texto("select count(*) from cdcup00x"), "1");
}

TEST_F(Venda, SessaoNuncaProcessadaDeixaEnviar) {
    ASSERT_EQ(Prepara(), 0);
    SatTeste::Venda(1, {ItemSat{}}, kDinheiro);
    // A record written, but the unit never got the call.
    fiscal_teste::GravaArquivo(Caminhos::Dat() + "sat-sessao.txt", "4242|EnviarDadosVenda|" + kDHA + "|1\n");
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0);
    EXPECT_EQ(Elemento(XmlGravado(1), "nCFe"), "000001");
    EXPECT_EQ(ecf->Sat()->SessaoPendente().sessao, 0);
}

// ---- cancellation --------------------------------------------------------------------------

// A CF-e issued off the screen's thread, as a worker would: a core of its own, on a
// connection of its own, telling nothing to the data module. The screen thread's data module
// (its query objects and the fields the screens read) is left as it was.
TEST_F(Venda, EmitidoForaDaTelaSemTocarNoModuloDeDados) {
    ASSERT_EQ(Prepara(), 0);
    SatTeste::Venda(1, {ItemSat{}}, kDinheiro);
    ecf.reset();
    op->mensagens.clear();
    DM().qrSis.Close();
    DM().ecf = 77;
    DM().DspFiscal = "ECF";
    auto trabalhador = std::make_shared<fiscal_teste::OperadorTeste>();
    int idEcf = -99, resultado = -99;
    std::thread t([&] {
        TDependenciasEcf d;
        d.banco = std::make_shared<TSQLiteConexao>(Caminhos::TavriDat());
        d.operador = trabalhador;
        d.sistemaAlterado = [] {};
        d.configuracaoLida = [](const TConfiguracaoLida&) {};
        TEcf nucleo(std::move(d));
        idEcf = nucleo.IdEcf();
        if (idEcf != 0) return;
        nucleo.SetDHA(kDHA);
        resultado = CodigoResultado(nucleo.ReImprime(1, 1, "S"));
    });
    t.join();
    ASSERT_EQ(idEcf, 0);
    EXPECT_EQ(resultado, 0) << (trabalhador->mensagens.empty() ? "" : trabalhador->mensagens.back().second);
    EXPECT_EQ(Elemento(XmlGravado(1), "nCFe"), "000001");
    EXPECT_EQ(Texto("select PagSta from cdcup00c where PagTrn=1"), "O");
    EXPECT_FALSE(DM().qrSis.Active());
    EXPECT_EQ(DM().ecf, 77);
    EXPECT_EQ(DM().DspFiscal, "ECF");
    EXPECT_TRUE(op->mensagens.empty());
}

class Cancelamento : public SatTeste {};

TEST_F(Cancelamento, AceitoMarcaOsRegistrosEGuardaOCancelamento) {
    ASSERT_EQ(Prepara(), 0);
    SatTeste::Venda(1, {ItemSat{}}, kDinheiro, "12345678909");
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0);
    std::filesystem::remove(Caminhos::Tmp() + "extrato.prn");
    ecf->SetTrn(1);
    ASSERT_EQ(ecf->CncCup(1, 3), 0);
    EXPECT_EQ(Texto("select PagDev||PagSta||PagMot from cdcup00c where PagTrn=1"), "SC3");
    EXPECT_EQ(Texto("select count(*) from cdpag000 where PagTrn=1 and PagDev='S'"), "1");
    const std::string canc = Texto("select CupXML from cdcup00xc where CupTrn=1");
    ASSERT_FALSE(canc.empty());
    EXPECT_NE(canc.find("chCanc=\"CFe" + Texto("select CupChv from cdcup00x where CupTrn=1") + "\""),
              std::string::npos);
    const std::string e = Extrato();
    EXPECT_NE(e.find("CANCELAMENTO"), std::string::npos) << e;
    EXPECT_NE(e.find("DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO"), std::string::npos);
}

TEST_F(Cancelamento, ForaDoPrazoDeixaAVendaComoEstava) {
    ASSERT_EQ(Prepara(), 0);
    SatTeste::Venda(1, {ItemSat{}}, kDinheiro);
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0);
    setenv("SAT_EMULADOR_AGORA", "20260305150100", 1);  // 31 minutes later
    op->mensagens.clear();
    ecf->SetTrn(1);
    EXPECT_EQ(ecf->CncCup(1, 3), 1);
    EXPECT_EQ(Texto("select PagDev||PagSta from cdcup00c where PagTrn=1"), "NO");
    EXPECT_EQ(Texto("select count(*) from cdpag000 where PagTrn=1 and PagDev='S'"), "0");
    EXPECT_EQ(Texto("select count(*) from cdcup00xc"), "0");
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, "7007");
}

// ---- maintenance ---------------------------------------------------------------------------

class Manutencao : public SatTeste {};

TEST_F(Manutencao, DesbloqueioDoContribuinteSimDaSefazNao) {
    ASSERT_EQ(Prepara(), 0);
    Falhas("bloqueado=contribuinte\n");
    EXPECT_EQ(ecf->Desbloquear_SAT(), 17000);
    EXPECT_EQ(ecf->Inicializar_SAT(), 0);
    Falhas("bloqueado=sefaz\n");
    EXPECT_EQ(ecf->Desbloquear_SAT(), 17002);
    EXPECT_EQ(ecf->Inicializar_SAT(), -3);
}

TEST_F(Manutencao, AtualizacaoDeSoftware) {
    ASSERT_EQ(Prepara(), 0);
    EXPECT_EQ(ecf->AtualizarSAT(), 14000);
    Falhas("ocupado\n");
    EXPECT_EQ(ecf->AtualizarSAT(), 14098);
}

TEST_F(Manutencao, ExtracaoDeLogsEmZip) {
    ASSERT_EQ(Prepara(), 0);
    const std::string zip = ecf->ExtrairLogSAT();
    ASSERT_EQ(zip, Caminhos::Tmp() + "LogSat.zip");
    int erro = 0;
    zip_t* z = zip_open(zip.c_str(), ZIP_RDONLY, &erro);
    ASSERT_NE(z, nullptr);
    bool log = false, cfg = false;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        std::string n = zip_get_name(z, zip_uint64_t(i), 0);
        log |= n.rfind("Ext050326-", 0) == 0;
        cfg |= n == "config.ini";
    }
    zip_discard(z);
    EXPECT_TRUE(log);
    EXPECT_TRUE(cfg);
    // No answer: no zip.
    TSatParametros p = ecf->Sat()->Parametros();
    p.pathDll = Caminhos::Bin() + "outra/libsat.so";
    ecf->Sat()->Configura(p);
    EXPECT_EQ(ecf->ExtrairLogSAT(), "");
}

TEST_F(Manutencao, AtivacaoVinculaAAssinatura) {
    ASSERT_EQ(Prepara(), 0);
    EXPECT_EQ(ecf->AtivarSAT(), 13000);
    // From now on the unit checks the AC's signature against both CNPJs.
    SatTeste::Venda(1, {ItemSat{}}, kDinheiro);
    EXPECT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0);
}

// ---- the library pack ------------------------------------------------------------------------

TEST_F(Manutencao, PacotePorMarca) {
    TZrbSAT kit("kit-sweda");
    EXPECT_EQ(kit.DLLPack(), "SWEDA");
    EXPECT_EQ(kit.DLLVersao(), "2.0.1.16");
    try {
        TZrbSAT x("XPTO");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Marca de SAT Não Conhecida !!!");
    }
    // The bundle of this build carries the emulator only.
    try {
        (void)kit.AtualizaDllSAT();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "DLL SAT-Recurso não encontrado");
    }
    fiscal_teste::GravaArquivo(Caminhos::Bin() + "libsat.so", "antiga");
    TZrbSAT emu("Simulador");
    EXPECT_EQ(emu.AtualizaDllSAT(), 1);
    EXPECT_GT(std::filesystem::file_size(Caminhos::Bin() + "libsat.so"), 1000u);
    EXPECT_TRUE(std::filesystem::exists(Caminhos::Bin() + "emulador.crt"));
    EXPECT_FALSE(std::filesystem::exists(Caminhos::Tmp() + "SAT.ZIP"));
    emu.DefineDLLVersaoInstalada(emu.DLLVersao());
    EXPECT_EQ(emu.AtualizaDllSAT(), 0);
}

}  // namespace

// ---- the extracts, as docs/ shows them (scripts/amostras-sat.sh) -----------------------------

namespace {

TEST_F(Cancelamento, ExtratosDeVendaEDeCancelamento) {
    ASSERT_EQ(Prepara(), 0);
    ItemSat cafe;
    cafe.cod = "7896005800015";
    cafe.dsc = "CAFE TORRADO MOIDO 500G";
    cafe.vnd = Currency::FromCents(1849);
    cafe.qtd = 2;
    cafe.fed = 10.5;
    cafe.est = 18;
    ItemSat queijo;
    queijo.cod = "2000001000007";
    queijo.dsc = "QUEIJO MUSSARELA KG";
    queijo.und = "KG";
    queijo.qtd = 0.412;
    queijo.vnd = Currency::FromCents(4290);
    queijo.fed = 4.2;
    queijo.est = 7;
    SatTeste::Venda(1, {ItemSat{}, cafe, queijo},
                    {{"DSC", Currency::FromCents(100)},
                     {"CRE", Currency::FromCents(5000)},
                     {"DIN", Currency::FromCents(5000)}},
                    "12345678909");
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0);
    const std::string venda = fiscal_teste::LeArquivo(Caminhos::Tmp() + "extrato.prn");
    const std::string texto = Extrato();
    EXPECT_NE(texto.find("CPF/CNPJ do Consumidor: 123.456.789-09"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Desconto sobre subtotal"), std::string::npos);
    EXPECT_NE(texto.find("Cartão de Crédito"), std::string::npos);
    EXPECT_NE(texto.find("Troco R$"), std::string::npos);
    // The QR code by the native command, the key as a CODE128 bar code (GS k 73).
    EXPECT_EQ(zorbal::escpos::DecodificarEscPos(venda).Contar(zorbal::escpos::TTipoEvento::QRCode), 1);
    EXPECT_NE(venda.find(std::string("\x1d\x6b\x49", 3)), std::string::npos);

    std::filesystem::remove(Caminhos::Tmp() + "extrato.prn");
    ecf->SetTrn(1);
    ASSERT_EQ(ecf->CncCup(1, 0), 0);
    const std::string canc = fiscal_teste::LeArquivo(Caminhos::Tmp() + "extrato.prn");
    EXPECT_EQ(zorbal::escpos::DecodificarEscPos(canc).Contar(zorbal::escpos::TTipoEvento::QRCode), 2);

    if (const char* pasta = std::getenv("SAT_AMOSTRAS_DIR")) {
        fiscal_teste::GravaArquivo(std::string(pasta) + "/sat-extrato-venda.prn", venda);
        fiscal_teste::GravaArquivo(std::string(pasta) + "/sat-extrato-cancelamento.prn", canc);
    }
}

}  // namespace
