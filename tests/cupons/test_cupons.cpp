// Sale records against a real, migrated installation.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/DateTime.h"
#include "common/Paths.h"
#include "common/ports/ISistema.h"
#include "entities/tavri.controller.entity.Cupons.h"
#include "entities/tavri.controller.entity.factory.h"
#include "tests/cupons/CuponsTeste.h"

namespace {

TEST_F(CuponsTeste, SaleTakesNextNumberAndMovesDrawerPointerReceiptLeavesIt) {
    sql("update cdsis000 set SisTrn=120");
    sql("insert into cdcup000 (CupCai,CupTrn) values (1,50),(2,77)");

    EXPECT_EQ(abre("V", 1), 121);
    EXPECT_EQ(sisTrn(), 121);
    EXPECT_EQ(linhas("select CupCai,CupTrn from cdcup000 order by CupCai"), "1|121\n2|77\n");
    EXPECT_EQ(
        linhas("select PagTrn,PagTip,PagDev,PagFil,PagPdv,PagDHA,PagDHT,PagCli,typeof(PagCli),PagOpe,PagVen "
               "from cdcup00c"),
        "121|V|-|1|3|" + kDHA + "|20240315104000|42|integer|007|009\n");

    EXPECT_EQ(abre("R", 1), 122);
    EXPECT_EQ(sisTrn(), 122);
    EXPECT_EQ(linhas("select CupCai,CupTrn from cdcup000 order by CupCai"), "1|121\n2|77\n");
    EXPECT_EQ(linhas("select PagTrn,PagTip from cdcup00c order by PagTrn"), "121|V\n122|R\n");

    cup->Parametros().Caixa(1).EndParametros();
    EXPECT_EQ(cup->TransacaoDoCaixa(), 121);
    cup->Parametros().Caixa(3).EndParametros();
    EXPECT_EQ(cup->TransacaoDoCaixa(), 0);
    cup->Parametros().Caixa(0).EndParametros();
    EXPECT_EQ(cup->TransacaoDoCaixa(), 0);
}

TEST_F(CuponsTeste, OpeningNeverOverwritesARecordedSale) {
    // A counter behind the stored headers (a session resumed from a stale number).
    sql("update cdsis000 set SisTrn=120");
    sql("insert into cdcup00c (PagTrn,PagDHA,PagPdv,PagDev,PagTot,PagNom) values "
        "(121,?,3,'N',55.5,'GRAVADA')",
        {kDHA});
    EXPECT_EQ(abre("V", 1), 122);
    EXPECT_EQ(sisTrn(), 122);
    EXPECT_EQ(linhas("select PagTrn,PagDev,PagTot,PagNom from cdcup00c order by PagTrn"),
              "121|N|55.5|GRAVADA\n122|-|0|D'Ávila O'Hara\n");
}

TEST_F(CuponsTeste, CustomerTextsGoInAsData) {
    const std::string nome = "D'Ávila'); delete from cdcup00c; --";
    cup->Parametros()
        .Filial(1)
        .PDV(3)
        .DHA(kDHA)
        .Operador("007")
        .Tipo("V")
        .Cancel("-")
        .Caixa(1)
        .Cliente()
        .Codigo(0)
        .Nome(nome)
        .CNPF("123.456.789-09")
        .Ender("Rua D'Água, 1")
        .EndCliente()
        .EndParametros();
    int trn = cup->AbrirCupom();
    ASSERT_GT(trn, 0);
    EXPECT_EQ(linhas("select PagNom,PagEnd,PagCpf from cdcup00c"), nome + "|Rua D'Água, 1|123.456.789-09\n");
}

// --- Item lines ------------------------------------------------------------

TEST_F(CuponsTeste, LineNumbersFollowTheHighestAlsoAfterACancelledLine) {
    int trn = abre("V", 1);
    EXPECT_EQ(salvaItem(trn, 1.0, Currency(1)), 1);
    EXPECT_EQ(salvaItem(trn, 1.0, Currency(2)), 2);
    EXPECT_EQ(salvaItem(trn, 1.0, Currency(3)), 3);
    cup->Parametros().PDV(3).DHA(kDHA).TRN(trn).Item().ItemSeq(2).EndItem().EndParametros();
    EXPECT_TRUE(cup->DevolverItem());
    EXPECT_EQ(salvaItem(trn, 1.0, Currency(4)), 4);
    EXPECT_EQ(linhas("select CupSeq,CupDev from cdcup00d order by CupSeq"), "1|N\n2|S\n3|N\n4|N\n");

    // Another transaction of the session starts again at 1.
    int outra = abre("V", 1);
    EXPECT_EQ(salvaItem(outra, 1.0, Currency(1)), 1);
}

TEST_F(CuponsTeste, CancellingNeedsAFullyIdentifiedExistingLine) {
    int trn = abre("V", 1);
    salvaItem(trn, 1.0, Currency(1));
    struct Caso {
        int pdv;
        std::string dha;
        int trn, seq;
    };
    for (const Caso& c : {Caso{0, kDHA, trn, 1}, Caso{3, "", trn, 1}, Caso{3, kDHA, 0, 1},
                          Caso{3, kDHA, trn, 0}, Caso{3, kDHA, trn, 9}}) {
        cup->Parametros().PDV(c.pdv).DHA(c.dha).TRN(c.trn).Item().ItemSeq(c.seq).EndItem().EndParametros();
        EXPECT_FALSE(cup->DevolverItem()) << c.pdv << " " << c.dha << " " << c.trn << " " << c.seq;
    }
    EXPECT_EQ(linhas("select CupDev from cdcup00d"), "N\n");
}

struct CasoMascara {
    double qtde;
    Currency total;
    double qtdeGravada;
    double totalGravado;
};

class Mascaras : public CuponsTeste, public ::testing::WithParamInterface<CasoMascara> {};

TEST_P(Mascaras, QuantityKeepsThreePlacesAmountsTwo) {
    const auto& c = GetParam();
    int trn = abre("V", 1);
    salvaItem(trn, c.qtde, c.total);
    auto rs = valor("select CupQtd from cdcup00d");
    EXPECT_DOUBLE_EQ(rs.AsFloat(), c.qtdeGravada);
    EXPECT_DOUBLE_EQ(valor("select CupTot from cdcup00d").AsFloat(), c.totalGravado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Mascaras,
    ::testing::Values(CasoMascara{1.5, Currency::FromDouble(1234.5), 1.5, 1234.5},
                      CasoMascara{1.2345, Currency::FromDouble(1234.5678), 1.235, 1234.57},
                      CasoMascara{0.0004, Currency::FromDouble(0.004), 0.0, 0.0},
                      CasoMascara{2.0005, Currency::FromDouble(0.005), 2.001, 0.01},
                      CasoMascara{-1.5, Currency::FromDouble(-1.5), -1.5, -1.5},
                      CasoMascara{-0.0015, Currency::FromDouble(-2.675), -0.002, -2.68}));

TEST_F(CuponsTeste, EveryItemColumnIsStoredInPlace) {
    int trn = abre("V", 1);
    cup->Parametros()
        .Filial(1)
        .PDV(3)
        .DHA(kDHA)
        .TRN(trn)
        .Tipo("V")
        .Item()
        .CodInt(321)
        .Cba(7891234567895LL)
        .Qtde(2.25)
        .Und("KG")
        .Descr("Pão d'água")
        .ItemTipo("P")
        .IteTotal(Currency::FromDouble(12.34))
        .IteCst(Currency::FromDouble(3.21))
        .IteVnd(Currency::FromDouble(5.48))
        .Emb(6)
        .Bai(2)
        .Ori("1")
        .Ncm("19059090")
        .Cest("1706200")
        .ImpMun(Currency::FromDouble(1.5))
        .ImpEst(Currency::FromDouble(18))
        .ImpFed(Currency::FromDouble(10.675))
        .CFOP("5102")
        .ImpIcmImp("T18")
        .ImpIcmCST("00")
        .ImpIcmBas(Currency::FromDouble(12.34))
        .ImpIcmRed(33.333)
        .ImpIcmAlq(18.0)
        .ImpIcmVal(Currency::FromDouble(2.22))
        .ImpPisCST("01")
        .ImpPisBas(Currency::FromDouble(12.34))
        .ImpPisAlq(0.65)
        .ImpPisVal(Currency::FromDouble(0.08))
        .ImpCofCST("02")
        .ImpCofBas(Currency::FromDouble(12.34))
        .ImpCofAlq(3.0)
        .ImpCofVal(Currency::FromDouble(0.37))
        .EndItem()
        .EndParametros();
    ASSERT_TRUE(cup->SalvarItem());
    EXPECT_EQ(
        linhas(
            "select CupFil,CupPdv,CupDHA,CupTrn,CupSeq,CupCod,CupInt,CupTip,CupQtd,CupUnd,CupDsc,CupTot,"
            "CupCst,CupVnd,CupEmb,CupBai,CupOri,CupNCM,CupCest,CupImpFed,CupImpEst,CupImpMun,CupCFOP,CupSit,"
            "CupIcmCST,CupIcmBas,CupIcmAlq,CupIcmVal,CupIcmRed,CupPisCST,CupPisBas,CupPisAlq,CupPisVal,"
            "CupCofCST,CupCofBas,CupCofAlq,CupCofVal,CupDev from cdcup00d"),
        "1|3|" + kDHA + "|" + std::to_string(trn) +
            "|1|7891234567895|321|P|2.25|KG|Pão d'água|12.34|3.21|5.48|6|2|1|19059090|1706200|10.68|18|1.5|"
            "5102|T18|00|12.34|18|2.22|33.33|01|12.34|0.65|0.08|02|12.34|3|0.37|N\n");

    // Read back for a cancellation: the line's type, quantity, total and rates.
    auto outro = TControllerEntityFactory::New()->Cupons();
    outro->Parametros().PDV(3).DHA(kDHA).TRN(trn).Item().ItemSeq(1).EndItem().EndParametros();
    outro->BuscarItem();
    std::string tipo;
    double qtde = 0;
    Currency tot, mun, est, fed;
    outro->Getters()
        .getItem()
        .getItemTipo(tipo)
        .getItemQtde(qtde)
        .getItemTot(tot)
        .getItemImpMun(mun)
        .getItemImpEst(est)
        .getItemImpFed(fed)
        .EndGettersItem()
        .EndGetters();
    EXPECT_EQ(tipo, "P");
    EXPECT_DOUBLE_EQ(qtde, 2.25);
    EXPECT_EQ(tot, Currency::FromDouble(12.34));
    EXPECT_EQ(mun, Currency::FromDouble(1.5));
    EXPECT_EQ(est, Currency(18));
    EXPECT_EQ(fed, Currency::FromDouble(10.68));

    // A line that is not there leaves what was read.
    outro->Parametros().Item().ItemSeq(5).EndItem().EndParametros();
    outro->BuscarItem();
    outro->Getters().getItem().getItemTot(tot).getItemTipo(tipo);
    EXPECT_EQ(tot, Currency::FromDouble(12.34));
    EXPECT_EQ(tipo, "P");
}

TEST_F(CuponsTeste, ItemListingIsInLineOrderWithCancelledLines) {
    int t1 = abre("V", 1);
    int t2 = abre("V", 1);
    salvaItem(t2, 1, Currency(9));
    salvaItem(t1, 1, Currency(1));
    salvaItem(t1, 1, Currency(2));
    cup->Parametros().PDV(3).DHA(kDHA).TRN(t1).Item().ItemSeq(1).EndItem().EndParametros();
    ASSERT_TRUE(cup->DevolverItem());
    cup->Parametros().Item().ItemSeq(0).EndItem().EndParametros();
    auto rs = cup->ListarItens();
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->FieldByName("CupSeq").AsInteger(), 1);
    EXPECT_EQ(rs->FieldByName("CupDev").AsString(), "S");
    rs->Next();
    EXPECT_EQ(rs->FieldByName("CupSeq").AsInteger(), 2);
    EXPECT_EQ(rs->FieldByName("CupTot").AsFloat(), 2.0);
}

// --- Fiscal XML ------------------------------------------------------------

TEST_F(CuponsTeste, XmlIsStoredAsDataOnceAndUpdatesTheHeader) {
    int trn = abre("V", 1);
    std::string xml = "<CFe><infCFe Id='CFe3524'><obs>O'Brien's \"store\"'); drop table cdcup00x; --</obs>";
    while (xml.size() < 200 * 1024) xml += "<det nItem='1'><prod><xProd>D'Ávila</xProd></prod></det>";
    xml += "</infCFe></CFe>";

    auto salva = [&](const std::string& x, const std::string& sta, int cupom) {
        cup->Parametros()
            .Filial(1)
            .PDV(3)
            .DHA(kDHA)
            .TRN(trn)
            .SerieSAT("900004019")
            .DHI("20240315103000")
            .XML(x)
            .Chave("35240311111111111111590000040190000123456789")
            .CUP(cupom)
            .Sessao(4567)
            .Status(sta)
            .EndParametros();
        return cup->SalvarXML();
    };
    ASSERT_TRUE(salva("<primeira/>", "H", 123));
    ASSERT_TRUE(salva(xml, "O", 124));

    EXPECT_EQ(valor("select count(*) from cdcup00x").AsInteger(), 1);
    EXPECT_EQ(valor("select CupXML from cdcup00x").AsString(), xml);
    EXPECT_EQ(
        linhas("select CupFil,CupPdv,CupDHA,CupTrn,CupCup,CupSer,CupChv,CupSes,CupDHI,CupTrf from cdcup00x"),
        "1|3|" + kDHA + "|" + std::to_string(trn) +
            "|124|900004019|35240311111111111111590000040190000123456789|4567|20240315103000|N\n");
    EXPECT_EQ(linhas("select PagCup,PagSta from cdcup00c"), "124|O\n");

    // The header joined to its XML is listed once.
    cup->Parametros().TRN(0).EndParametros();
    EXPECT_EQ(cup->Listar()->RecordCount(), 1);
}

// --- Reading a header ------------------------------------------------------

TEST_F(CuponsTeste, BuscarReadsTheHeaderAndAMissingOneKeepsWhatWasRead) {
    int trn = abre("V", 2);
    sql("update cdcup00c set PagSub=12.5,PagDes=2.5,PagTot=10,PagAcr=0.25,PagDev='N',PagTrf='S',PagSta='O',"
        "PagCup=77,PagMot=3,PagDoc='DOC',PagLim=100,PagSld=-20.75,PagSes=55,PagSer='SER',PagTrnCnc=4");
    auto outro = TControllerEntityFactory::New()->Cupons();
    outro->Parametros().DHA(kDHA).TRN(trn).EndParametros().Buscar();

    auto confere = [&] {
        int fil = 0, pdv = 0, t = 0, cupom = 0, dav = 0, ses = 0, mot = 0, cnc = 0, cli = 0;
        std::string tipo, dha, dht, sta, ser, ope, ven, dev, trf, nome, cnpf, doc, ender;
        Currency sub, des, acr, tot, lim, sld;
        outro->Getters()
            .getFilial(fil)
            .getPDV(pdv)
            .getTRN(t)
            .getCUP(cupom)
            .getDAV(dav)
            .getSessao(ses)
            .getMotivo(mot)
            .getTrnCnc(cnc)
            .getTipo(tipo)
            .getDHA(dha)
            .getDHT(dht)
            .getStatus(sta)
            .getSerieSAT(ser)
            .getOperador(ope)
            .getVendedor(ven)
            .getCancel(dev)
            .getTRF(trf)
            .getSubTotal(sub)
            .getDesconto(des)
            .getAcresc(acr)
            .getTotal(tot)
            .getCliente()
            .getCodigo(cli)
            .getNome(nome)
            .getCNPF(cnpf)
            .getDoc(doc)
            .getEnder(ender)
            .getLimite(lim)
            .getSaldo(sld)
            .EndGettersCliente()
            .EndGetters();
        EXPECT_EQ(fil, 1);
        EXPECT_EQ(pdv, 3);
        EXPECT_EQ(t, trn);
        EXPECT_EQ(cupom, 77);
        EXPECT_EQ(ses, 55);
        EXPECT_EQ(mot, 3);
        EXPECT_EQ(cnc, 4);
        EXPECT_EQ(tipo, "V");
        EXPECT_EQ(dha, kDHA);
        EXPECT_EQ(dht, "20240315104000");
        EXPECT_EQ(sta, "O");
        EXPECT_EQ(ser, "SER");
        EXPECT_EQ(ope, "007");
        EXPECT_EQ(ven, "009");
        EXPECT_EQ(dev, "N");
        EXPECT_EQ(trf, "S");
        EXPECT_EQ(sub, Currency::FromDouble(12.5));
        EXPECT_EQ(des, Currency::FromDouble(2.5));
        EXPECT_EQ(acr, Currency::FromDouble(0.25));
        EXPECT_EQ(tot, Currency(10));
        EXPECT_EQ(cli, 42);
        EXPECT_EQ(nome, "D'Ávila O'Hara");
        EXPECT_EQ(doc, "DOC");
        EXPECT_EQ(lim, Currency(100));
        EXPECT_EQ(sld, Currency::FromDouble(-20.75));
    };
    confere();
    outro->Parametros().TRN(trn + 50).EndParametros().Buscar();
    outro->Parametros().TRN(trn).EndParametros();  // only the number asked changes
    confere();
}

TEST_F(CuponsTeste, BuscarFailureNamesTheSearch) {
    sql("alter table cdcup00c rename to cdcup00c_fora");
    try {
        cup->Parametros().DHA(kDHA).TRN(1).EndParametros().Buscar();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro na Busca de cupom : Erro : ", 0), 0u) << e.what();
    }
    sql("alter table cdcup00c_fora rename to cdcup00c");
}

TEST_F(CuponsTeste, ToJsonHasItsKeysInOrder) {
    int trn = abre("V", 1);
    sql("update cdcup00c set PagTot=10.5,PagDev='N'");
    cup->Parametros().DHA(kDHA).TRN(trn).EndParametros().Buscar();
    auto j = nlohmann::ordered_json::parse(cup->ToJSON());
    std::vector<std::string> chaves;
    for (auto it = j.begin(); it != j.end(); ++it) chaves.push_back(it.key());
    EXPECT_EQ(chaves, (std::vector<std::string>{
                          "TipoCupom",   "FILIAL",       "DHA",           "DHT",         "DHI",
                          "TRN",         "TRNCNC",       "PDV",           "CUPOM",       "DAV",
                          "STA",         "SESSAO",       "SERIE",         "Operador",    "Vendedor",
                          "SubTotal",    "Desconto",     "Acresc",        "Total",       "Cancelado",
                          "Motivo",      "Transfer",     "ClienteCodigo", "ClienteCNPF", "ClienteDoc",
                          "ClienteNome", "ClienteEnder", "ClienteLimite", "ClienteSaldo"}));
    EXPECT_EQ(j["TRN"], trn);
    EXPECT_EQ(j["Total"], 10.5);
    EXPECT_EQ(j["ClienteCodigo"], 42);
    EXPECT_EQ(j["ClienteNome"], "D'Ávila O'Hara");
    EXPECT_EQ(j["Cancelado"], "N");
}

}  // namespace
