// The technical menu's fiscal-printer entries over the virtual fiscal printer —
// "LEITURA MEMORIA FISCAL", "MUDAR HORARIO DE VERÃO", "PROGRAMAR FORMAS PAGTO" — and the
// operation menu's "REINDEX BCO DADOS": what is printed, written or stored in the
// printer, what the operator is told, and the printer refusing.
#include <filesystem>

#include "tests/menus/MenuTeste.h"

namespace menus_teste {
namespace {

namespace fs = std::filesystem;

// A coupon left open on the printer: it refuses reports and programming until it is closed.
void CupomAberto(TEcf& ecf) { ecf.EcfDriver()->AbreCupom("", "", ""); }

// The fixed path at the installation root where a reading saved to file is expected. Its name
// carries the period given in the dates answer.
std::string ArquivoLMF() {
    return Caminhos::Raiz() + "/LMF-BE091010100011223344-de 01-03-2026 a 05-03-2026.txt";
}

// ---- "LEITURA MEMORIA FISCAL" ----------------------------------------------------------------

struct CasoLMF {
    const char* nome;
    // Whether the dates dialog is accepted; false means nothing is printed or saved, whatever the
    // other flags say.
    bool ok;
    // Chooses the simplified reading instead of the complete one.
    bool simplificado;
    // Saves the reading to a file instead of printing it.
    bool arquivo;
    const char* impresso;  // the kind line on the printout; empty: nothing printed
    const char* gravado;   // the kind line in the file; empty: no file
};
class LeituraMemoria : public MenuTeste, public ::testing::WithParamInterface<CasoLMF> {};

// The dates answer holds, in order, the accepted flag, the start, the end, the simplified flag and
// the file flag.
TEST_P(LeituraMemoria, ImprimeOuGravaOPeriodo) {
    const auto& c = GetParam();
    MenuFiscal();
    // Snapshot of the printout so far; only what is appended after it is examined.
    const std::string antes = ImpressoFiscal();
    opm->datas.push_back({c.ok, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 5), c.simplificado, c.arquivo});

    EXPECT_TRUE(Roda(2, "LEITURA MEMORIA FISCAL"));

    // The dates answer is used up in every case, including the refused one.
    EXPECT_TRUE(opm->datas.empty());
    EXPECT_TRUE(Avisos().empty());
    EXPECT_EQ(tela.eventos, (Lista{"msg ", "fim"}));
    const std::string novo = ImpressoFiscal().substr(antes.size());
    if (*c.impresso) {
        const auto p = novo.find("LEITURA DA MEMÓRIA FISCAL");
        ASSERT_NE(p, std::string::npos) << novo;
        // The kind line is searched only after the title, so a match earlier in the printout does
        // not count.
        EXPECT_NE(novo.find(c.impresso, p), std::string::npos) << novo;
        // The printed period uses slashes, unlike the dashes in the file name.
        EXPECT_NE(novo.find("01/03/2026 A 05/03/2026"), std::string::npos) << novo;
    } else {
        EXPECT_EQ(novo.find("LEITURA DA MEMÓRIA FISCAL"), std::string::npos) << novo;
    }
    if (*c.gravado) {
        // ASSERT stops the case here, so the file is never read when it is missing.
        ASSERT_TRUE(fs::exists(ArquivoLMF()));
        const std::string txt = LeArquivo(ArquivoLMF());
        EXPECT_NE(txt.find("LEITURA DA MEMÓRIA FISCAL"), std::string::npos) << txt;
        EXPECT_NE(txt.find(c.gravado), std::string::npos) << txt;
    } else {
        EXPECT_FALSE(fs::exists(ArquivoLMF()));
    }
}
// The file cases print nothing. The refused dialog neither prints nor saves, even with both flags
// set.
INSTANTIATE_TEST_SUITE_P(
    Casos, LeituraMemoria,
    ::testing::Values(CasoLMF{"ImpressaCompleta", true, false, false, "COMPLETA", ""},
                      CasoLMF{"ImpressaSimplificada", true, true, false, "SIMPLIFICADA", ""},
                      CasoLMF{"ArquivoCompleto", true, false, true, "", "COMPLETA"},
                      CasoLMF{"ArquivoSimplificado", true, true, true, "", "SIMPLIFICADA"},
                      CasoLMF{"DialogoRecusado", false, true, true, "", ""}),
    [](const auto& i) { return std::string(i.param.nome); });

// With a coupon open, the reading is refused and the operator is warned. No file is written even
// though one was asked for, and the screen calls are unchanged.
TEST_F(MenuTeste, LeituraMemoriaComCupomAbertoEAvisadaSemArquivo) {
    MenuFiscal();
    CupomAberto(*ecf);
    opm->datas.push_back({true, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 5), true, true});

    EXPECT_TRUE(Roda(2, "LEITURA MEMORIA FISCAL"));

    EXPECT_EQ(Avisos(), (Lista{"ERRO NA LEITURA DA MEMORIA FISCAL !!!"}));
    EXPECT_FALSE(fs::exists(ArquivoLMF()));
    EXPECT_EQ(tela.eventos, (Lista{"msg ", "fim"}));
}

// ---- "MUDAR HORARIO DE VERÃO" ----------------------------------------------------------------

TEST_F(MenuTeste, HorarioDeVeraoLigaEDesligaNaImpressora) {
    // Starting from off, each run toggles the setting: first on, then off. Each run has its own
    // message and is stored in the printer's memory.
    MenuFiscal();
    ASSERT_FALSE(ecf->HorVerao());
    struct Passo {
        const char* mensagem;
        bool verao;
    };
    // The messages are compared exactly, spacing included.
    for (const Passo& p : {Passo{"A impressora agora  está em Horário de Verão", true},
                           Passo{"A impressora agora não está em Horário de Verão", false}}) {
        SCOPED_TRACE(p.mensagem);
        // The records are cleared on each pass so that each checks only its own message and calls.
        opm->mensagens.clear();
        tela.eventos.clear();
        EXPECT_TRUE(Roda(2, "MUDAR HORARIO DE VERÃO"));
        EXPECT_EQ(Avisos(), (Lista{p.mensagem}));
        EXPECT_EQ(tela.eventos, (Lista{"msg ", "fim"}));
        EXPECT_EQ(Impressora()->HorarioVerao(), p.verao);  // kept in the printer's memory
    }
}

// With a coupon open, the change is refused with two messages, and neither the core nor the
// printer's memory turns on.
TEST_F(MenuTeste, HorarioDeVeraoComMovimentoERecusado) {
    MenuFiscal();
    CupomAberto(*ecf);

    EXPECT_TRUE(Roda(2, "MUDAR HORARIO DE VERÃO"));

    EXPECT_EQ(Avisos(),
              (Lista{"ERRO MUDANDO HORARIO DE VERAO !!!", "Problemas ao alterar o horário de verão"}));
    EXPECT_FALSE(ecf->HorVerao());
    EXPECT_FALSE(Impressora()->HorarioVerao());
}

// ---- "PROGRAMAR FORMAS PAGTO" ----------------------------------------------------------------

// The names of the system record as installed: cheque, card, current account, ticket.
const Lista kFormasInstaladas = {"Cheque", "Cartao", "Conta Cliente", "Ticket"};

// Six forms are named once the crediário and boleto names are set; the promissory note stays empty
// and is skipped. Each programmed name is then found in the printer by its description.
TEST_F(MenuTeste, ProgramarFormasCadastraOsNomesDoSistema) {
    MenuFiscal();
    DM().Faz("update cdsis000 set SisPagCrd=?,SisPagBol=?", {"Crediario", "Boleto"});
    // Makes the core read the updated system record again, so the entry sees the two new names.
    DM().AtualizaSis();
    const Lista sucesso = {"Pagamento em cheque cadastrado com sucesso",
                           "Pagamento em Cartão POS cadastrado com sucesso",
                           "Pagamento em Conta Corrente cadastrado com sucesso",
                           "Pagamento em Crediário cadastrado com sucesso",
                           "Pagamento em Ticket cadastrado com sucesso",
                           "Pagamento em Boleto cadastrado com sucesso"};

    EXPECT_TRUE(Roda(2, "PROGRAMAR FORMAS PAGTO"));

    EXPECT_EQ(Avisos(), sucesso);  // the empty promissory note is skipped
    EXPECT_EQ(tela.eventos, (Lista{"msg ", "fim"}));
    auto impressora = Impressora();
    Lista todas = kFormasInstaladas;
    todas.insert(todas.end(), {"Crediario", "Boleto"});
    for (auto& f : todas) EXPECT_TRUE(impressora->AchaFPGDescricao(f).has_value()) << f;
    // Count kept for the second run, which reports success again but must add no forms.
    const size_t programadas = impressora->FormasPagamento().size();

    // Again: the names are there already; nothing is programmed twice.
    opm->mensagens.clear();
    EXPECT_TRUE(Roda(2, "PROGRAMAR FORMAS PAGTO"));
    EXPECT_EQ(Avisos(), sucesso);
    EXPECT_EQ(Impressora()->FormasPagamento().size(), programadas);
}

// With a coupon open, each non-empty new name fails with a "não cadastro" message and none reaches
// the printer.
TEST_F(MenuTeste, ProgramarFormasComCupomAbertoNadaCadastra) {
    MenuFiscal();
    // Names the printer does not have yet (start-up programs the installed ones).
    DM().Faz("update cdsis000 set SisPagChq=?,SisPagCrt=?,SisPagCor=?,SisPagTkt=?",
             {"Cheque Pre", "Cartao POS", "", "Vale"});
    DM().AtualizaSis();
    CupomAberto(*ecf);

    EXPECT_TRUE(Roda(2, "PROGRAMAR FORMAS PAGTO"));

    EXPECT_EQ(Avisos(), (Lista{"Pagamento em cheque não cadastro", "Pagamento em Cartão POS não cadastro",
                               "Pagamento em Ticket não cadastro"}));
    EXPECT_EQ(tela.eventos, (Lista{"msg ", "fim"}));
    auto impressora = Impressora();
    for (const char* f : {"Cheque Pre", "Cartao POS", "Vale"})
        EXPECT_FALSE(impressora->AchaFPGDescricao(f).has_value()) << f;
}

// With TEF configured, a CARTAO TEF form is programmed right after the POS card, and its success
// message has its own wording.
TEST_F(MenuTeste, ProgramarFormasComTefCadastraCartaoTef) {
    MenuFiscal("[TEF]\nTIPO=TEFDIAL\n");
    ASSERT_TRUE(ecf->TemTef());

    EXPECT_TRUE(Roda(2, "PROGRAMAR FORMAS PAGTO"));

    EXPECT_EQ(
        Avisos(),
        (Lista{"Pagamento em cheque cadastrado com sucesso", "Pagamento em Cartão POS cadastrado com sucesso",
               "Pagamento em Cartao TEF com sucesso", "Pagamento em Conta Corrente cadastrado com sucesso",
               "Pagamento em Ticket cadastrado com sucesso"}));
    EXPECT_TRUE(Impressora()->AchaFPGDescricao("CARTAO TEF").has_value());
}

// ---- "REINDEX BCO DADOS" ---------------------------------------------------------------------

struct CasoReindex {
    const char* nome;
    // OnLine value set before the run.
    int antes;
    // Value expected afterwards for both OnLine and FOB.
    int depois;
};
class Reindex : public MenuTeste, public ::testing::WithParamInterface<CasoReindex> {};

// REINDEX compacts the database, leaves the free list empty, switches the state value and reads
// the system record again, while the open shift and its rows stay in place.
TEST_P(Reindex, CompactaOBancoETrocaOEstado) {
    MenuNaoFiscal("[MENU]\nBANCO DE DADOS=S\n");
    AbreCaixa("001", "MARIA", Currency::FromUnits(150));
    // Free pages left behind by a dropped table.
    Db().Executa("create table lixo (x text)");
    // 200 rows of 500 bytes fill many pages, so dropping the table leaves a non-empty free list.
    for (int i = 0; i < 200; ++i) Db().Executa("insert into lixo values (?)", {std::string(500, 'x')});
    Db().Executa("drop table lixo");
    // Without free pages, the check that they vanish would prove nothing.
    ASSERT_GT(Conta("pragma freelist_count"), 0);
    ecf->SetOnLine(GetParam().antes);
    // FOB starts at 0, so it is clear that the run sets it to the new value.
    ecf->SetFOB(0);

    EXPECT_TRUE(Roda(1, "REINDEX BCO DADOS"));

    EXPECT_EQ(Conta("pragma freelist_count"), 0);
    EXPECT_EQ(ecf->OnLine(), GetParam().depois);
    EXPECT_EQ(ecf->FOB(), GetParam().depois);
    EXPECT_EQ(tela.eventos, (Lista{"msg ", "fim"}));
    EXPECT_TRUE(Avisos().empty());
    // The stored movements are all there and the system record is read again.
    EXPECT_EQ(Texto("select PagEsp||'|'||PagVal from cdpag000"), "INI|150.0");
    EXPECT_EQ(DM().SisPag("CHQ"), "Cheque");
    // The shift is still open after the run.
    EXPECT_EQ(menu->FazSubMenu(1, 0)[0], "FECHAR CAIXA");
}
// 21 and 25 swap with each other, and 99 also lands on 21.
INSTANTIATE_TEST_SUITE_P(Estados, Reindex,
                         ::testing::Values(CasoReindex{"De21Para25", 21, 25},
                                           CasoReindex{"De25Para21", 25, 21},
                                           CasoReindex{"De99Para21", 99, 21}),
                         [](const auto& i) { return std::string(i.param.nome); });

// Without the [MENU] database key, the entry is left out of menu 1.
TEST_F(MenuTeste, ReindexSoComAChaveDoMenu) {
    MenuNaoFiscal();
    AbreCaixa("001", "MARIA", Currency::FromUnits(150));
    const Lista l = menu->FazSubMenu(1, 0);
    EXPECT_EQ(std::find(l.begin(), l.end(), "REINDEX BCO DADOS"), l.end());
}

// ---- the technical entries belong to the fiscal printer ----------------------------------

TEST_F(MenuTeste, SemImpressoraFiscalNaoHaEntradasTecnicas) {
    // Menu 2 has no entries when no fiscal printer is configured.
    MenuNaoFiscal();
    EXPECT_TRUE(menu->FazSubMenu(2, 0).empty());
}

}  // namespace
}  // namespace menus_teste
