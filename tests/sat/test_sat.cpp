// The SAT over the real library path: the emulator loaded with dlopen by the driver, the
// fiscal core composing, sending, storing and printing the CF-e.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "common/HoraLegal.h"
#include "fiscal/produto/uProdutoValores.h"
#include "fiscal/uZrbSAT.h"
#include "platform/sat/SatDriver.h"
#include "tests/sat/SatTeste.h"
#include "tests/support/DependenciasTeste.h"

using namespace sat_teste;
using zorbal::sat::TFuncaoSat;

namespace {

// ---- the driver ----------------------------------------------------------------------------

TEST(DriverSat, BibliotecaAusenteEhUmErroClaro) {
    // A library path that does not exist makes Inicializar return -1. A later call does not fail
    // loudly: it returns an invalid answer whose Erro() carries the same text as UltimoErro().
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

// libz.so.1 loads but does not export the SAT entry points, so initialising fails with -1 and the
// error names ConsultarSAT and the library.
TEST(DriverSat, FuncaoAusenteEhUmErroClaro) {
    zorbal::sat::TSatDriver d;
    TSatParametros p;
    p.pathDll = "libz.so.1";  // a library without the SAT's functions
    d.Configura(p);
    EXPECT_EQ(d.Inicializar(), -1);
    EXPECT_EQ(d.UltimoErro(), "SAT: função ConsultarSAT não encontrada na biblioteca libz.so.1");
}

class Driver : public SatTeste {};

// Checks the pending-session record: it is written for a sale call, survives other calls, is
// answered by the session query, and is cleared only by ConcluiSessao.
TEST_F(Driver, SessaoGravadaAntesDaChamadaEAtendidaPelaConsulta) {
    ASSERT_EQ(Prepara(), 0);
    ISat& sat = *ecf->Sat();
    int bombeios = 0;
    TSatParametros p = sat.Parametros();
    // With atraso=120 each call to the emulator is slow. bombeios above 0 shows that the driver
    // calls p.bombear while it waits for the answer.
    p.bombear = [&] { ++bombeios; };
    // The emulator takes its time: the caller keeps pumping meanwhile.
    Falhas("atraso=120\n");
    sat.Configura(p);
    auto r = sat.EnviarDadosVenda("00000000", "<CFe/>", "20260305080000|7");  // wrong code: refused
    // The delay is switched off right after the call, so the queries below run at normal speed.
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
    // Asking for the pending session returns exactly the text of the original answer, so a lost
    // answer can be rebuilt byte for byte.
    auto de_novo =
        sat.ConsultarNumeroSessao(ecf->SATGetcodigoDeAtivacao(), r.Sessao(), TFuncaoSat::EnviarDadosVenda);
    EXPECT_EQ(de_novo.Texto(), r.Texto());
    // r.Sessao() % 999999 + 1 always differs from r.Sessao() and stays in 1..999999. For example,
    // 77 gives 78 and 999999 gives 1. That number was not used here, so the unit answers 11003.
    auto nenhuma = sat.ConsultarNumeroSessao(ecf->SATGetcodigoDeAtivacao(), r.Sessao() % 999999 + 1,
                                             TFuncaoSat::EnviarDadosVenda);
    EXPECT_EQ(nenhuma.Codigo(), 11003);
    // ConcluiSessao returns true and leaves session 0, which means that no record is pending.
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
    // The drawn session numbers come from the scripted list in order. Once the list is used up,
    // 424242 is returned, so the test controls each number the driver uses.
    p.sorteiaSessao = [&] { return proximo < sorteio.size() ? sorteio[proximo++] : 424242; };
    sat.Configura(p);

    // The two ConsultarSAT calls take 111111 and 222222. The sale then draws 111111 again, is
    // refused, and goes again as 333333.
    sorteio = {111111, 222222, 111111, 333333};
    ASSERT_EQ(sat.ConsultarSAT().Codigo(), 8000);
    ASSERT_EQ(sat.ConsultarSAT().Codigo(), 8000);
    // The sale draws 111111, already used by the unit: refused, then sent as 333333.
    auto r = sat.EnviarDadosVenda(cod, "<CFe/>", "20260305080000|9");
    ASSERT_TRUE(r.Valida()) << r.Erro();
    EXPECT_EQ(r.Sessao(), 333333);
    // Codigo() % 1000 == 97 would be the repeated-session refusal, for example 6097. Any other
    // code means the retry reached the unit.
    EXPECT_NE(r.Codigo() % 1000, 97) << r.Texto();
    // proximo equal to 4 shows that all four numbers were drawn and no fifth one was.
    EXPECT_EQ(proximo, sorteio.size());
    EXPECT_EQ(sat.SessaoPendente().sessao, 333333);
    EXPECT_TRUE(sat.ConcluiSessao());

    // A unit that refuses every number: a few tries, then its answer as it is.
    sorteio = {222222, 111111, 222222, 111111, 222222, 111111, 222222};
    // The list alternates the two numbers just used, so every draw is refused. After five draws
    // the driver gives up and returns the unit's refusal 10097 as the result. Two numbers of the
    // list are left unread.
    proximo = 0;
    auto recusada = sat.ConsultarStatusOperacional(cod);
    ASSERT_TRUE(recusada.Valida()) << recusada.Erro();
    EXPECT_EQ(recusada.Codigo(), 10097);
    EXPECT_EQ(proximo, 5u);
}

// ---- status and its error box ----------------------------------------------------------------

struct CasoStatus {
    // One start-up case: the switches written for the emulator, an optional state file, the code
    // Inicializar_SAT must return, and the two lines of the expected box.
    const char* nome;
    const char* falhas;  // switch file
    const char* estado;  // emulator state file (empty: a new unit)
    int esperado;
    const char* linha1;  // empty: no box
    const char* linha2;
};
void PrintTo(const CasoStatus& c, std::ostream* os) { *os << c.nome; }
// Status takes both SatTeste and the parameter interface, so the plain TEST_F tests below share
// its set-up too.
class Status : public SatTeste, public ::testing::WithParamInterface<CasoStatus> {};

// MostraErroSAT must return its argument unchanged. A box appears only for the codes that have
// one; ready and day-count results show none.
TEST_P(Status, InicializarEMostraErro) {
    const auto& c = GetParam();
    ASSERT_EQ(Prepara(), 0);
    Falhas(c.falhas);
    // A non-empty estado replaces the emulator's state file before start-up. For example, a
    // different activation code makes the core's code wrong.
    if (*c.estado) fiscal_teste::GravaArquivo(Caminhos::Bin() + "sat-emulador.json", c.estado);
    // The message list is cleared so that only a box raised by this start-up is counted.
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

// Besides the negative codes, CincoDiasSemSefaz returns the day count 5 with no box, while two
// days still give 0. The last case shows that blocking wins over the day count, whatever order the
// switches are written in.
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

// Pointing the driver at a library that is not there makes start-up return -1. The box shows the
// generic message, while UltimoErro keeps the exact path.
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

// With a message given, the box shows the code as its first line and the unit's text as its
// second, and the code is returned.
TEST_F(Status, MensagemDoSatComCodigo) {
    ASSERT_EQ(Prepara(), 0);
    op->mensagens.clear();
    EXPECT_EQ(ecf->MostraErroSAT(6010, "1304 - Rejeição: CST"), 6010);
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].first, "6010");
    EXPECT_EQ(op->mensagens[0].second, "1304 - Rejeição: CST");
}

// With trace on, one start-up writes a single text block of status lines to the screen. The unit's
// layout version is shown with a comma, but stored in the ini with a dot.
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
    // crt and amb set up the emitter. In the cases, amb 2 gives the homologation buyer name and 1
    // the real one. mod is the print mode of the reprint, and 99 prints nothing.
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

// item builds a default ItemSat and applies one change, so each case differs from the default sale
// only in the field it tests.
ItemSat item(std::function<void(ItemSat&)> muda) {
    ItemSat i;
    muda(i);
    return i;
}
// 30.00 in cash. The default item totals 25.90, so the unit returns 4.10 change (30.00 − 25.90),
// as TrocoCalculadoPeloSat expects.
const std::vector<std::pair<std::string, Currency>> kDinheiro{{"DIN", Currency::FromCents(3000)}};

TEST_P(CFe, CasosDoDocumento) {
    const auto& c = GetParam();
    Emitente(c.crt, c.amb);
    ASSERT_EQ(Prepara(), 0);
    Venda(1, {c.item}, c.pags, "", "JOSE DA SILVA");
    op->mensagens.clear();
    // The reprint composes, sends and stores the CF-e. CodigoResultado turns its result into 0 for
    // success or -1 for a refusal.
    const int r = CodigoResultado(ecf->ReImprime(1, c.mod, "S"));
    const std::string xml = XmlGravado(1);
    // On a refusal, nothing is stored, PagSta stays empty, and the last box carries code 6010 with
    // the unit's rejection text in its second line.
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
    // If the reprint fails, the last box is attached so the failure shows the unit's own reason.
    ASSERT_EQ(r, 0) << (op->mensagens.empty()
                            ? ""
                            : op->mensagens.back().first + " " + op->mensagens.back().second);
    ASSERT_FALSE(xml.empty());
    EXPECT_EQ(Texto("select PagSta from cdcup00c where PagTrn=1"), "O");
    // Elemento gives "" when the element is missing, so cases with an empty valor check that the
    // tag is absent.
    EXPECT_EQ(Elemento(xml, c.tag), c.valor) << xml;
    EXPECT_EQ(ErrosDeEsquema(xml), "") << xml;
    // Printed unless the mode says not to.
    const bool impresso = !fiscal_teste::LeArquivo(Caminhos::Tmp() + "extrato.prn").empty();
    EXPECT_EQ(impresso, c.mod != 99);
}

// Worked cases: a 12-digit code gives an empty cEAN; a 7-digit NCM is left out; TEF and CRT become
// 99; DSC 2.00 is a discount, so vCFe is 25.90 − 2.00 = 23.90 and DSC is not a payment line.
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
                    // CST 10 is tested under CRT 3, and its PIS and COFINS CSTs are set to 01
                    // along with it.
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
                    // The rates add up to 10 + 18 + 2 = 30 percent, and 30 percent of the 25.90
                    // item is 7.77, the approximate tax value expected in vCFe.
                    i.fed = 10.0;
                    i.est = 18.0;
                    i.mun = 2.0;
                }),
                kDinheiro, 1, "vCFeLei12741", "7.77", ""}),
    [](const auto& i) { return std::string(i.param.nome); });

// Inside TEST_F(Venda, …) the name Venda refers to this fixture class. The sale helper must
// therefore be called as SatTeste::Venda below.
class Venda : public SatTeste {};

// A unit that has not reached SEFAZ for days still issues, but the cashier is warned at
// the sale (a box once a day) how long until it blocks itself.
TEST_F(Venda, SemSefazHaDiasAvisaNaVenda) {
    // The switch is written before Prepara so that the start-up status already sees seven days.
    // The box's "3 dias" is what is left of ten days: 10 − 7 = 3.
    Falhas("sem-comunicacao=7\n");
    ASSERT_EQ(Prepara(), 0);
    op->mensagens.clear();
    SatTeste::Venda(1, {ItemSat{}}, kDinheiro);
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0);
    ASSERT_EQ(op->mensagens.size(), 1u);
    EXPECT_EQ(op->mensagens[0].first, "SAT SEM COMUNICAR COM A SEFAZ HÁ 7 DIAS");
    EXPECT_EQ(op->mensagens[0].second, "BLOQUEIA EM 3 DIAS - VERIFIQUE A REDE");
    EXPECT_FALSE(XmlGravado(1).empty());
    // The same day's next sale is not stopped by the box again.
    SatTeste::Venda(2, {ItemSat{}}, kDinheiro);
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(2, 1, "S")), 0);
    // Still one message after the second sale means the warning is not shown again on the same
    // day.
    EXPECT_EQ(op->mensagens.size(), 1u);
    // Two days are within the rule: no warning.
    Falhas("sem-comunicacao=2\n");
    ASSERT_EQ(Prepara(), 0);
    op->mensagens.clear();
    SatTeste::Venda(3, {ItemSat{}}, kDinheiro);
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(3, 1, "S")), 0);
    EXPECT_TRUE(op->mensagens.empty());
}

// The extract fits the paper: item lines and the homologation buyer's name of a 48-column
// printer never pass 48 characters (a weighed item with a long name, the test mark).
TEST_F(Venda, ExtratoCabeNoPapel) {
    ASSERT_EQ(Prepara(), 0);
    ItemSat longo;
    longo.dsc = "QUEIJO MUSSARELA FATIADO LIGHT ZERO LACTOSE";
    longo.cod = "7891000053508";
    longo.und = "KG";
    longo.qtd = 1.255;
    longo.vnd = Currency::FromCents(5990);
    SatTeste::Venda(1, {longo, ItemSat{}}, {{"DIN", Currency::FromCents(15000)}}, "52998224725", "CLIENTE");
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0);
    const std::string e = Extrato();
    std::stringstream ss(e);
    std::string linha;
    bool viuNome = false, viuItem = false;
    while (std::getline(ss, linha)) {
        size_t n = 0;
        // Counts characters instead of bytes. UTF-8 continuation bytes have 10 as their top bits
        // and are skipped, so "ção" counts as 3 even though it takes 5 bytes.
        for (unsigned char c : linha)
            if ((c & 0xC0) != 0x80) ++n;
        // Only the buyer-name line and the item lines are held to 48 columns; other lines of the
        // extract are not checked here.
        const bool nome =
            linha.find("HOMOLOGACAO") != std::string::npos || linha.find("Razão Social") != std::string::npos;
        const bool item =
            linha.find("QUEIJO") != std::string::npos || linha.find("LACTOSE") != std::string::npos ||
            linha.find(" KG X ") != std::string::npos || linha.find("ARROZ") != std::string::npos;
        viuNome |= nome;
        viuItem |= item;
        if (nome || item) EXPECT_LE(n, 48u) << linha;
    }
    // These checks make sure the filters matched some lines. Without them, an extract missing
    // those lines would pass the width check with nothing tested.
    EXPECT_TRUE(viuNome) << e;
    EXPECT_TRUE(viuItem) << e;
}

// A second reprint must reuse the stored CF-e: the same XML, one row in cdcup00x and number
// 000001.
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
    // The stored key has 44 digits. The extract prints it in groups of four separated by spaces,
    // so the first two groups are looked for.
    const std::string chave = Texto("select CupChv from cdcup00x where CupTrn=1");
    ASSERT_EQ(chave.size(), 44u);
    EXPECT_NE(e.find(chave.substr(0, 4) + " " + chave.substr(4, 4)), std::string::npos);
}

// The CF-e carries the sale's real instant in São Paulo's legal time, whether the machine
// the unit is plugged into was set to UTC, to São Paulo's or to Manaus' time.
TEST_F(Venda, HoraDoCFeEhAHoraLegalDoEstado) {
    // SAT_EMULADOR_AGORA fixes the emulator's present instant, as ForaDoPrazo uses it. Clearing it
    // lets the CF-e carry the real time, which can then be compared with system_clock.
    unsetenv("SAT_EMULADOR_AGORA");
    // The destructor clears TZ again even when an ASSERT ends the test early, so later tests run
    // with the default time zone.
    struct VoltaTZ {
        ~VoltaTZ() {
            unsetenv("TZ");
            tzset();
        }
    } volta;
    int trn = 0;
    for (const char* maquina : {"UTC", "America/Sao_Paulo", "America/Manaus"}) {
        SCOPED_TRACE(maquina);
        setenv("TZ", maquina, 1);
        tzset();
        ASSERT_EQ(Prepara(), 0);
        SatTeste::Venda(++trn, {ItemSat{}}, kDinheiro);
        // hEmi has whole seconds, so the window is widened by one second on each side of the call.
        const auto antes = std::chrono::system_clock::now() - std::chrono::seconds(1);
        ASSERT_EQ(CodigoResultado(ecf->ReImprime(trn, 99, "S")), 0);
        const auto depois = std::chrono::system_clock::now() + std::chrono::seconds(1);
        const std::string xml = XmlGravado(trn);
        const std::string d = Elemento(xml, "dEmi"), h = Elemento(xml, "hEmi");
        ASSERT_EQ(d.size() + h.size(), 14u) << xml;
        // The São Paulo offset in effect at that instant is appended, so the local dEmi and hEmi
        // read as an absolute instant. For example, 20260305 and 143015 become 2026-03-05T14:30:15
        // plus that offset.
        const std::string fuso = HoraLegal(antes, "America/Sao_Paulo").Fuso();
        const auto lido =
            InstanteDoLayout(d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + "T" +
                             h.substr(0, 2) + ":" + h.substr(2, 2) + ":" + h.substr(4, 2) + fuso);
        ASSERT_TRUE(lido);
        EXPECT_TRUE(*lido >= antes && *lido <= depois) << d << " " << h << " on a machine set to " << maquina;
    }
}

// A single refusal with rule 1999: nothing is stored and no session is left pending, so the next
// reprint goes through normally.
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

// When the unit is blocked, the reprint fails and nothing is stored.
TEST_F(Venda, SatBloqueadoNaoMontaNemEnvia) {
    ASSERT_EQ(Prepara(), 0);
    SatTeste::Venda(1, {ItemSat{}}, kDinheiro);
    Falhas("bloqueado=sefaz\n");
    EXPECT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), -1);
    EXPECT_TRUE(XmlGravado(1).empty());
}

// The driver's log lines "envio <function>" (one per call to the unit).
int Chamadas(const std::string& funcao) {
    // Counts across every log file whose name contains SAT. The space after the function name
    // keeps a name that is the prefix of a longer one from being counted twice.
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(Caminhos::Log())) {
        if (e.path().filename().string().find("SAT") == std::string::npos) continue;
        std::ifstream f(e.path());
        for (std::string l; std::getline(f, l);)
            if (l.find("envio " + funcao + " ") != std::string::npos) ++n;
    }
    return n;
}

// A clock the test can move. Agora returns whatever t holds, so advancing t makes the stored
// status look old.
class RelogioAjustavel : public ISistema {
  public:
    TDateTime t = fiscal_teste::HoraDosTestes();
    std::chrono::system_clock::time_point Agora() const override { return ParaTimePoint(t); }
};

TEST_F(Venda, EstadoDoSatNaoEhPerguntadoACadaVenda) {
    auto relogio = std::make_shared<RelogioAjustavel>();
    // The clock is installed before Prepara so the start-up reads its time from it.
    DefineSistema(relogio);
    ASSERT_EQ(Prepara(), 0);  // start-up: the driver initialised and the status asked once
    for (int trn = 1; trn <= 3; ++trn) {
        SatTeste::Venda(trn, {ItemSat{}}, kDinheiro);
        ASSERT_EQ(CodigoResultado(ecf->ReImprime(trn, 99, "S")), 0);
    }
    EXPECT_EQ(Chamadas("EnviarDadosVenda"), 3);
    EXPECT_EQ(Chamadas("ConsultarSAT"), 1);
    EXPECT_EQ(Chamadas("ConsultarStatusOperacional"), 1);
    // The periodic check: a sale after the status grew old asks again, once.
    relogio->t = IncMinute(relogio->t, 11);
    SatTeste::Venda(4, {ItemSat{}}, kDinheiro);
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(4, 99, "S")), 0);
    EXPECT_EQ(Chamadas("ConsultarStatusOperacional"), 2);
    EXPECT_EQ(Chamadas("ConsultarSAT"), 1);
}

// After the unit refuses a sale with 6007, the next reprint first queries the status, finds the
// unit blocked and stops: no second EnviarDadosVenda, and two status queries in all (start-up plus
// this one).
TEST_F(Venda, FalhaDoSatFazAProximaVendaPerguntarOEstado) {
    ASSERT_EQ(Prepara(), 0);
    SatTeste::Venda(1, {ItemSat{}}, kDinheiro);
    Falhas("bloqueado=sefaz\n");
    // Blocked after the last check: the unit itself refuses the sale.
    EXPECT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), -1);
    ASSERT_FALSE(op->mensagens.empty());
    EXPECT_EQ(op->mensagens.back().first, "6007");
    // The next attempt asks the unit how it is first, and sends nothing.
    op->mensagens.clear();
    EXPECT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), -1);
    EXPECT_EQ(Chamadas("EnviarDadosVenda"), 1);
    EXPECT_EQ(Chamadas("ConsultarStatusOperacional"), 2);
    EXPECT_TRUE(XmlGravado(1).empty());
}

TEST_F(Venda, RespostaPerdidaEhRecuperadaSemSegundoCFe) {
    ASSERT_EQ(Prepara(), 0);
    SatTeste::Venda(1, {ItemSat{}}, kDinheiro);
    // The sale went to the unit and the program died before storing the answer.
    const auto v = ecf->ComporCFe(1);
    // The sale is sent directly through the driver with the label kDHA + "|1" that a reprint of
    // sale 1 would use. The core is then dropped without storing the answer, as a crash would
    // leave it.
    auto r =
        ecf->Sat()->EnviarDadosVenda(ecf->SATGetcodigoDeAtivacao(), zorbal::sat::XmlVenda(v), kDHA + "|1");
    ASSERT_EQ(r.Codigo(), 6000);
    ecf.reset();
    // At the next start the CF-e is asked for, stored and printed.
    ASSERT_EQ(Prepara(), 0);
    EXPECT_EQ(Texto("select PagSta from cdcup00c where PagTrn=1"), "O");
    // chaveConsulta starts with the three letters CFe. substr(3) leaves the 44-digit key that
    // cdcup00x stores.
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
    // The screen thread's data module is given values that differ from normal. Seeing them
    // unchanged afterwards shows that the worker's core did not touch the module.
    DM().qrSis.Close();
    DM().ecf = 77;
    DM().DspFiscal = "ECF";
    auto trabalhador = std::make_shared<fiscal_teste::OperadorTeste>();
    int idEcf = -99, resultado = -99;
    const ISistemaPtr relogio = RelogioDoProcesso();
    // The worker's core has its own operator, clock and database connection. Any box it raises
    // goes to trabalhador, not op.
    std::thread t([&] {
        TEcf nucleo(DependenciasDeTeste(Caminhos::Raiz(), trabalhador, relogio,
                                        std::make_shared<TSQLiteConexao>(Caminhos::TavriDat())));
        idEcf = nucleo.IdEcf();
        // If the core does not come up, the thread returns early and resultado stays at -99, which
        // fails the check below.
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
    // The extract file is removed so that what is read afterwards holds only the cancellation's
    // output.
    std::filesystem::remove(Caminhos::Tmp() + "extrato.prn");
    ecf->SetTrn(1);
    // The cancellation's second argument is stored as PagMot, so an accepted cancel reads S, C, 3
    // in the concatenation below.
    ASSERT_EQ(ecf->CncCup(1, 3), 0);
    EXPECT_EQ(Texto("select PagDev||PagSta||PagMot from cdcup00c where PagTrn=1"), "SC3");
    EXPECT_EQ(Texto("select count(*) from cdpag000 where PagTrn=1 and PagDev='S'"), "1");
    const std::string canc = Texto("select CupXML from cdcup00xc where CupTrn=1");
    ASSERT_FALSE(canc.empty());
    // The cancellation names the sale it cancels: chCanc is "CFe" followed by the sale's stored
    // 44-digit key.
    EXPECT_NE(canc.find("chCanc=\"CFe" + Texto("select CupChv from cdcup00x where CupTrn=1") + "\""),
              std::string::npos);
    // The layout of the cancellation: no tpAmb in ide (the validator refuses it).
    EXPECT_EQ(ErrosDeEsquema(canc), "") << canc;
    EXPECT_EQ(canc.find("<tpAmb>"), std::string::npos);
    EXPECT_EQ(ErrosDeEsquema(XmlGravado(1)), "");
    const std::string e = Extrato();
    EXPECT_NE(e.find("CANCELAMENTO"), std::string::npos) << e;
    EXPECT_NE(e.find("DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO"), std::string::npos);
}

TEST_F(Cancelamento, ForaDoPrazoDeixaAVendaComoEstava) {
    ASSERT_EQ(Prepara(), 0);
    SatTeste::Venda(1, {ItemSat{}}, kDinheiro);
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0);
    // The emulator's clock is set 31 minutes after the sale. The unit refuses the cancellation
    // with 7007, CncCup returns 1, and the records stay as they were (N and O).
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

// A block set by the taxpayer can be lifted (17000), after which start-up returns 0. A block set
// by SEFAZ is refused (17002) and start-up still returns -3.
TEST_F(Manutencao, DesbloqueioDoContribuinteSimDaSefazNao) {
    ASSERT_EQ(Prepara(), 0);
    Falhas("bloqueado=contribuinte\n");
    EXPECT_EQ(ecf->Desbloquear_SAT(), 17000);
    EXPECT_EQ(ecf->Inicializar_SAT(), 0);
    Falhas("bloqueado=sefaz\n");
    EXPECT_EQ(ecf->Desbloquear_SAT(), 17002);
    EXPECT_EQ(ecf->Inicializar_SAT(), -3);
}

// 14000 means the update was accepted. With the unit busy, the same request returns 14098.
TEST_F(Manutencao, AtualizacaoDeSoftware) {
    ASSERT_EQ(Prepara(), 0);
    EXPECT_EQ(ecf->AtualizarSAT(), 14000);
    Falhas("ocupado\n");
    EXPECT_EQ(ecf->AtualizarSAT(), 14098);
}

TEST_F(Manutencao, ExtracaoDeLogsEmZip) {
    ASSERT_EQ(Prepara(), 0);
    // The logs are written to a zip at a fixed temporary path. The loop below looks for one entry
    // starting with Ext050326- and for config.ini.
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
    // zip_discard closes the archive without writing anything back to it.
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
    // AtivarSAT returns two codes: 4003 for the activation (already activated), then 13000 for the
    // signature link. JaAtivado is true and Ativado false.
    const auto r = ecf->AtivarSAT();
    // The emulated unit comes activated for the emitter's CNPJ: 04003, then the signature.
    EXPECT_EQ(r.ativacao, 4003);
    EXPECT_EQ(r.assinatura, 13000);
    EXPECT_TRUE(r.JaAtivado());
    EXPECT_FALSE(r.Ativado());
    // From now on the unit checks the AC's signature against both CNPJs.
    SatTeste::Venda(1, {ItemSat{}}, kDinheiro);
    EXPECT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0);
}

// ---- the library pack ------------------------------------------------------------------------

TEST_F(Manutencao, PacotePorMarca) {
    // A known make maps to its pack name and version. An unknown make throws from the constructor,
    // so FAIL() is reached only if no exception is thrown.
    TZrbSAT kit("kit-sweda", TPastas(Caminhos::Raiz()));
    EXPECT_EQ(kit.DLLPack(), "SWEDA");
    EXPECT_EQ(kit.DLLVersao(), "2.0.1.16");
    try {
        TZrbSAT x("XPTO", TPastas(Caminhos::Raiz()));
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
    // A stub libsat.so is planted. Installing the emulator pack replaces it with the real library,
    // extracts emulator.crt and removes the temporary SAT.ZIP, then returns 1.
    fiscal_teste::GravaArquivo(Caminhos::Bin() + "libsat.so", "antiga");
    TZrbSAT emu("Simulador", TPastas(Caminhos::Raiz()));
    EXPECT_EQ(emu.AtualizaDllSAT(), 1);
    EXPECT_GT(std::filesystem::file_size(Caminhos::Bin() + "libsat.so"), 1000u);
    EXPECT_TRUE(std::filesystem::exists(Caminhos::Bin() + "emulador.crt"));
    EXPECT_FALSE(std::filesystem::exists(Caminhos::Tmp() + "SAT.ZIP"));
    // Once the installed version is recorded as the pack's own, AtualizaDllSAT returns 0 and
    // installs nothing.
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
    // Payments: a 1.00 DSC discount, 50.00 on credit and 50.00 in cash, which is more than the
    // sale, so the extract shows change.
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
    // After the cancellation, extrato.prn holds only the cancellation extract, since the sale
    // extract was read and the file removed above.
    ASSERT_EQ(ecf->CncCup(1, 0), 0);
    const std::string canc = fiscal_teste::LeArquivo(Caminhos::Tmp() + "extrato.prn");
    // The cancellation extract prints two QR codes. qrs[2] matches the cancellation document.
    // qrs[1] is checked below only against the sale's certificate.
    EXPECT_EQ(zorbal::escpos::DecodificarEscPos(canc).Contar(zorbal::escpos::TTipoEvento::QRCode), 2);

    // Every QR code printed verifies as a consumer's application checks it: the signature
    // over the fields before it, with the certificate the CF-e carries in KeyInfo.
    auto docVenda = zorbal::sat::LeCFe(XmlGravado(1));
    auto docCanc = zorbal::sat::LeCFe(Texto("select CupXML from cdcup00xc where CupTrn=1"));
    ASSERT_TRUE(docVenda && docCanc);
    ASSERT_FALSE(docVenda->certificado.empty());
    std::vector<std::string> qrs;
    for (const std::string* impresso : {&venda, &canc})
        for (const auto& ev : zorbal::escpos::DecodificarEscPos(*impresso).eventos)
            if (ev.tipo == zorbal::escpos::TTipoEvento::QRCode) qrs.push_back(ev.texto);
    ASSERT_EQ(qrs.size(), 3u);
    EXPECT_EQ(qrs[0], zorbal::sat::QrCodeExtrato(*docVenda));
    EXPECT_EQ(qrs[2], zorbal::sat::QrCodeExtrato(*docCanc));
    for (const auto& qr : qrs)
        EXPECT_TRUE(zorbal::sat::AssinaturaQRCodeConfere(qr, docVenda->certificado)) << qr;
    EXPECT_TRUE(zorbal::sat::AssinaturaQRCodeConfere(qrs[2], docCanc->certificado));
    // A figure changed in the QR text no longer verifies.
    std::string adulterado = qrs[0];
    // The QR text starts with the 44-digit key, so the first '|' at or after index 45 ends the
    // date and time field. The character after it, the start of vCFe, is replaced with '9'.
    adulterado.replace(adulterado.find('|', 45) + 1, 1, "9");
    EXPECT_FALSE(zorbal::sat::AssinaturaQRCodeConfere(adulterado, docVenda->certificado));

    // Samples are written only when SAT_AMOSTRAS_DIR is set; otherwise the test just checks.
    if (const char* pasta = std::getenv("SAT_AMOSTRAS_DIR")) {
        fiscal_teste::GravaArquivo(std::string(pasta) + "/sat-extrato-venda.prn", venda);
        fiscal_teste::GravaArquivo(std::string(pasta) + "/sat-extrato-cancelamento.prn", canc);
    }
}

}  // namespace

// ---- what real units sign, CEST, cards and the line rule --------------------------------------

namespace {

// Public CF-e: one of the tax authority's emulator (standard RSA-SHA256) and one of a maker's
// development unit (the bare SHA-256 digest under PKCS#1 padding). Their QR signatures verify
// over key|dEmi+hEmi|vCFe|buyer, the text the emulator signs too.
struct CfePublico {
    const char *texto, *certificado, *assinatura;
};
// Each entry is key|dEmi+hEmi|vCFe|buyer, the certificate in base64, and the signature over that
// text.
const CfePublico kPublicos[] = {
    {"35180911111111111111591234567890000052162791|20180903081129|25.00|00863364101",
     "MIICyTCCAbGgAwIBAgIIVLwZ/"
     "yBEsDEwDQYJKoZIhvcNAQELBQAwDjEMMAoGA1UEBhMDU0FUMB4XDTE4MDkwMzA5NDAyOFoXDTIwMDgyMzA5NDAyOFowDjEMMAoGA1UE"
     "CwwDU0FUMIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAiDZblEXNw1Tsa2WwDk15F/E/"
     "qpeBq7JBuVe4ud1XSBHblMCKXrd/ZH5zmgdjFSQfBBV2QpgFjVRPFYohp/"
     "7Qlxvuc7njx5uUsMk0HROk+azByiFJixlBsB1p7pyiBoOHtpDv+"
     "54vTVTWSsG5LK7PMhBYHF5aDQYc55ji5z0xP6TfKhmaslmcPAMpauzQ65UE+9PiwNiy9/"
     "NEn45szBAULI0Ob+9ieADwZ3d3p0xjmtqJp60iJ5/nArETjT/"
     "qmsvkt2ouqYYR1bUqXf6PgwcvoviKPpDHIgeFo6vHTLyC6fjBOQeL5qposrrxAR1A5OuqbBz+TPbo/"
     "L0B9CAj4iUKfQIDAQABoyswKTAnBgNVHREEIDAeoBwGCCsGAQUFBwgFoBAMDnd3dy5zYXQuY29tLmJyMA0GCSqGSIb3DQEBCwUAA4IB"
     "AQCB/Au92Bp+2Cltjvz/hzWRp4yrurRMx/Li0s7YOTB4vw/"
     "i11S1lO4xDeeEr9nQVljsOuZ+7iiOBCzv+jUyET84qw1tY4RhigJyx+AZMfX+"
     "6E1TtE7p4DGGHHud5c6Xpz8i0KKNN1hqGphujeBJNVZEX/JMXoRuAKdDw2s4sYRevwcEvOajUSPLE2G9XCkXyMMG3F7H3/"
     "dMDKoRtp65tJqr3bjpDKVtoH0XuBMuy5Ik5u53FMvHDup2GvA9ehj19172t/"
     "wiQdLguK6HHAYbCj3MW7mj3HkBIHM7EYFORAqAmSO4Yvixv/Mq5YyqDV7XMxrt0Th4NqoRLrB42+yu8ffX",
     "ffE82F3iJ9svp1EWxT5B0ld8nkcTC/2WNXVvB3lHsMOvub9V9/"
     "lq0W52i3zGLUONiGObReUQcn5spI3Qe8f1Hh57KxH7i2zXuQjxjZlXlx45khvlNnbHu2VXsD9TriP+uFp/"
     "BMdxWP3t60e5qsbrCMTwe2/"
     "GIfKfKVWWeb21ckf6aMITAXoEltiNceZOWZxswC65uDP7vaOi3vHFt97Y5r4b9SRRIiKT4Hj3djPKCETs6ekutvHA4cgISIe4OUrLea"
     "g9MRUdvLW8j/lwdwQiIUz2BiSYearwPHtYAKfa2Ju28WBPonAE/Qf+OfMnCe6+02Aw4Q48309sktD5mw7+Rw=="},
    {"35150761099008000141599000026310000100500297|20150709172317|5.75|11122233396",
     "MIIG7zCCBNegAwIBAgIQPYgMyeNxYCOCHVsMXFBvODANBgkqhkiG9w0BAQsFADBnMQswCQYDVQQGEwJCUjE1MDMGA1UEChMsU2VjcmV"
     "0YXJpYSBkYSBGYXplbmRhIGRvIEVzdGFkbyBkZSBTYW8gUGF1bG8xITAfBgNVBAMTGEFDIFNBVCBkZSBUZXN0ZSBTRUZBWiBTUDAeFw"
     "0xNTA0MjkwMDAwMDBaFw0yMDA0MjYyMzU5NTlaMIHsMQswCQYDVQQGEwJCUjESMBAGA1UECBMJU2FvIFBhdWxvMREwDwYDVQQKFAhTR"
     "UZBWi1TUDEPMA0GA1UECxQGQUMtU0FUMSgwJgYDVQQLFB9BdXRlbnRpY2FkbyBwb3IgQVIgU0VGQVogU1AgU0FUMRwwGgYDVQQLFBMx"
     "NDMwMzM3MzM1MTQ3NTExNjUxMRIwEAYDVQQFEwk5MDAwMDI2MzExSTBHBgNVBAMTQERJTUFTIERFIE1FTE8gUElNRU5UQSBTSVNURU1"
     "BUyBERSBQT05UTyBFIEFDRVNTTyA6NjEwOTkwMDgwMDAxNDEwggEiMA0GCSqGSIb3DQEBAQUAA4IBDwAwggEKAoIBAQCC9Suy7jPw4a"
     "hFJem/Sg4cOokkV7WYxRjxFLNJEnFb3n31kmhlqICAAYRTazeJuaR/qkuvc5MjyVmI5cMR+GWhvrOK7Dm4y8kpMyJ/"
     "Kqo8A887jUlqpUs4aJ+TwUnK0w8Hf7SUYofwteKPlfXsEHbpn3kJHVoUyNMnIu8nkqdlhnYXWwPBbn56Xc2aZgJS4IQFd/z/"
     "C4T01KC5f31jehZTc+ColHsvG6xgH9dEx9Bk9NVaPBMYBuNNOJOEOWw+Lh1cc8Jn1UOOOTDyiOy8vfzCVIeMRVncY1mKFtHy4DmIXg+"
     "1dYgYLaEYd3WQxtq1AXuPk9cDfZw3hXbBkp6lH7HHAgMBAAGjggIPMIICCzAkBgNVHREEHTAboBkGBWBMAQMDoBAEDjYxMDk5MDA4MD"
     "AwMTQxMAkGA1UdEwQCMAAwDgYDVR0PAQH/"
     "BAQDAgXgMB8GA1UdIwQYMBaAFI45QQBc8rgF2qhtmLkBRm1uY98CMGsGA1UdHwRkMGIwYKBeoFyGWmh0dHA6Ly9hY3NhdC10ZXN0ZS5"
     "pbXByZW5zYW9maWNpYWwuY29tLmJyL3JlcG9zaXRvcmlvL2xjci9hY3NhdHNlZmF6c3AvYWNzYXRzZWZhenNwY3JsLmNybDB7BgNVHS"
     "AEdDByMHAGCSsGAQQBgewtAzBjMGEGCCsGAQUFBwIBFlVodHRwOi8vYWNzYXQuaW1wcmVuc2FvZmljaWFsLmNvbS5ici9yZXBvc2l0b"
     "3Jpby9kcGMvYWNzYXRzZWZhenNwL2RwY19hY3NhdHNlZmF6c3AucGRmMBMGA1UdJQQMMAoGCCsGAQUFBwMCMIGnBggrBgEFBQcBAQSB"
     "mjCBlzBfBggrBgEFBQcwAoZTaHR0cHM6Ly9hY3NhdC10ZXN0ZS5pbXByZW5zYW9maWNpYWwuY29tLmJyL3JlcG9zaXRvcmlvL2NlcnR"
     "pZmljYWRvcy9hY3NhdC10ZXN0ZS5wN2MwNAYIKwYBBQUHMAGGKGh0dHA6Ly9vY3NwLXBpbG90LmltcHJlbnNhb2ZpY2lhbC5jb20uYn"
     "IwDQYJKoZIhvcNAQELBQADggIBAMPeBgVj5JdK7Zy0fzLVUXuJB5HLWXmziimAn7QOEzg/"
     "1Mjqi0+"
     "SV82g2mf7gbKNvEV9w5gKrTGw6rkTTYf5HpqPtb3KNxsCeKpAfkdupT8WkRM9FANfW0kPH2adHdcNOdEfEiSmOIjFVnTDfoIcb83LCG"
     "xqtaNGOlEzvkTSGpJjYOgP8GXXBdE/eTVbzflwqhBpAXzyYWN2bCZDqlFNAhib1vIe/"
     "cz8i6OHYrXk602qw4vnAcOpB0rlHtZCXIUiCZCanBjdn5PmSZVh88bzpJd3ltMd116YFAyShSJXCi8SqOLRVzQXkXvbL0iUqg6TO2gM"
     "CqRfin7prc/"
     "mCvTQCuuDq4EGljXW1FAy8rS732r4BKzJ7xWo5BGZKZp4jANo62cECSJhApwzQBnfiDWil353rtxGUweTP92dJGcGraiLHP7wuil+"
     "ucQSlZOpEmrmGMIZYWqdlh6ubBIAIMz+7Q5fxF5Wkr/hRAUiDpliiQZaBaXsKxVk4uxFKn7/"
     "86BB4GTqTQMW4XXzE6hG4PhwriPiG9cPYDt68hR2LK1vHZXzBc6P3QxGlh/"
     "rdiJMpzt6RY5luEciP1+LI8YCZVIvqY0YZwoCG3vVkDYwpNpHnlZVct2ugYBCd9cDgXRUD3kO0GU2P+"
     "xnaiAMfsLSo3JhfXzi5fU48KjmZRi6xGot+08s",
     "fMery4SK4Q69PiHNSRSwjMKloMUGA4D6+6cPERqpsuJlC1MmUnGWuZi2+"
     "zEURx46vEqgQIETlJGkWDIiKQcCoqpKtjxdDNJG6Z3ZDtuVML9j6APmapy+DK1fELW76XFrjMvDSL3IePRkOD64/"
     "Xx1irNdlbWjLa6swsz2O87Q+PNEPRIkJofmwr+GO4F+6Wyi0JMx+"
     "ZCfbSX8R6LZUQKCvfA5ogaJEpvFpAuMf9zoCa3P37tqLuleWz0YtLJB8YXwHHQ3jSkCTUDit0a1uteDnuTGqJ22GFb7IfULU6HatX3F"
     "itxmc8jIjNp6bsPm7gx2pee8ZOoBgSUdEuJI2BCucA=="},
};

TEST(AssinaturaQRCode, ConfereComCFePublicosDeUnidadesReais) {
    // Each text joined with its signature after a '|' verifies with its own certificate. Removing
    // every '|' from the text makes it fail, and verifying with the other unit's certificate fails
    // too.
    for (const auto& c : kPublicos) {
        EXPECT_TRUE(
            zorbal::sat::AssinaturaQRCodeConfere(std::string(c.texto) + "|" + c.assinatura, c.certificado));
        // The fields run together (without "|") are not what units sign.
        std::string junto = c.texto;
        // The erase–remove idiom deletes every '|' from the text, so only the digits are left.
        junto.erase(std::remove(junto.begin(), junto.end(), '|'), junto.end());
        EXPECT_FALSE(zorbal::sat::AssinaturaQRCodeConfere(junto + "|" + c.assinatura, c.certificado));
    }
    EXPECT_FALSE(zorbal::sat::AssinaturaQRCodeConfere(
        std::string(kPublicos[0].texto) + "|" + kPublicos[0].assinatura, kPublicos[1].certificado));
}

// The catalogue's CEST goes with the item in either layout; an item without one (or with a
// malformed code) carries no note.
struct CasoCest {
    const char* nome;
    const char* versao;
    const char* cest;
    const char* esperado;  // xTextoDet of the "Cod. CEST" note, "" = no note
};
void PrintTo(const CasoCest& c, std::ostream* os) { *os << c.nome; }
class Cest : public SatTeste, public ::testing::WithParamInterface<CasoCest> {};

TEST_P(Cest, ItemDoCatalogo) {
    const auto& c = GetParam();
    // Prepara takes extra ini text. [SAT] VERSAO here picks the CF-e layout the item is built in.
    ASSERT_EQ(Prepara(std::string("[SAT]\nVERSAO=") + c.versao + "\n"), 0);
    ItemSat i;
    i.cest = c.cest;
    ItemSat semCest;
    semCest.cod = "7896005800015";
    SatTeste::Venda(1, {i, semCest}, {{"DIN", Currency::FromCents(6000)}});
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0)
        << (op->mensagens.empty() ? "" : op->mensagens.back().second);
    const std::string xml = XmlGravado(1);
    EXPECT_EQ(ErrosDeEsquema(xml), "") << xml;
    const std::string nota = "<obsFiscoDet xCampoDet=\"Cod. CEST\"><xTextoDet>";
    if (*c.esperado) {
        EXPECT_NE(xml.find(nota + c.esperado + "</xTextoDet></obsFiscoDet></prod>"), std::string::npos)
            << xml;
        // find equal to rfind means the note appears exactly once. It goes on the item with a
        // CEST, not on semCest.
        EXPECT_EQ(xml.find(nota), xml.rfind(nota)) << "só o item com CEST leva a nota";
    } else {
        EXPECT_EQ(xml.find("obsFiscoDet"), std::string::npos) << xml;
    }
}

// Cases: "17.022.00" loses its dots and becomes 1702200, while the five-digit "17022" gives no
// note at all.
INSTANTIATE_TEST_SUITE_P(Casos, Cest,
                         ::testing::Values(CasoCest{"Leiaute007ComCest", "0.07", "1702200", "1702200"},
                                           CasoCest{"Leiaute008ComCest", "0.08", "0300700", "0300700"},
                                           CasoCest{"CestFormatado", "0.08", "17.022.00", "1702200"},
                                           CasoCest{"SemCest", "0.07", "", ""},
                                           CasoCest{"CestMalformado", "0.08", "17022", ""}),
                         [](const auto& i) { return std::string(i.param.nome); });

// Cards: the kind from the card type (or the payment manager's answer) and the acquirer's
// code from the back office's card table.
struct CasoCartao {
    const char* nome;
    const char* esp;
    // Card rows in cdcrt000 are matched on CrtCod. In the cases, 99 matches no row, and TEF uses 0
    // with a cdtef000 answer instead.
    int bco;            // PagBco: the card type chosen
    const char* tefDC;  // TEF: the manager's answer ("C"/"D"), with acquirer "REDE X"
    const char* cMP;
    const char* cAdmC;  // "" = absent
};
void PrintTo(const CasoCartao& c, std::ostream* os) { *os << c.nome; }
class Cartoes : public SatTeste, public ::testing::WithParamInterface<CasoCartao> {};

TEST_P(Cartoes, MeioECredenciadora) {
    const auto& c = GetParam();
    ASSERT_EQ(Prepara(), 0);
    TSQLiteConexao& db = *DM().dbPDV;
    // The rows are: 1 credit with acquirer 12; 2 debit with 25; 3 credit with no acquirer; 4 debit
    // with acquirer code 1500; 5 of unknown type X.
    db.Executa(
        "insert into cdcrt000 (CrtCod,CrtD_C,CrtDsc,CrtMax,CrtTef,CrtAdmCod,CrtAdmDsc,CrtAdmCGC) values "
        "(1,'C','VISA CREDITO',1,'N',12,'REDE X','01027058000191'),"
        "(2,'D','ELO DEBITO',1,'N',25,'REDE Y','01425787000104'),"
        "(3,'C','CARTAO LOJA',1,'N',0,'',''),"
        "(4,'D','DEBITO ANTIGO',1,'N',1500,'',''),"
        "(5,'X','SEM TIPO',1,'N',12,'REDE X','')");
    SatTeste::Venda(1, {ItemSat{}}, {{c.esp, Currency::FromCents(2590)}});
    // The card row is chosen after the sale is stored, by setting PagBco on its payment.
    db.Executa("update cdpag000 set PagBco=? where PagTrn=1", {c.bco});
    // The TEF answer gives the kind (C or D) and names acquirer REDE X; the cases expect 012 from
    // it.
    if (*c.tefDC)
        db.Executa(
            "insert into cdtef000 (TefDHA,TefTrn,TefSeq,TefD_C,TefNomAdm,TefRede) values (?,1,1,?,?,?)",
            {kDHA, c.tefDC, "Rede X", "REDE X"});
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0)
        << (op->mensagens.empty() ? "" : op->mensagens.back().second);
    // cMP and cAdmC are read inside the MP group only, so tags elsewhere in the CF-e cannot match.
    const std::string mp = Elemento(XmlGravado(1), "MP");
    EXPECT_EQ(Elemento(mp, "cMP"), c.cMP) << mp;
    EXPECT_EQ(Elemento(mp, "cAdmC"), c.cAdmC) << mp;
    EXPECT_EQ(ErrosDeEsquema(XmlGravado(1)), "");
}

// Worked cases: acquirer 12 becomes 012 (three digits); code 1500 and a missing acquirer become
// 999; an unknown card type, an unmatched row or a TEF sale without an answer becomes 99 with no
// cAdmC.
INSTANTIATE_TEST_SUITE_P(Casos, Cartoes,
                         ::testing::Values(CasoCartao{"CreditoDaTabela", "CRE", 1, "", "03", "012"},
                                           CasoCartao{"DebitoDaTabela", "DEB", 2, "", "04", "025"},
                                           CasoCartao{"CartaoGenericoCredito", "CRT", 1, "", "03", "012"},
                                           CasoCartao{"CartaoGenericoDebito", "CRT", 2, "", "04", "025"},
                                           CasoCartao{"SemCredenciadoraEhOutras", "CRT", 3, "", "03", "999"},
                                           CasoCartao{"CodigoForaDaListaEhOutras", "DEB", 4, "", "04", "999"},
                                           CasoCartao{"TipoDesconhecidoEhOutros", "CRT", 5, "", "99", ""},
                                           CasoCartao{"TipoAusenteEhOutros", "CRT", 99, "", "99", ""},
                                           CasoCartao{"CreditoSemTabela", "CRE", 99, "", "03", "999"},
                                           CasoCartao{"TefCreditoPelaResposta", "TEF", 0, "C", "03", "012"},
                                           CasoCartao{"TefDebitoPelaResposta", "TEF", 0, "D", "04", "012"},
                                           CasoCartao{"TefSemRespostaEhOutros", "TEF", 0, "", "99", ""}),
                         [](const auto& i) { return std::string(i.param.nome); });

// Weighed goods: the till's line rule ([SISTEMA] TRUNCAR) goes to the unit as indRegra, so
// the unit computes the total the customer paid, whatever the weight and the price.
struct CasoRegra {
    const char* nome;
    bool trunca;
    double qtd;
    int64_t preco;  // cents
};
void PrintTo(const CasoRegra& c, std::ostream* os) { *os << c.nome; }
class RegraDaLinha : public SatTeste, public ::testing::WithParamInterface<CasoRegra> {};

TEST_P(RegraDaLinha, SatCalculaOTotalDoCaixa) {
    const auto& c = GetParam();
    // Prepara writes [SISTEMA] TRUNCAR as S or N, the till's line rule.
    ASSERT_EQ(Prepara(std::string("[SISTEMA]\nTRUNCAR=") + (c.trunca ? "S" : "N") + "\n"), 0);
    ItemSat i;
    i.und = "KG";
    i.qtd = c.qtd;
    i.vnd = Currency::FromCents(c.preco);
    // The expected line total is computed by the till's own rule. For example, 1.001 kg at 5.73 is
    // 5.73573: truncating gives 5.73 and rounding gives 5.74.
    i.tot = produto::RegraU(i.vnd, c.qtd, 3, c.trunca);
    // Cash pays exactly the line total, so vTroco must come out as 0.00.
    SatTeste::Venda(1, {i}, {{"DIN", *i.tot}});
    ASSERT_EQ(CodigoResultado(ecf->ReImprime(1, 1, "S")), 0)
        << (op->mensagens.empty() ? "" : op->mensagens.back().second);
    const std::string xml = XmlGravado(1);
    EXPECT_EQ(Elemento(xml, "indRegra"), c.trunca ? "T" : "A");
    // vProd and vCFe must equal the till's total, formatted as SAT decimal text. This shows that
    // the unit, told the rule through indRegra, arrived at the same amount.
    EXPECT_EQ(Elemento(xml, "vProd"), zorbal::sat::ValorSat(*i.tot)) << xml;
    EXPECT_EQ(Elemento(xml, "vCFe"), zorbal::sat::ValorSat(*i.tot));
    EXPECT_EQ(Elemento(xml, "vTroco"), "0.00");
}

INSTANTIATE_TEST_SUITE_P(Casos, RegraDaLinha,
                         ::testing::Values(CasoRegra{"Trunca1001x573", true, 1.001, 573},
                                           CasoRegra{"Arredonda1001x573", false, 1.001, 573},
                                           CasoRegra{"Trunca0999x1999", true, 0.999, 1999},
                                           CasoRegra{"Arredonda0999x1999", false, 0.999, 1999},
                                           CasoRegra{"Trunca0415x4290", true, 0.415, 4290},
                                           CasoRegra{"Arredonda0415x4290", false, 0.415, 4290},
                                           CasoRegra{"Trunca2345x789", true, 2.345, 789},
                                           CasoRegra{"Arredonda0005x199", false, 0.005, 199},
                                           CasoRegra{"Trunca12345x9999", true, 12.345, 9999}),
                         [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
