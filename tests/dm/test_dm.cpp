// The data module on a real installation: generic operations and their error
// files, the text log, the SAT signature pick-up, the NFC-e counter, the branch
// record, pending customer movements and the back-office hooks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "common/DateTime.h"
#include "common/Paths.h"
#include "common/ports/ISistema.h"
#include "store/EDatabaseError.h"
#include "store/uDM.h"
#include "tests/support/Instalacao.h"

namespace fs = std::filesystem;

namespace {
// A clock that stays at one instant, so error file names and log lines built from the current time
// are known in advance.
class RelogioFixo : public ISistema {
  public:
    explicit RelogioFixo(TDateTime t) : t_(ParaTimePoint(t)) {}
    std::chrono::system_clock::time_point Agora() const override { return t_; }

  private:
    std::chrono::system_clock::time_point t_;
};

// Reads a whole file in binary, keeping CR and LF as written. A file that cannot be opened gives
// an empty string.
std::string le(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class DMTeste : public ::testing::Test {
  protected:
    // The clock is installed before the TDM is built, so anything the module stamps uses the fixed
    // time.
    void SetUp() override {
        DefineSistema(std::make_shared<RelogioFixo>(EncodeDateTime(2024, 3, 7, 14, 5, 9)));
        dm = std::make_unique<TDM>();
    }
    // The module is destroyed first and the clock cleared after, the reverse of SetUp.
    void TearDown() override {
        dm.reset();
        DefineSistema(nullptr);
    }
    // Built with the fixture before SetUp runs, so the installation exists before the module is
    // created.
    InstalacaoTeste inst;
    std::unique_ptr<TDM> dm;
};
}  // namespace

TEST_F(DMTeste, FazGeralAndFazInternoAnswerZeroOrMinusOneAndKeepRowsReadable) {
    struct Caso {
        const char* sql;
        char modo;
        int esperado;
    };
    // Both calls answer 0 on success and -1 on any failure, in both modes, whether the table is
    // missing or the text is not SQL.
    const Caso casos[] = {
        {"update cdsis000 set SisMod=3", 'E', 0},
        {"select SisMod from cdsis000", 'A', 0},
        {"select nada from naoexiste", 'A', -1},
        {"update naoexiste set x=1", 'E', -1},
        {"isto nao e sql", 'E', -1},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(dm->FazGeral(c.sql, c.modo), c.esperado) << c.sql;
        EXPECT_EQ(dm->FazInterno(c.sql, c.modo), c.esperado) << c.sql;
    }
    // The parameter overload leaves its row open in qrGeral for reading.
    ASSERT_EQ(dm->FazGeral("select SisMod from cdsis000 where SisMod=?", {3}, 'A'), 0);
    EXPECT_EQ(dm->qrGeral.FieldByName("SisMod").AsInteger(), 3);
    // Nothing logged by these two.
    EXPECT_TRUE(fs::is_empty(Caminhos::Log()));
}

TEST_F(DMTeste, FazCountsDuplicateAsSuccessButStillWritesTheErrorFile) {
    ASSERT_TRUE(dm->Faz("create table t (a integer primary key, b text)"));
    ASSERT_TRUE(dm->Faz("insert into t values (1,'x')"));
    // Faz answers true for the duplicate key even though the insert failed, yet the SQL and the
    // error are still written.
    EXPECT_TRUE(dm->Faz("insert into t values (1,'y')"));
    // The error file name carries the fixed clock's day, month, two-digit year and time, so both
    // failures in the same second share it.
    const std::string arq = Caminhos::Log() + "Dat070324140509.err";
    std::string conteudo = le(arq);
    EXPECT_NE(conteudo.find("insert into t values (1,'y')\n"), std::string::npos) << conteudo;
    EXPECT_NE(conteudo.find("Erro : UNIQUE constraint failed"), std::string::npos) << conteudo;

    // Another failure in the same second goes after the first, which stays.
    EXPECT_FALSE(dm->Faz("insert into naoexiste values (1)"));
    conteudo = le(arq);
    EXPECT_NE(conteudo.find("insert into t values (1,'y')"), std::string::npos);
    EXPECT_NE(conteudo.find("insert into naoexiste values (1)\nErro : no such table: naoexiste\n"),
              std::string::npos)
        << conteudo;
}

TEST_F(DMTeste, FazConsultWritesCnsFileOnFailure) {
    EXPECT_TRUE(dm->FazConsult("select * from cdsis000"));
    EXPECT_EQ(dm->qrConsult.RecordCount(), 1);
    // On failure, the .cns file gets the SQL exactly as written, placeholder included, followed by
    // the error line. The bound value is not written.
    EXPECT_FALSE(dm->FazConsult("select * from naoexiste where a=?", {"x"}));
    std::string conteudo = le(Caminhos::Log() + "err070324140509.cns");
    EXPECT_EQ(conteudo, "select * from naoexiste where a=?\nErro : no such table: naoexiste\n");
}

TEST_F(DMTeste, FazRTxIsSilentAndFazConsRTxRaises) {
    // FazRTx reports success as a bool and fails quietly with false.
    EXPECT_TRUE(dm->FazRTx("update cdsis000 set SisChk=?", {"20240307"}));
    EXPECT_FALSE(dm->FazRTx("update naoexiste set a=1"));
    // FazConsRTx throws instead of returning a status, and on success its row is read from
    // qrConsRTx. Neither call writes to the log folder.
    EXPECT_THROW(dm->FazConsRTx("select * from naoexiste"), EDatabaseError);
    dm->FazConsRTx("select SisChk from cdsis000");
    EXPECT_EQ(dm->qrConsRTx.FieldByName("SisChk").AsString(), "20240307");
    EXPECT_TRUE(fs::is_empty(Caminhos::Log()));
}

TEST_F(DMTeste, BoundValuesAreNeverSql) {
    // The quote, semicolon, comment marker and LIKE wildcards go through as bound values and are
    // read back unchanged.
    const std::string perigoso = "D'Ávila; drop table cdusu000; -- 50% _x_";
    ASSERT_TRUE(dm->Faz("insert into cdusu000 (UsuCod,UsuNom) values (?,?)", {"01", perigoso}));
    ASSERT_TRUE(dm->FazConsult("select UsuNom from cdusu000 where UsuNom=?", {perigoso}));
    ASSERT_FALSE(dm->qrConsult.Eof());
    EXPECT_EQ(dm->qrConsult.FieldByName("UsuNom").AsString(), perigoso);
}

TEST_F(DMTeste, PegaProxNFCAdvancesTheStoredCounter) {
    // Each draw adds one to SisNFC and returns the new value: with 41 stored, the draw gives 42,
    // and 42 is what stays stored.
    ASSERT_TRUE(dm->Faz("update cdsis000 set SisNFC=41"));
    EXPECT_EQ(dm->PegaProxNFC(), 42);
    ASSERT_TRUE(dm->FazConsult("select SisNFC from cdsis000"));
    EXPECT_EQ(dm->qrConsult.FieldByName("SisNFC").AsInteger(), 42);
}

TEST_F(DMTeste, PegaProxNFCNeverHandsOutANumberTwiceAcrossConnections) {
    // Two terminals' modules (each its own connection) drawing at the same time.
    constexpr int kPorModulo = 150;
    std::vector<int> a, b;
    // Each thread opens its own TDM, so the two draw through separate connections against the same
    // stored counter.
    auto tira = [](std::vector<int>& destino) {
        TDM outro;
        for (int i = 0; i < kPorModulo; ++i) destino.push_back(outro.PegaProxNFC());
    };
    std::thread t1(tira, std::ref(a)), t2(tira, std::ref(b));
    t1.join();
    t2.join();
    std::set<int> todos(a.begin(), a.end());
    todos.insert(b.begin(), b.end());
    // Getting 300 distinct numbers from 300 draws means none was repeated, and the stored counter
    // ending at 300 means no draw was lost.
    EXPECT_EQ(todos.size(), size_t(2 * kPorModulo));
    EXPECT_EQ(dm->SisNFC(), 2 * kPorModulo);
}

TEST_F(DMTeste, TemMovPendCountsOnlyUntransferredAccountMovements) {
    struct Linha {
        int cli;
        const char* tip;
        const char* esp;
        double val;
        const char* trf;
    };
    const Linha linhas[] = {
        {7, "V", "COR", 10.50, "N"},  // debit
        {7, "V", "COR", 4.25, "N"},   // debit
        {7, "R", "DIN", 20.00, "N"},  // credit
        {7, "R", "TRC", 3.00, "N"},   // change: ignored
        {7, "V", "DIN", 99.00, "N"},  // sale paid otherwise: ignored
        {7, "V", "COR", 50.00, "S"},  // already sent: ignored
        {8, "V", "COR", 70.00, "N"},  // another customer
    };
    for (const auto& l : linhas)
        ASSERT_TRUE(dm->Faz("insert into cdpag000 (PagCli,PagTip,PagEsp,PagVal,PagTrf) values (?,?,?,?,?)",
                            {l.cli, l.tip, l.esp, l.val, l.trf}));
    Currency deb, cre;
    // Debits are the V rows paid with COR: 10,50 + 4,25 = 14,75. Credits are the R rows in DIN:
    // 20. The return is their sum, 34,75, not the difference.
    Currency total = dm->TemMovPend(7, deb, cre);
    EXPECT_EQ(deb, Currency::FromDouble(14.75));
    EXPECT_EQ(cre, Currency(20));
    EXPECT_EQ(total, Currency::FromDouble(34.75));
    // A customer with no rows answers zero and also resets deb and cre, which still held the
    // previous results.
    EXPECT_EQ(dm->TemMovPend(99, deb, cre), Currency());
    EXPECT_TRUE(deb.IsZero() && cre.IsZero());
}

TEST_F(DMTeste, GravaLogCreatesTheFileThenAppends) {
    const std::string arq = Caminhos::Log() + "logErro.log";
    // The file must not exist yet, so the first call is the one that creates it.
    ASSERT_FALSE(fs::exists(arq));
    dm->GravaLog("primeira");
    // Each line is the clock's day-month and time, a space, the text and a newline. The second
    // call appends to the same file.
    EXPECT_EQ(le(arq), "07-03 14:05:09 primeira\n");
    dm->GravaLog("segunda");
    EXPECT_EQ(le(arq), "07-03 14:05:09 primeira\n07-03 14:05:09 segunda\n");
}

TEST_F(DMTeste, ChecaMudancaStoresTheSignatureAndRemovesTheFile) {
    ASSERT_TRUE(dm->Faz("insert into cdfil000 (FilCod,FilAss) values (1,'velha')"));
    int chamadas = 0;
    dm->AtualizaMensagem = [&] { ++chamadas; };

    dm->ChecaMudanca();  // no file: nothing changes, the message area still refreshes
    EXPECT_EQ(chamadas, 1);
    ASSERT_TRUE(dm->FazConsult("select FilAss from cdfil000"));
    EXPECT_EQ(dm->qrConsult.FieldByName("FilAss").AsString(), "velha");

    const std::string arq = Caminhos::Dat() + "assinaturaSAT.txt";
    {
        std::ofstream f(arq, std::ios::binary);
        f << "";  // still being written
    }
    // An empty file is left in place, and the stored signature is unchanged.
    dm->ChecaMudanca();
    EXPECT_TRUE(fs::exists(arq));
    ASSERT_TRUE(dm->FazConsult("select FilAss from cdfil000"));
    EXPECT_EQ(dm->qrConsult.FieldByName("FilAss").AsString(), "velha");

    {
        std::ofstream f(arq, std::ios::binary);
        f << "SGR+a/b'c==\r\nsegunda linha\r\n";
    }
    // Only the first line is stored, without its CR LF and with the quote intact, and the file is
    // then deleted. The callback count reaching 3 shows it ran on every call.
    dm->ChecaMudanca();
    EXPECT_EQ(chamadas, 3);
    EXPECT_FALSE(fs::exists(arq));
    ASSERT_TRUE(dm->FazConsult("select FilAss from cdfil000"));
    EXPECT_EQ(dm->qrConsult.FieldByName("FilAss").AsString(), "SGR+a/b'c==");
}

TEST_F(DMTeste, PegaDadosEmiFillsTheEmitterFromTheBranchRow) {
    // With no branch row, the emitter comes back with code 0 rather than the call failing.
    EXPECT_EQ(dm->PegaDadosEmi().cod, 0);  // no branch yet
    ASSERT_TRUE(
        dm->Faz("insert into cdfil000 "
                "(FilCod,FilCGC,FilIns,FilInsMun,FilRaz,FilFan,FilEnd,FilEndNum,FilBai,FilCep,FilTel,"
                "FilMun,FilMunIBG,FilCrt,FilCNAE,FilAmb,FilCerSer,FilCerSen,FilCscID,FilCscNum,FilUF) values "
                "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                {3,
                 "12345678000195",
                 "111222333444",
                 "9988",
                 "Loja D'Ouro Ltda",
                 "D'Ouro",
                 "Rua A",
                 "10",
                 "Centro",
                 "13560000",
                 "1633334444",
                 "Sao Carlos",
                 "3548906",
                 "1",
                 "4711302",
                 "2",
                 "ABC123",
                 "segredo",
                 "000001",
                 "CSC-XYZ",
                 "SP"}));
    // Fields map by column: FilFan fills nom and FilRaz fills raz. FilMunIBG fills both MUNFG, as
    // a number, and mun.codIBGE, as text, and the text "2" in FilAmb becomes the integer 2.
    TCli e = dm->PegaDadosEmi();
    EXPECT_EQ(e.cod, 3);
    EXPECT_EQ(e.CNJPPF, "12345678000195");
    EXPECT_EQ(e.ins, "111222333444");
    EXPECT_EQ(e.insMun, "9988");
    EXPECT_EQ(e.raz, "Loja D'Ouro Ltda");
    EXPECT_EQ(e.nom, "D'Ouro");
    EXPECT_EQ(e.ender, "Rua A");
    EXPECT_EQ(e.endNum, "10");
    EXPECT_EQ(e.bai, "Centro");
    EXPECT_EQ(e.cep, "13560000");
    EXPECT_EQ(e.tel, "1633334444");
    EXPECT_EQ(e.CRT, "1");
    EXPECT_EQ(e.CNAE, "4711302");
    EXPECT_EQ(e.CrtDig.Ser, "ABC123");
    EXPECT_EQ(e.CrtDig.Sen, "segredo");
    EXPECT_EQ(e.CrtDig.Amb, 2);
    EXPECT_EQ(e.CrtDig.UF, "SP");
    EXPECT_EQ(e.CrtDig.MUNFG, 3548906);
    EXPECT_EQ(e.CrtDig.ID, "000001");
    EXPECT_EQ(e.CrtDig.CSC, "CSC-XYZ");
    EXPECT_EQ(e.mun.codIBGE, "3548906");
    EXPECT_EQ(e.mun.nom, "Sao Carlos");
    EXPECT_EQ(e.mun.UF, "SP");
    // The country name and code do not come from the row, and email is left empty.
    EXPECT_EQ(e.mun.nac, "BRASIL");
    EXPECT_EQ(e.mun.nacIBGE, "1058");
    EXPECT_TRUE(e.email.empty());
}

TEST_F(DMTeste, SavXMLCInsertsByParameterName) {
    auto& q = dm->qrSavXMLC;
    // ParamByName returns the query itself so the calls chain, and values are bound by name rather
    // than by position.
    q.ParamByName("pdv", 2)
        .ParamByName("DHA", "20240307080000")
        .ParamByName("Trn", 15)
        .ParamByName("CUP", 321);
    q.ParamByName("XML", Blob{"<CFeCanc>'x'</CFeCanc>"})
        .ParamByName("CHV", "CFe3524")
        .ParamByName("Sessao", 9);
    // One insert into cdcup00xc is made, and the Blob bytes, quotes included, are read back
    // unchanged.
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    ASSERT_TRUE(dm->FazConsult("select CupPdv,CupDHA,CupTrn,CupCup,CupXML,CupChv,CupSes from cdcup00xc"));
    auto& r = dm->qrConsult;
    EXPECT_EQ(r.FieldByName("CupPdv").AsInteger(), 2);
    EXPECT_EQ(r.FieldByName("CupDHA").AsString(), "20240307080000");
    EXPECT_EQ(r.FieldByName("CupTrn").AsInteger(), 15);
    EXPECT_EQ(r.FieldByName("CupCup").AsInteger(), 321);
    EXPECT_EQ(std::get<Blob>(r.FieldByName("CupXML").dado()).bytes, "<CFeCanc>'x'</CFeCanc>");
    EXPECT_EQ(r.FieldByName("CupChv").AsString(), "CFe3524");
    EXPECT_EQ(r.FieldByName("CupSes").AsInteger(), 9);
}

TEST_F(DMTeste, FecCaiSumsTheSessionByKindInPositionOrder) {
    const char* dha = "20240307080000";
    struct P {
        const char* dha;
        const char* esp;
        double val;
        const char* dev;
    };
    const P pags[] = {{dha, "DIN", 10, "N"},
                      {dha, "DIN", 5.5, "N"},
                      {dha, "INI", 100, "N"},
                      {dha, "CHQ", 30, "S"},
                      {"20240306080000", "DIN", 999, "N"}};
    for (const auto& p : pags)
        ASSERT_TRUE(dm->Faz("insert into cdpag000 (PagDHA,PagEsp,PagVal,PagDev) values (?,?,?,?)",
                            {p.dha, p.esp, p.val, p.dev}));
    // Only rows of the given session count: the other day's 999 is left out, and so is the CHQ row
    // with PagDev "S".
    dm->AbreFecCai(dha);
    auto& q = dm->qrFecCai;
    // Two kinds remain. INI comes first although it was inserted after DIN, then DIN with 10 + 5,5
    // = 15,5 and its description in TipDsc.
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("PagEsp").AsString(), "INI");
    EXPECT_DOUBLE_EQ(q.FieldByName("valor").AsFloat(), 100);
    q.Next();
    EXPECT_EQ(q.FieldByName("PagEsp").AsString(), "DIN");
    EXPECT_DOUBLE_EQ(q.FieldByName("valor").AsFloat(), 15.5);
    EXPECT_EQ(q.FieldByName("TipDsc").AsString(), "Dinheiro");
}

TEST_F(DMTeste, RezListsTheDaysInDateOrder) {
    ASSERT_TRUE(dm->Faz("insert into cdrez000 (RezDat,RezArq) values ('20240302','b'),('20240301','a')"));
    // Rows come back ordered by RezDat, so 'a', from the earlier day, is first even though it was
    // inserted second.
    dm->qrRez.Open();
    ASSERT_EQ(dm->qrRez.RecordCount(), 2);
    EXPECT_EQ(dm->qrRez.FieldByName("RezArq").AsString(), "a");
    // The result also carries a RezCrz column.
    EXPECT_TRUE(dm->qrRez.HasField("RezCrz"));
}

namespace {
class RetaguardaFalsa : public IDMRetaguarda {
  public:
    // The balance is cliente × 1,5, so customer 4 gets 6,0.
    int PegaSaldoCliente(TDM&, int cliente, double& saldo) override {
        saldo = cliente * 1.5;
        return 0;
    }
    int InitTerm(TDM&, int, int, std::string& dh) override {
        dh = "20240307140509";
        return 0;
    }
    // Always throws, to show how the module answers a failing hook.
    int PegaHoraServ(TDM&, int, int) override { throw std::runtime_error("Erro Consumindo serviço"); }
};
}  // namespace

TEST_F(DMTeste, BackOfficeCallsGoThroughTheInstalledHook) {
    double saldo = -1;
    std::string dh;
    // With no hook installed, PegaSaldoCliente and PegaHoraServ answer -1, while InitTerm throws
    // instead.
    EXPECT_EQ(dm->PegaSaldoCliente(4, saldo), -1);  // none installed: unreachable
    EXPECT_EQ(dm->PegaHoraServ(1, 1), -1);
    EXPECT_THROW(dm->InitTerm(1, 1, dh), std::runtime_error);

    // The hook is set globally and applies to every TDM, so it is cleared at the end to keep it
    // from reaching other tests.
    DefineRetaguardaDM(std::make_shared<RetaguardaFalsa>());
    EXPECT_EQ(dm->PegaSaldoCliente(4, saldo), 0);
    EXPECT_DOUBLE_EQ(saldo, 6.0);
    EXPECT_EQ(dm->InitTerm(1, 1, dh), 0);
    EXPECT_EQ(dh, "20240307140509");
    EXPECT_EQ(dm->PegaHoraServ(1, 1), -1);  // failures become -1
    DefineRetaguardaDM(nullptr);
}

TEST(DMGlobal, AccessorOnlyAfterCreation) {
    InstalacaoTeste inst;
    // Before CriaDM there is no module, and DM() throws logic_error rather than returning one.
    EXPECT_FALSE(DMCriado());
    EXPECT_THROW(DM(), std::logic_error);
    CriaDM();
    // A fresh installation reports 48 here, and fil is a plain member that keeps whatever is
    // written to it.
    EXPECT_EQ(DM().SisTamPap(), 48);
    DM().fil = 2;
    EXPECT_EQ(DM().fil, 2);
    // After LiberaDM, the accessor reports no module again.
    LiberaDM();
    EXPECT_FALSE(DMCriado());
}
