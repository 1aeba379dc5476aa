// Catalogue entities on a real installation: items with their tax row, tax
// rows, units; bulk replacement in one transaction.
#include <gtest/gtest.h>

#include "common/Funcoes.h"
#include "entities/tavri.controller.entity.Icms.h"
#include "entities/tavri.controller.entity.Produtos.h"
#include "entities/tavri.controller.entity.Unid.h"
#include "entities/tavri.controller.entity.factory.h"
#include "tests/support/Instalacao.h"

namespace {
// SetUp creates two tax rows: code 1 with the "18" mark at 18%, and code 2 with "FF" at 0%. The
// description of code 1 has blanks so that trimming can be seen on read.
class Catalogo : public ::testing::Test {
  protected:
    void SetUp() override {
        auto icms = fab->Icms();
        icms->Parametros().Codigo(1).Desc(" ICMS 18% ").Base(100).Aliq(18).Imp("18").EndParametros().Salvar();
        icms->Parametros().Codigo(2).Desc("Subst").Base(100).Aliq(0).Imp("FF").EndParametros().Salvar();
    }
    // The barcode is cod, and the internal code is cod mod 100000. The item points to tax row 1
    // unless icm says otherwise.
    void item(int64_t cod, const std::string& dsc, double vnd = 10, int icm = 1) {
        prod->Parametros()
            .Cba(cod)
            .CodInt(int(cod % 100000))
            .Dsc(dsc)
            .Und("UN")
            .Tip("N")
            .Vnd(vnd)
            .Cst(1)
            .IcmCod(icm)
            .IcmImp("18")
            .EndParametros()
            .Salvar();
    }
    // Collects IteCod in the order the result set gives it.
    std::vector<int64_t> codigos(const TResultSetPtr& rs) {
        std::vector<int64_t> v;
        for (rs->First(); !rs->Eof(); rs->Next()) v.push_back(rs->FieldByName("IteCod").AsInteger());
        return v;
    }
    InstalacaoTeste inst;
    std::shared_ptr<TControllerEntityFactory> fab = TControllerEntityFactory::New();
    iControllerEntityProdutosPtr prod = fab->Produtos();
};
}  // namespace

TEST_F(Catalogo, SalvarDefaultsThenBuscarReadsEverythingBack) {
    // The sale price and the special price are given as 0, but their original prices are set. No
    // cost is given. The checks below show what Salvar derives from these values.
    prod->Parametros()
        .Cba(7891234567895)
        .CodInt(4321)
        .Dsc("  ARROZ D'OURO 5KG  ")
        .Und("PCT")
        .Tip("N")
        .Grp("A")
        .Vnd(0)
        .VndOri(12.00)
        .VnP(0)
        .VnPOri(11.5)
        .DscMax(2.675)
        .IcmCod(1)
        .IcmImp("18")
        .Ori("0")
        .Ncm("10063021")
        .Cest("1700100")
        .PisCod(1)
        .PisAlq(0.65)
        .CofCod(7)
        .CofAlq(3)
        .ImpFed(10.5645)
        .ImpEst(18)
        .ImpMun(0)
        .Emb(12)
        .Bai(1)
        .EndParametros();
    ASSERT_TRUE(prod->Salvar());

    // A second entity does the reading, so every value comes from the stored row and not from the
    // first entity's parameters.
    auto outro = fab->Produtos();
    ASSERT_TRUE(outro->Parametros().Cba(7891234567895).EndParametros().Buscar().ProdutoAchado());
    int codInt = 0, emb = 0, bai = 0, icmCod = 0;
    int64_t cba = 0;
    std::string dsc, und, tip, grp, ncm, cest, ori, pis, cof, icmDsc, icmImp;
    double cst = 0, pisAlq = 0, cofAlq = 0, icmAlq = 0, icmRed = 0, fed = 0, est = 0, mun = 0;
    Currency vnd, vnp;
    outro->Getters()
        .getCodInt(codInt)
        .getCba(cba)
        .getDsc(dsc)
        .getUnd(und)
        .getTip(tip)
        .getGrp(grp)
        .getCst(cst)
        .getVnd(vnd)
        .getVnP(vnp)
        .getNcm(ncm)
        .getCest(cest)
        .getOri(ori)
        .getPisCod(pis)
        .getPisAlq(pisAlq)
        .getCofCod(cof)
        .getCofAlq(cofAlq)
        .getIcmCod(icmCod)
        .getIcmDsc(icmDsc)
        .getIcmAlq(icmAlq)
        .getIcmRed(icmRed)
        .getIcmImp(icmImp)
        .getImpFed(fed)
        .getImpEst(est)
        .getImpMun(mun)
        .getEmb(emb)
        .getBai(bai)
        .EndGetters();
    EXPECT_EQ(cba, 7891234567895);
    EXPECT_EQ(codInt, 4321);
    EXPECT_EQ(dsc, "ARROZ D'OURO 5KG");
    EXPECT_EQ(und, "PCT");
    EXPECT_EQ(grp, "A");
    EXPECT_EQ(vnd, Currency(12));  // from the original price
    EXPECT_EQ(vnp, Currency::FromDouble(11.5));
    // No cost was given, so it is 0.7 × 12.00 = 8.40.
    EXPECT_DOUBLE_EQ(cst, 8.40);  // 0.7 x the price
    EXPECT_EQ(ncm, "10063021");
    EXPECT_EQ(cest, "1700100");
    // Codes 1 and 7 come back as two-digit text with a leading zero.
    EXPECT_EQ(pis, "01");
    EXPECT_EQ(cof, "07");
    EXPECT_DOUBLE_EQ(pisAlq, 0.65);
    // 10.5645 rounded to three places gives 10.565.
    EXPECT_DOUBLE_EQ(fed, 10.565);  // "###0.000"
    EXPECT_EQ(icmCod, 1);
    // The description, rate, base and mark come from the joined tax row 1. The description is
    // trimmed.
    EXPECT_EQ(icmDsc, "ICMS 18%");
    EXPECT_DOUBLE_EQ(icmAlq, 18);
    EXPECT_DOUBLE_EQ(icmRed, 100);
    EXPECT_EQ(icmImp, "18");
    EXPECT_EQ(emb, 12);
    EXPECT_EQ(bai, 1);

    auto linha =
        TSQLiteConexao(Caminhos::TavriIte()).Consulta("select IteVnd,IteCst,IteDscMax,IteSit from cdite000");
    EXPECT_DOUBLE_EQ(linha->FieldByName("IteVnd").AsFloat(), 12.00);
    EXPECT_DOUBLE_EQ(linha->FieldByName("IteCst").AsFloat(), 8.40);
    // IteSit holds the tax mark "18" taken from IcmImp.
    EXPECT_DOUBLE_EQ(linha->FieldByName("IteDscMax").AsFloat(), 2.68);  // "#####0.00" rounds half away
    EXPECT_EQ(linha->FieldByName("IteSit").AsString(), "18");
}

TEST_F(Catalogo, BuscarJoinsTheTaxRowAndAppendsTheExtraDescription) {
    item(1, "FEIJAO");
    // The extra description is written straight to the table. Buscar trims it and adds it after
    // the description with one space.
    TSQLiteConexao(Caminhos::TavriIte()).Executa("update cdite000 set IteDsd='  PRETO ' where IteCod=1");
    std::string dsc, dsd;
    prod->Parametros().Cba(1).EndParametros().Buscar().Getters().getDsc(dsc).getDsd(dsd);
    EXPECT_EQ(dsc, "FEIJAO PRETO");

    // Code 99 has no tax row, so the join finds nothing and the item is reported as not found.
    item(2, "SEM ALIQUOTA", 5, 99);  // tax row 99 does not exist
    EXPECT_FALSE(prod->Parametros().Cba(2).EndParametros().Buscar().ProdutoAchado());
    EXPECT_FALSE(prod->Parametros().Cba(3).EndParametros().Buscar().ProdutoAchado());
    int emb = 0;
    Currency vnd = Currency(1);
    // vnd was set to 1 before the call. The getters still give the cleared values of a miss: pack
    // 1 and price zero.
    prod->Getters().getEmb(emb).getVnd(vnd);
    EXPECT_EQ(emb, 1);  // reset values after a miss
    EXPECT_TRUE(vnd.IsZero());
}

TEST_F(Catalogo, ListarTreatsTypedTextAsText) {
    const std::pair<int64_t, const char*> itens[] = {
        {1, "ARROZ TIPO 1"}, {2, "ARROZ% INTEGRAL"}, {3, "ARR_OZ"},       {4, "FARROFA ARR"},
        {5, "AR'ROZ"},       {6, "ARX;DROP"},        {7, "arroz minusc"}, {8, "BARRA 50% OFF"},
    };
    for (auto [c, d] : itens) item(c, d);
    struct Caso {
        const char* dsc;
        const char* parte;
        std::vector<int64_t> esperados;  // in description order
    };
    // The prefix or contained text is matched with case folded, and "%", "_", "'" and ";" match
    // only themselves. The folded order puts "'" before "R", a space before "%", and "O" before
    // "_". So the full listing is AR'ROZ, ARROZ MINUSC, ARROZ TIPO 1, ARROZ%, ARR_OZ, ARX;DROP,
    // BARRA, FARROFA.
    const Caso casos[] = {
        {"ARR", "", {7, 1, 2, 3}},  // starts with, case ignored (in folded order)
        {"arr", "", {7, 1, 2, 3}},
        {"ARROZ%", "", {2}},  // "%" is a character
        {"ARR_", "", {3}},    // "_" is a character
        {"AR'", "", {5}},
        {"ARX;", "", {6}},
        {"", "ARR", {7, 1, 2, 3, 8, 4}},  // contains, case ignored (in folded order)
        {"", "50%", {8}},
        {"", "_", {3}},
        {"", "'RO", {5}},
        {"ARR", "INTEGRAL", {2}},
        {"", "", {5, 7, 1, 2, 3, 6, 8, 4}},  // everything, in folded order
    };
    for (const auto& c : casos) {
        auto rs = prod->Parametros().Dsc(c.dsc).PorParte(c.parte).EndParametros().Listar();
        EXPECT_EQ(codigos(rs), c.esperados) << "Dsc=" << c.dsc << " PorParte=" << c.parte;
    }
}

TEST_F(Catalogo, StartsWithListingIsServedByTheDescriptionIndex) {
    TSQLiteConexao c(Caminhos::TavriIte());
    // A prefix search is a range from the prefix up to the bound LimiteDoPrefixo gives ("AR" to
    // "AS"). The test expects indite02 to serve both the filter and the order, with no temporary
    // sort.
    auto plano = c.Consulta(
        "explain query plan select IteCod,IteInt,IteDsc,IteVnd,IteVnp,IteUnd,IteDsd from cdite000 where "
        "IteDsc >= ? "
        "and IteDsc < ? order by IteDsc",
        {"AR", "AS"});
    std::string texto;
    for (plano->First(); !plano->Eof(); plano->Next())
        texto += plano->FieldByName("detail").AsString() + "\n";
    EXPECT_NE(texto.find("USING INDEX indite02 (IteDsc>? AND IteDsc<?)"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("TEMP B-TREE"), std::string::npos) << texto;
}

// The search ignores accents and case both ways: "FEIJAO" finds "FEIJÃO" and
// "feijão" finds "FEIJAO".
TEST_F(Catalogo, ListarIgnoresAccentsAndCase) {
    item(1, "FEIJÃO PRETO");
    item(2, "FEIJAO CARIOCA");
    item(3, "Feijoada Açougue");
    item(4, "PÃO FRANCÊS");
    item(5, "CAFÉ");
    struct Caso {
        const char* dsc;
        const char* parte;
        std::vector<int64_t> esperados;
    };
    // "FEIJ" gives FEIJAO CARIOCA, FEIJAO PRETO, FEIJOADA, in folded order. "ÃO" folds to "AO",
    // which is found in both beans and in PAO FRANCES.
    const Caso casos[] = {
        {"FEIJAO", "", {2, 1}}, {"feijão", "", {2, 1}}, {"FEIJ", "", {2, 1, 3}},
        {"", "acougue", {3}},   {"", "FRANCES", {4}},   {"", "pão", {4}},
        {"cafe", "", {5}},      {"Café", "", {5}},      {"", "ÃO", {2, 1, 4}},
    };
    for (const auto& c : casos) {
        auto rs = prod->Parametros().Dsc(c.dsc).PorParte(c.parte).EndParametros().Listar();
        EXPECT_EQ(codigos(rs), c.esperados) << "Dsc=" << c.dsc << " PorParte=" << c.parte;
    }
    // SemAcento drops accents and turns letters to upper case. Digits, "%" and spaces are left as
    // they are.
    EXPECT_EQ(SemAcento("Feijão Açúcar Lingüiça 50% x"), "FEIJAO ACUCAR LINGUICA 50% X");
}

TEST_F(Catalogo, FoldedStartsWithIsServedByItsIndex) {
    // The folding is written as the SQL expression from SqlSemAcento. indite03 is an index on that
    // expression, so the bounds must use the same expression.
    const std::string e = SqlSemAcento("IteDsc");
    TSQLiteConexao c(Caminhos::TavriIte());
    auto plano = c.Consulta(
        "explain query plan select IteCod,IteInt,IteDsc,IteVnd,IteVnp,IteUnd,IteDsd from cdite000 "
        "where " +
            e + " >= ? and " + e + " < ? order by " + e,
        {"FEIJAO", "FEIJAP"});
    std::string texto;
    for (plano->First(); !plano->Eof(); plano->Next())
        texto += plano->FieldByName("detail").AsString() + "\n";
    EXPECT_NE(texto.find("USING INDEX indite03 (<expr>>? AND <expr><?)"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("TEMP B-TREE"), std::string::npos) << texto;
    // A row written behind the program's back (another program, the load) is
    // found all the same: the index is SQLite's to keep.
    c.Executa("insert into cdite000 (IteCod,IteInt,IteDsc,IteImp) values (9,9,'AÇÚCAR',1)");
    // "ACUCAS" is the bound just past the prefix "ACUCAR". The indexed-by clause makes the query
    // fail if indite03 cannot serve it.
    auto rs =
        c.Consulta("select IteCod from cdite000 indexed by indite03 where " + e + " >= ? and " + e + " < ?",
                   {"ACUCAR", "ACUCAS"});
    ASSERT_FALSE(rs->IsEmpty());
    EXPECT_EQ(rs->FieldByName("IteCod").AsInteger(), 9);
}

// Two tax rows now carry "18". ListarAliquotas gives that mark once, followed by "FF".
TEST_F(Catalogo, ListarAliquotasGivesEachTaxCodeOnce) {
    fab->Icms()
        ->Parametros()
        .Codigo(3)
        .Desc("Outra 18")
        .Base(100)
        .Aliq(18)
        .Imp("18")
        .EndParametros()
        .Salvar();
    auto rs = prod->ListarAliquotas();
    std::vector<std::string> v;
    for (rs->First(); !rs->Eof(); rs->Next()) v.push_back(rs->FieldByName("IcmImp").AsString());
    EXPECT_EQ(v, (std::vector<std::string>{"18", "FF"}));
}

TEST_F(Catalogo, UncommittedReplacementLeavesTheCatalogueAlone) {
    item(1, "A");
    item(2, "B");
    {
        // This entity starts a transaction, empties the table and saves, then goes out of scope
        // without Commit. The listing below shows that items 1 and 2 are still there.
        auto carga = fab->Produtos();
        carga->BeginTransaction();
        carga->ZeraArquivo();
        carga->Parametros().Cba(3).Dsc("C").IcmCod(1).EndParametros().Salvar();
    }  // released without Commit
    EXPECT_EQ(codigos(prod->Parametros().Dsc("").PorParte("").EndParametros().Listar()),
              (std::vector<int64_t>{1, 2}));

    auto carga = fab->Produtos();
    carga->BeginTransaction();
    carga->ZeraArquivo();
    carga->Parametros().Cba(3).Dsc("C").IcmCod(1).EndParametros().Salvar();
    carga->Parametros().Cba(3).Dsc("C2").EndParametros().Salvar();  // same key replaces
    carga->Commit();
    // ZeraArquivo removed 1 and 2 inside the committed transaction, so only 3 is left.
    EXPECT_EQ(codigos(prod->Listar()), (std::vector<int64_t>{3}));
    EXPECT_TRUE(carga->Vacuum());
}

TEST_F(Catalogo, IcmsAndUnitsAreStoredAndListed) {
    auto icms = fab->Icms();
    auto rs = icms->Listar();
    // The two rows come from SetUp. The first one listed is code 1, with its description trimmed.
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->FieldByName("IcmDsc").AsString(), "ICMS 18%");
    icms->Parametros()
        .Codigo(1)
        .Desc("ICMS 12")
        .Base(41.666)
        .Aliq(12)
        .Imp("12")
        .Smp("x")
        .EndParametros()
        .Salvar();
    rs = icms->Parametros().Codigo(1).EndParametros().Listar();
    ASSERT_EQ(rs->RecordCount(), 1);
    // A base of 41.666 is stored with two decimals as 41.67.
    EXPECT_DOUBLE_EQ(rs->FieldByName("IcmBas").AsFloat(), 41.67);
    EXPECT_EQ(icms->ToJSON(), "");
    EXPECT_TRUE(icms->ZeraArquivo());
    // Once the table is emptied, the listing for Codigo(0) has no rows.
    EXPECT_EQ(icms->Parametros().Codigo(0).EndParametros().Listar()->RecordCount(), 0);

    auto und = fab->Unid();
    und->Parametros().Codigo("KG").Desc(" Quilo ").Tipo("P").EndParametros().Salvar();
    und->Parametros().Codigo("UN").Desc("Unidade").Tipo("U").EndParametros().Salvar();
    und->Parametros().Codigo("KG").Desc("Quilograma").Tipo("P").EndParametros().Salvar();  // replaces
    // Saving "KG" a second time replaced its row, so there are two units. Codigo("") lists both.
    auto u = und->Parametros().Codigo("").EndParametros().Listar();
    ASSERT_EQ(u->RecordCount(), 2);
    EXPECT_EQ(u->FieldByName("UndDsc").AsString(), "Quilograma");
    EXPECT_EQ(und->Parametros().Codigo("UN").EndParametros().Listar()->FieldByName("UndTip").AsString(), "U");
}

TEST(Arredondamento, MasksRoundHalfAwayOnTheDecimalReading) {
    struct Caso {
        double v;
        int casas;
        double esperado;
    };
    // Rounding is half away from zero on the decimal value. -1.005 gives -1.01. 0.7 * 12, which is
    // a little under 8.4 in binary, gives 8.4. 123456.784999 gives .78.
    const Caso casos[] = {{2.675, 2, 2.68},
                          {-1.005, 2, -1.01},
                          {8.4, 2, 8.4},
                          {0.7 * 12, 2, 8.4},
                          {10.5645, 3, 10.565},
                          {1.0005, 3, 1.001},
                          {123456.784999, 2, 123456.78},
                          {0, 2, 0}};
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(ArredondaCasas(c.v, c.casas), c.esperado) << c.v;
    // The last byte is raised by one to get the bound. A trailing 0xFF byte cannot grow, so it is
    // dropped and the byte before it is raised. With nothing left to raise, the result is empty.
    EXPECT_EQ(LimiteDoPrefixo("AR"), "AS");
    EXPECT_EQ(LimiteDoPrefixo("A\xFF"), "B");
    EXPECT_EQ(LimiteDoPrefixo("\xFF"), "");
}

namespace {
// A controller of the item database with its page cache in view.
class ConexaoDeCarga : public TControllerEntityBase {
  public:
    ConexaoDeCarga() : TControllerEntityBase(TBanco::Ite) {}
    using TControllerEntityBase::cacheCarga;
    // SQLite reports a cache size given in KiB as a negative number. That is why a load cache of
    // 65536 reads back as -65536.
    int64_t Cache() { return FDataSet->Conexao()->Consulta("PRAGMA cache_size")->Field(0).AsInteger(); }
};
}  // namespace

// A bulk load raises its connection's page cache and puts back the size that was in force,
// however many times it was raised; putting back twice changes nothing.
TEST_F(Catalogo, BulkLoadCacheIsRaisedThenPutBack) {
    // The cache is raised twice and then put back with 0. It returns to the size before the first
    // raise, not to 65536, and a second 0 leaves it there.
    ConexaoDeCarga c;
    const int64_t antes = c.Cache();
    ASSERT_TRUE(c.cacheCarga(65536));
    EXPECT_EQ(c.Cache(), -65536);
    ASSERT_TRUE(c.cacheCarga(131072));
    EXPECT_EQ(c.Cache(), -131072);
    ASSERT_TRUE(c.cacheCarga(0));
    EXPECT_EQ(c.Cache(), antes);
    ASSERT_TRUE(c.cacheCarga(0));
    EXPECT_EQ(c.Cache(), antes);
}
