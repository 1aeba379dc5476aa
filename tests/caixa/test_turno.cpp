// Shifts, withdrawals, additions, refunds and the fiscal printer's reports, against a real
// installation, the ESC/POS receipt printed to a file and the virtual fiscal printer.
#include "common/FormatFloat.h"
#include "tests/caixa/CaixaTeste.h"
#include "tests/support/DependenciasTeste.h"

namespace caixa_teste {
namespace {

// R150 is 15000 cents, i.e. 150.00, the opening cash amount most tests use; the opening test reads
// it back as 150.0 in PagVal.
const Currency R150 = Currency::FromCents(15000);

// A full opening returns 0 and writes four things: one 'INI' movement with transaction 0, the
// shift's stamp, box 2 and operator 001; an activity row in cdatv000; one day record for
// 2026-03-05 in cdrez000; and the stamp, user and transaction 0 in cdsis000.
TEST_F(Caixa, AberturaGravaMovimentoTurnoDiaESistema) {
    NaoFiscal();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, R150, true), 0);
    EXPECT_EQ(ecf->DHA(), kStamp);
    EXPECT_EQ(ecf->IdCod(), "001");
    EXPECT_EQ(ecf->CodVendedor(), "001");
    EXPECT_EQ(ecf->NomVendedor(), "MARIA");
    auto rs =
        Db().Consulta("select PagTrn,PagDHA,PagDHT,PagVal,PagPdv,PagOpe from cdpag000 where PagEsp='INI'");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->FieldByName("PagTrn").AsInteger(), 0);
    EXPECT_EQ(rs->FieldByName("PagDHA").AsString(), kStamp);
    EXPECT_DOUBLE_EQ(rs->FieldByName("PagVal").AsFloat(), 150.0);
    EXPECT_EQ(rs->FieldByName("PagPdv").AsInteger(), 2);
    EXPECT_EQ(rs->FieldByName("PagOpe").AsString(), "001");
    EXPECT_EQ(Texto("select AtvDHA from cdatv000 where AtvOpe='001'"), kStamp);
    EXPECT_EQ(Conta("select count(*) from cdrez000 where RezDat='20260305'"), 1);
    EXPECT_EQ(Texto("select SisDHA||'|'||SisUsu||'|'||SisTrn from cdsis000"), std::string(kStamp) + "|001|0");
}

// The first shift is closed with an empty operator and a zero amount, and a second one opens at
// 18:00 on the same day. Each opening adds its own 'INI' row, so there are two, but the day record
// is created only once.
TEST_F(Caixa, SegundaAberturaNoDiaNaoDuplicaODia) {
    NaoFiscal();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, R150, true), 0);
    ASSERT_EQ(ecf->IdOper("", "", 0, Currency(), true), 0);
    Relogio(EncodeDateTime(2026, 3, 5, 18, 0, 0));
    ASSERT_EQ(ecf->IdOper("002", "JOAO", 1, Currency(), true), 0);
    EXPECT_EQ(Conta("select count(*) from cdrez000"), 1);
    EXPECT_EQ(Conta("select count(*) from cdpag000 where PagEsp='INI'"), 2);
}

// Closing with an empty code and name and 98765 cents writes a 'FIM' movement. It has the fixed
// transaction 999999, is keyed by the opening stamp, carries the closing clock time in PagDHT, the
// value 987.65 and the shift's operator. It then empties cdatv000 and resets cdsis000 to empty
// stamp, empty user and transaction 0.
TEST_F(Caixa, FechamentoGravaFimELimpaOTurno) {
    NaoFiscal();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, R150, true), 0);
    Relogio(EncodeDateTime(2026, 3, 5, 22, 0, 0));
    ASSERT_EQ(ecf->IdOper("", "", 0, Currency::FromCents(98765), true), 0);
    auto rs = Db().Consulta("select PagTrn,PagDHA,PagDHT,PagVal,PagOpe from cdpag000 where PagEsp='FIM'");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->FieldByName("PagTrn").AsInteger(), 999999);
    EXPECT_EQ(rs->FieldByName("PagDHA").AsString(), kStamp);  // keyed by the shift's stamp
    EXPECT_EQ(rs->FieldByName("PagDHT").AsString(), "20260305220000");
    EXPECT_DOUBLE_EQ(rs->FieldByName("PagVal").AsFloat(), 987.65);
    EXPECT_EQ(rs->FieldByName("PagOpe").AsString(), "001");
    EXPECT_EQ(Conta("select count(*) from cdatv000"), 0);
    EXPECT_EQ(Texto("select SisDHA||'|'||SisUsu||'|'||SisTrn from cdsis000"), "||0");
}

// Passing kRetomaTurno as the amount suspends the shift instead of closing it. A later opening
// with the same value resumes the suspended shift with its stamp and transaction counter, without
// writing a new 'INI'.
TEST_F(Caixa, SuspenderERetomarDevolveOTurnoESuaTransacao) {
    NaoFiscal();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, R150, true), 0);
    // The withdrawal and the refund each take a transaction number, which is why the suspended
    // shift is kept with AtvTrn 2.
    ASSERT_EQ(ecf->FazSangria("TROCO", Currency::FromUnits(10), {"009", "GERENTE", 9}), 0);
    ASSERT_EQ(ecf->FazDevolucao(Currency::FromUnits(3)), 0);
    // Partial closing: the shift stays in cdatv000 with its last transaction.
    ASSERT_EQ(ecf->IdOper("", "", 0, TEcf::kRetomaTurno, true), 0);
    EXPECT_EQ(Conta("select AtvTrn from cdatv000 where AtvOpe='001'"), 2);
    EXPECT_EQ(Conta("select count(*) from cdpag000 where PagEsp='FIM'"), 0);
    EXPECT_EQ(Texto("select SisDHA||'|'||SisUsu from cdsis000"), "|");
    // Another operator works in between.
    Relogio(EncodeDateTime(2026, 3, 5, 16, 0, 0));
    // An empty Currency opens a new shift for operator 002; this shift is then suspended in turn,
    // so two suspended shifts coexist in cdatv000.
    ASSERT_EQ(ecf->IdOper("002", "JOAO", 1, Currency(), true), 0);
    ASSERT_EQ(ecf->IdOper("", "", 0, TEcf::kRetomaTurno, true), 0);
    // The first one comes back to the same shift.
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, TEcf::kRetomaTurno, true), 0);
    EXPECT_EQ(ecf->DHA(), kStamp);
    EXPECT_EQ(Texto("select SisDHA||'|'||SisUsu||'|'||SisTrn from cdsis000"), std::string(kStamp) + "|001|2");
    EXPECT_EQ(Conta("select count(*) from cdpag000 where PagEsp='INI' and PagOpe='001'"), 1);
}

// Resuming when the operator has no suspended shift still returns 0. It leaves the stamp empty and
// writes neither a day record nor any movement.
TEST_F(Caixa, RetomarSemTurnoSuspensoTomaCarimboVazio) {
    NaoFiscal();
    ASSERT_EQ(ecf->IdOper("005", "ANA", 1, TEcf::kRetomaTurno, true), 0);
    EXPECT_EQ(ecf->DHA(), "");
    EXPECT_EQ(Conta("select count(*) from cdrez000"), 0);  // no date, no day record
    EXPECT_EQ(Conta("select count(*) from cdpag000"), 0);
}

// A second TEcf built from the process dependencies is identified with IdEcf. It then calls IdOper
// with the open flag false, which adopts the stamp of the shift already open for 001 and adds no
// row, so only the first 'INI' exists.
TEST_F(Caixa, IdentificarSemAbrirUsaOTurnoAberto) {
    NaoFiscal();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, R150, true), 0);
    auto outro = std::make_unique<TEcf>(DependenciasDoProcesso());
    ASSERT_EQ(outro->IdEcf(), 0);
    ASSERT_EQ(outro->IdOper("001", "MARIA", 2, Currency(), false), 0);
    EXPECT_EQ(outro->DHA(), kStamp);
    EXPECT_EQ(Conta("select count(*) from cdpag000"), 1);
}

// ---- withdrawals and additions --------------------------------------------------------------

struct CasoMovimento {
    // Case name, used both by PrintTo and by the instantiation's name generator, so it must be a
    // valid test-name fragment.
    const char* nome;
    // True runs FazSangria with the reason " EXCESSO "; false runs FazSuprimento with "TROCO".
    bool sangria;
    // Amount in cents; zero and negative values exercise the path where the call does nothing.
    int64_t centavos;
    // Whether the call is expected to write a header, a movement and a receipt; when false, the
    // test only checks that nothing happened.
    bool grava;
};
// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CasoMovimento& c, std::ostream* os) { *os << c.nome; }
class Movimento : public Caixa, public ::testing::WithParamInterface<CasoMovimento> {};

TEST_P(Movimento, GravaCabecalhoMovimentoEImprimeOComprovante) {
    const auto& c = GetParam();
    NaoFiscal();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, R150, true), 0);
    const TIdOper aut{"009", "JOSÉ GERENTE", 9};
    const Currency v = Currency::FromCents(c.centavos);
    // The authorizer's code 009 ends up as the header's PagVen and as the movement's PagOpe, while
    // the header's PagOpe stays the shift operator 001.
    const int r = c.sangria ? ecf->FazSangria(" EXCESSO ", v, aut) : ecf->FazSuprimento("TROCO", v, aut);
    EXPECT_EQ(r, 0);
    const std::string esp = c.sangria ? "SAN" : "SUP";
    // Non-positive amounts still return 0 but write no header and no movement, leave SisTrn at 0
    // and print no receipt.
    if (!c.grava) {
        EXPECT_EQ(Conta("select count(*) from cdcup00c"), 0);
        EXPECT_EQ(Conta("select count(*) from cdpag000 where PagEsp=?", {esp}), 0);
        EXPECT_EQ(Conta("select SisTrn from cdsis000"), 0);
        EXPECT_EQ(Recibo(), "");
        return;
    }
    auto cab = Db().Consulta("select PagTrn,PagDHA,PagOpe,PagTip,PagVen,PagTot,PagPdv from cdcup00c");
    ASSERT_EQ(cab->RecordCount(), 1);
    EXPECT_EQ(cab->FieldByName("PagTrn").AsInteger(), 1);
    EXPECT_EQ(cab->FieldByName("PagDHA").AsString(), kStamp);
    EXPECT_EQ(cab->FieldByName("PagOpe").AsString(), "001");
    EXPECT_EQ(cab->FieldByName("PagTip").AsString(), c.sangria ? "S" : "U");
    EXPECT_EQ(cab->FieldByName("PagVen").AsString(), "009");
    EXPECT_DOUBLE_EQ(cab->FieldByName("PagTot").AsFloat(), double(c.centavos) / 100);
    auto mov = Db().Consulta("select PagTrn,PagNom,PagVal,PagOpe,PagTot from cdpag000 where PagEsp=?", {esp});
    ASSERT_EQ(mov->RecordCount(), 1);
    EXPECT_EQ(mov->FieldByName("PagTrn").AsInteger(), 1);
    // The reason is stored exactly as given, with its surrounding spaces, while the receipt prints
    // it trimmed after "Motivo".
    EXPECT_EQ(mov->FieldByName("PagNom").AsString(), c.sangria ? " EXCESSO " : "TROCO");
    EXPECT_DOUBLE_EQ(mov->FieldByName("PagVal").AsFloat(), double(c.centavos) / 100);
    EXPECT_EQ(mov->FieldByName("PagOpe").AsString(), "009");
    EXPECT_EQ(ecf->Trn(), 1);
    EXPECT_EQ(Conta("select SisTrn from cdsis000"), 1);

    const std::string txt = Recibo();
    const std::string tipo = c.sangria ? "SANGRIA" : "SUPRIMENTO";
    EXPECT_NE(txt.find("       *** COMPROVANTE DE " + tipo + " ***"), std::string::npos) << txt;
    EXPECT_NE(txt.find("EFETUADO " + tipo + " EM 05-03-2026 as 14:30:15"), std::string::npos) << txt;
    // The expected amount uses the same FormatFloat mask as the receipt, so the 123456-cent case
    // checks 1234.56 with its thousands grouping.
    EXPECT_NE(txt.find(std::string(c.sangria ? "Valor da Sangria : R$ " : "Valor Suprimento : R$ ") +
                       FormatFloat("###,###0.00", v)),
              std::string::npos)
        << txt;
    EXPECT_NE(txt.find(std::string("Motivo         : ") + (c.sangria ? "EXCESSO" : "TROCO")),
              std::string::npos);
    EXPECT_NE(txt.find(std::string(14, ' ') + std::string(12, '_')), std::string::npos);  // "JOSÉ GERENTE"
    EXPECT_NE(txt.find("RESPONSAVEL : JOSÉ GERENTE"), std::string::npos);
}

// Six cases: the zero and negative withdrawals and the zero addition must do nothing, and the
// other three must record. The lambda names each generated test after nome.
INSTANTIATE_TEST_SUITE_P(Casos, Movimento,
                         ::testing::Values(CasoMovimento{"SangriaZeroNadaFaz", true, 0, false},
                                           CasoMovimento{"SangriaNegativaNadaFaz", true, -500, false},
                                           CasoMovimento{"Sangria", true, 2550, true},
                                           CasoMovimento{"SangriaComMilhar", true, 123456, true},
                                           CasoMovimento{"SuprimentoZeroNadaFaz", false, 0, false},
                                           CasoMovimento{"Suprimento", false, 5000, true}),
                         [](const auto& i) { return std::string(i.param.nome); });

// This simulates another connection: it advances SisTrn and writes header 1 behind this TEcf's
// back. The withdrawal must then take number 2 and leave the sale's header untouched.
TEST_F(Caixa, SangriaNuncaSobrescreveUmaVendaGravadaPorOutraConexao) {
    NaoFiscal();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, R150, true), 0);
    // A sale opened through another connection took transaction 1.
    Db().Executa("update cdsis000 set SisTrn=SisTrn+1");
    Db().Executa("insert into cdcup00c (PagTrn,PagDHA,PagPdv,PagTip,PagTot) values (1,?,2,'V',77)", {kStamp});
    ASSERT_EQ(ecf->FazSangria("EXCESSO", Currency::FromUnits(20), {"009", "GERENTE", 9}), 0);
    // PagTot reads back as 77.0 through the concatenation, so the column keeps the value as a
    // real.
    EXPECT_EQ(Texto("select PagTip||PagTot from cdcup00c where PagTrn=1"), "V77.0");
    EXPECT_EQ(Texto("select PagTip from cdcup00c where PagTrn=2"), "S");
}

// The trigger aborts every insert into cdpag000. Each of the three movements therefore returns -1,
// keeps no header, does not advance SisTrn, prints nothing and tells the operator one message,
// giving three in total.
TEST_F(Caixa, BancoQueRecusaOMovimentoNaoGravaNemImprime) {
    NaoFiscal();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, R150, true), 0);
    Db().Executa(
        "create trigger somente_leitura before insert on cdpag000 begin select raise(abort, 'somente "
        "leitura'); end");
    EXPECT_EQ(ecf->FazSangria("EXCESSO", Currency::FromUnits(20), {"009", "GERENTE", 9}), -1);
    EXPECT_EQ(ecf->FazSuprimento("TROCO", Currency::FromUnits(20), {"009", "GERENTE", 9}), -1);
    EXPECT_EQ(ecf->FazDevolucao(Currency::FromUnits(5)), -1);
    EXPECT_EQ(Conta("select count(*) from cdcup00c"), 0);  // the header went with the movement
    EXPECT_EQ(Conta("select SisTrn from cdsis000"), 0);    // and the number with them
    EXPECT_EQ(Recibo(), "");
    ASSERT_EQ(op->mensagens.size(), 3u);
    EXPECT_EQ(op->mensagens[0].first, "ERRO GRAVANDO SANGRIA !!!");
    // A shift that cannot be closed stays open.
    EXPECT_EQ(ecf->IdOper("", "", 0, Currency::FromUnits(1), true), -1);
    EXPECT_EQ(Texto("select SisUsu from cdsis000"), "001");
    EXPECT_EQ(Conta("select count(*) from cdatv000"), 1);
}

// A refund writes only its 'DEV' movement, under the shift operator and the next transaction. A
// zero refund returns 0 and writes nothing.
TEST_F(Caixa, DevolucaoGravaSoOMovimento) {
    NaoFiscal();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, R150, true), 0);
    EXPECT_EQ(ecf->FazDevolucao(Currency()), 0);
    EXPECT_EQ(Conta("select count(*) from cdpag000 where PagEsp='DEV'"), 0);
    ASSERT_EQ(ecf->FazDevolucao(Currency::FromCents(1999)), 0);
    auto rs = Db().Consulta("select PagTrn,PagVal,PagOpe from cdpag000 where PagEsp='DEV'");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->FieldByName("PagTrn").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(rs->FieldByName("PagVal").AsFloat(), 19.99);
    EXPECT_EQ(rs->FieldByName("PagOpe").AsString(), "001");
    EXPECT_EQ(Conta("select count(*) from cdcup00c"), 0);
    EXPECT_EQ(Recibo(), "");
}

// ---- the fiscal printer's reports -----------------------------------------------------------

TEST_F(Caixa, ReducaoZFechaODiaEOsTurnos) {
    // With the virtual fiscal printer, a Z reduction does several things at once. It locks the
    // printer and prints the report. It marks the day closed with RezFec 'S', removes every shift
    // from cdatv000, resets cdsis000 and drops IdNiv to 0.
    Fiscal();
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, R150, true), 0);
    ASSERT_EQ(ecf->ReducaoZ(), 0);
    EXPECT_EQ(ecf->EcfDriver()->Estado(), EstadoECF::Bloqueada);
    EXPECT_NE(ImpressoFiscal().find("REDUÇÃO Z"), std::string::npos);
    EXPECT_EQ(Texto("select RezFec from cdrez000 where RezDat='20260305'"), "S");
    EXPECT_EQ(Conta("select count(*) from cdatv000"), 0);
    EXPECT_EQ(Texto("select SisDHA||'|'||SisUsu||'|'||SisTrn from cdsis000"), "||0");
    EXPECT_EQ(ecf->IdNiv(), 0);
    // The day is locked: a second one is refused by the printer and told.
    EXPECT_EQ(ecf->ReducaoZ(), 1);
    EXPECT_FALSE(op->mensagens.empty());
}

TEST_F(Caixa, ReducaoZSemImpressoraFiscalSoFechaOsTurnos) {
    // The non-fiscal device starts in state 21, both from its configuration and through SetOnLine.
    // After a Z, OnLine and FOB read 25, and the shifts are closed as with a fiscal printer.
    NaoFiscal("[NCF]\nESTADO INICIAL=21\n");
    ecf->SetOnLine(21);
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, R150, true), 0);
    ASSERT_EQ(ecf->ReducaoZ(), 0);
    EXPECT_EQ(ecf->OnLine(), 25);
    EXPECT_EQ(ecf->FOB(), 25);
    EXPECT_EQ(Conta("select count(*) from cdatv000"), 0);
    EXPECT_EQ(Texto("select SisUsu from cdsis000"), "");
}

TEST_F(Caixa, LeituraXEMemoriaFiscal) {
    Fiscal();
    ASSERT_EQ(ecf->LeituraX(), 0);
    EXPECT_NE(ImpressoFiscal().find("LEITURA X"), std::string::npos);
    const std::string arq = Caminhos::Tmp() + "lmf.txt";
    // A named file with the "Simplificada" type makes the fiscal-memory reading write that file.
    ASSERT_EQ(ecf->LeituraMemFiscal(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 5), "Simplificada", arq), 0);
    EXPECT_TRUE(std::filesystem::exists(arq));
    // With an empty file name and type "C", the reading goes to the printer, where its heading
    // appears.
    ASSERT_EQ(ecf->LeituraMemFiscal(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 5), "C", ""), 0);
    EXPECT_NE(ImpressoFiscal().find("LEITURA DA MEMÓRIA FISCAL"), std::string::npos);
}

TEST_F(Caixa, HorarioDeVerao) {
    Fiscal();
    const bool antes = ecf->HorVerao();
    // MudaHorVerao toggles the printer's daylight-saving flag, so the test only compares the flag
    // with its own earlier value.
    ASSERT_EQ(ecf->MudaHorVerao(), 0);
    EXPECT_NE(ecf->HorVerao(), antes);
}

TEST_F(Caixa, RelatoriosSemImpressoraFiscalNadaFazem) {
    // Without a fiscal printer, each report returns 0 without acting: no file is created, the flag
    // stays false and no receipt is printed.
    NaoFiscal();
    EXPECT_EQ(ecf->LeituraX(), 0);
    EXPECT_EQ(
        ecf->LeituraMemFiscal(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 5), "S", Caminhos::Tmp() + "x"), 0);
    EXPECT_FALSE(std::filesystem::exists(Caminhos::Tmp() + "x"));
    EXPECT_FALSE(ecf->HorVerao());
    EXPECT_EQ(Recibo(), "");
}

}  // namespace
}  // namespace caixa_teste

namespace caixa_teste {
namespace {

// Screen double that keeps the sale lines in order. CupVndLimpa empties them, so after a reload
// only the loaded sale's lines remain.
class TelaTeste : public ITelaVenda {
  public:
    std::vector<std::string> linhas;
    void CupVndAdiciona(const std::string& l) override { linhas.push_back(l); }
    void CupVndLimpa() override { linhas.clear(); }
};

TEST_F(Caixa, TrocaCaixaRecarregaAVendaAbertaDoCaixa) {
    // MULTI=SIM enables several boxes per terminal.
    NaoFiscal("[SISTEMA]\nMULTI=SIM\n");
    auto tela = std::make_shared<TelaTeste>();
    ecf->DefineTela(tela);
    ASSERT_EQ(ecf->IdOper("001", "MARIA", 2, Currency(), true), 0);
    // Three items go into box 2's sale number 5 under the shift stamp. Item 1 is 2 UN at 10 (total
    // 20). Items 2 and 3 are 0.5 UN at 10 (total 5 each), and item 3 is marked as returned.
    for (int seq : {1, 2, 3})
        Db().Executa(
            "insert into cdcup00d (CupPdv,CupDHA,CupTrn,CupSeq,CupCod,CupDsc,CupQtd,CupUnd,CupVnd,CupTot,"
            "CupTip,CupImpFed,CupImpEst,CupImpMun,CupDev) values "
            "(2,?,5,?,789,'ARROZ',?,'UN',10,?,'N',10,0,0,?)",
            {kStamp, seq, seq == 1 ? 2.0 : 0.5, seq == 1 ? 20.0 : 5.0, seq == 3 ? "S" : "N"});
    // SetTrn acts on the current box, so box 2 is selected long enough to give it transaction 5
    // before box 1 becomes current again.
    ecf->SetCaixa(2);
    ecf->SetTrn(5);
    ecf->SetCaixa(1);
    EXPECT_EQ(ecf->TrocaCaixa(2), 2);
    EXPECT_EQ(ecf->Trn(), 5);
    // The total is 20 + 5 = 25, with item 3's 5 left out, while Itens still counts all three. The
    // nine screen lines give three per item, as indices 1 and 4 show.
    EXPECT_EQ(ecf->TotCup(), Currency::FromUnits(25));  // the returned item is shown, not counted
    EXPECT_EQ(ecf->Itens(), 3);
    ASSERT_EQ(tela->linhas.size(), 9u);
    EXPECT_EQ(tela->linhas[1], "2 UN 10,00 = 20,00");
    EXPECT_EQ(tela->linhas[4], "0,500 UN 10,00 = 5,00");
    // 0 keeps the current box and reloads it.
    EXPECT_EQ(ecf->TrocaCaixa(0), 2);
    EXPECT_EQ(ecf->TotCup(), Currency::FromUnits(25));
    // Box 1 has no open sale, so switching to it yields transaction 0 and an empty total.
    EXPECT_EQ(ecf->TrocaCaixa(1), 1);
    EXPECT_EQ(ecf->Trn(), 0);
    EXPECT_EQ(ecf->TotCup(), Currency());
}

}  // namespace
}  // namespace caixa_teste
