#include "store/uMigracoes.h"

#include "common/Funcoes.h"

namespace {

// The seventeen tax columns added to the old item table and to the sale items.
struct ColunaImposto {
    const char* nome;
    const char* declCup000;
    const char* declCup00d;
};
constexpr ColunaImposto kColunasImposto[] = {
    {"CupOri", "CHAR(1) DEFAULT \"0\"", "CHAR(1) DEFAULT \"0\""},
    {"CupNCM", "CHAR(11) DEFAULT \"\"", "CHAR(11) DEFAULT \"\""},
    {"CupCFOP", "CHAR(4) DEFAULT \"5405\"", "CHAR(4) DEFAULT \"5405\""},
    {"CupIcmCST", "CHAR(3) DEFAULT \"60\"", "CHAR(3) DEFAULT \"60\""},
    {"CupIcmBas", "DOUBLE(8, 2) DEFAULT (0.00)", "DOUBLE(8, 4) DEFAULT (0.00)"},
    {"CupIcmRed", "DOUBLE(5, 2) DEFAULT 0", "DOUBLE(5, 2) DEFAULT 0"},
    {"CupIcmAlq", "DOUBLE(5, 2) DEFAULT 0", "DOUBLE(5, 2) DEFAULT 0"},
    {"CupIcmVal", "DOUBLE(8, 2) DEFAULT (0.00)", "DOUBLE(8, 2) DEFAULT (0.00)"},
    {"CupPisCST", "CHAR(2) DEFAULT \"01\"", "CHAR(2) DEFAULT \"01\""},
    {"CupPisBas", "DOUBLE(8, 2) DEFAULT (0.00)", "DOUBLE(8, 2) DEFAULT (0.00)"},
    {"CupPisAlq", "DOUBLE(6, 2) DEFAULT (0.65)", "DOUBLE(6, 2) DEFAULT (0.65)"},
    {"CupPisVal", "DOUBLE(6, 2) DEFAULT (0.00)", "DOUBLE(6, 2) DEFAULT (0.00)"},
    {"CupCofCST", "CHAR(2) DEFAULT \"01\"", "CHAR(2) DEFAULT \"01\""},
    {"CupCofBas", "DOUBLE(8, 2) DEFAULT (0.00)", "DOUBLE(8, 4) DEFAULT (0.00)"},
    {"CupCofAlq", "DOUBLE(6, 2) DEFAULT (3.00)", "DOUBLE(6, 2) DEFAULT (3.00)"},
    {"CupCofVal", "DOUBLE(6, 2) DEFAULT (0.00)", "DOUBLE(6, 2) DEFAULT (0.00)"},
    {"CupDesRat", "DOUBLE(8, 4) DEFAULT (0.00)", "DOUBLE(8, 4) DEFAULT (0.00)"},
};

const char* kCriaCdcrt000 =
    "CREATE TABLE [cdcrt000] ( [CrtCod] INTEGER(5) DEFAULT 0,[CrtD_C] CHAR(1),[CrtDsc] CHAR(20),[CrtMax] "
    "INTEGER(2),[CrtTef] CHAR(40),[CrtAdmCod] TINYINT(2) DEFAULT 0,[CrtAdmDsc] CHAR(20),[CrtAdmCGC] "
    "CHAR(20),[CrtBan] TINYINT(2) DEFAULT 1);";

const char* kCriaCdfil000 =
    "CREATE TABLE [cdfil000] ( [FilCod] INTEGER(3) DEFAULT 0,[FilCGC] CHAR(14) DEFAULT \"\",[FilIns] "
    "CHAR(15) "
    "DEFAULT \"\",[FilInsMun] CHAR(20) DEFAULT \"\",[FilRaz] CHAR(100) DEFAULT \"\",[FilFan] CHAR(50) "
    "DEFAULT "
    "\"\",[FilEnd] CHAR(80) DEFAULT \"\",[FilEndNum] CHAR(20) DEFAULT \"\",[FilTel] CHAR(21) DEFAULT "
    "\"\",[FilCep] CHAR(8) DEFAULT \"\",[FilBai] CHAR(50) DEFAULT \"\",[FilMunIBG] CHAR(7) DEFAULT "
    "\"3555406\",[FilMun] CHAR(80) DEFAULT \"\",[FilUF] CHAR(2) DEFAULT \"SP\",[FilCNAE] CHAR(7) DEFAULT "
    "\"\",[FilCrt] CHAR(1) DEFAULT \"3\",[FilAmb] CHAR(1) DEFAULT \"1\",[FilCerSer] CHAR(32) DEFAULT "
    "\"\",[FilCerSen] CHAR(10) DEFAULT \"\",[FilCscID] CHAR(10) DEFAULT \"\",[FilCscNum] CHAR(50) DEFAULT "
    "\"\");";

const char* kCriaCdcup00x =
    "CREATE TABLE [cdcup00x] ( [CupPdv] INTEGER(3) DEFAULT 1,[CupDHA] CHAR(14) DEFAULT \"\",[CupTrn] "
    "INTEGER(6) DEFAULT 0,[CupXML] BLOB,[CupChv] CHAR(44) DEFAULT \"\",[CupSta] CHAR(4) DEFAULT \"\");";

const char* kCriaCdtef000 =
    "CREATE TABLE [cdtef000] ( [TefDHA] CHAR(14),[TefTrn] INTEGER(6) DEFAULT 0,[TefSeq] INTEGER(6) DEFAULT "
    "0,[TefRede] CHAR(25),[TefNSU] CHAR(15),[TefFin] CHAR(20),[TefVnc] CHAR(6),[TefTot] DOUBLE(12, 2) "
    "DEFAULT 0,[TefOri] DOUBLE(12, 2) DEFAULT 0,[TefSaq] DOUBLE(12, 2) DEFAULT 0,[TefDes] DOUBLE(12, 2) "
    "DEFAULT 0,[TefAut] CHAR(20),[TefD_C] CHAR(1),[TefCodRedAut] CHAR(20),[TefLot] CHAR(10),[TefHorHst] "
    "CHAR(12),[TefPrcTip] INTEGER(1) DEFAULT 0,[TefPrc] INTEGER(2) DEFAULT 0,[TefNomRedAut] "
    "CHAR(30),[TefNomAdm] CHAR(30),[TefCP1] BLOB_TEXT(2000),[TefCP2] BLOB_TEXT(2000),[TefSit] CHAR(1) "
    "DEFAULT \"P\");";

const char* kCriaCdcup00xc =
    "CREATE TABLE [cdcup00xc] ( [CupPdv] INTEGER(3) DEFAULT 1,[CupDHA] CHAR(14) DEFAULT \"\",[CupTrn] "
    "INTEGER(6) DEFAULT 0,[CupXML] BLOB,[CupChv] CHAR(44) DEFAULT \"\");";

const char* kCriaCdcup00c =
    "CREATE TABLE [cdcup00c]( [PagTrn] INTEGER(6) NOT NULL DEFAULT 0,[PagCup] INTEGER(6) NOT NULL DEFAULT "
    "0,[PagDHA] CHAR(14) NOT NULL DEFAULT 00000000000000,[PagDHT] CHAR(14) NOT NULL DEFAULT "
    "00000000000000,[PagCli] INTEGER(6) NOT NULL DEFAULT 0,[PagCpf] CHAR(20) NOT NULL DEFAULT \"\",[PagNom] "
    "CHAR(40) NOT NULL DEFAULT \"\",[PagEnd] CHAR(40) NOT NULL DEFAULT \"\",[PagTrf] CHAR(1) NOT NULL "
    "DEFAULT "
    "\"N\",[PagPdv] INTEGER(3) DEFAULT 0,[PagOpe] CHAR(3) DEFAULT \"\",[PagSub] double(10, 2) DEFAULT "
    "(0.0),[PagDes] float(10, 2) DEFAULT (0.00),[PagTot] double(10, 2) DEFAULT (0.00),[PagDev] Char(1) "
    "DEFAULT \"N\",[PagTip] CHAR(1) DEFAULT \"V\",[PagDoc] CHAR(15) DEFAULT \" \",[PagDav] INT(6) DEFAULT "
    "0,[PagSld] DOUBLE(10, 2) DEFAULT 0,[PagVen] CHAR(3) DEFAULT \"\",[PagMot] INTEGER(6) DEFAULT 0,[PagSta] "
    "CHAR(1) DEFAULT \"\",[PagSes] INTEGER(6) DEFAULT 0,[PagSer] CHAR(9) DEFAULT \"\",[PagTrnCnc] INTEGER(6) "
    "DEFAULT 0,[PagFil] INTEGER(3) DEFAULT 1,[PagAcr] DOUBLE(10, 2) DEFAULT 0,[PagLim] DOUBLE(10, 2) DEFAULT "
    "0,PRIMARY KEY([PagFil], [PagPdv], [PagDHA], [PagTrn]) ON CONFLICT REPLACE);";

const char* kCriaCdicm000Final =
    "CREATE TABLE if not exists [cdicm000] ( [IcmCod] INTEGER(3) DEFAULT 0, [IcmDsc] CHAR(15) DEFAULT \"\", "
    "[IcmAlq] DOUBLE(6, 2) DEFAULT 18, [IcmBas] DOUBLE(6, 2) DEFAULT 100, [IcmImp] CHAR(2) DEFAULT \"18\", "
    "[IcmIss] DOUBLE(6, 2) DEFAULT 0,  CONSTRAINT [] PRIMARY KEY ([IcmCod]) ON CONFLICT REPLACE);";

const char* kCriaCdund000 =
    "CREATE TABLE if not exists [cdund000] ( [UndCod] CHAR(03) DEFAULT \"\",[UndDsc] CHAR(15) DEFAULT "
    "\"\",[UndTip] CHAR(01) DEFAULT \"\",CONSTRAINT [] PRIMARY KEY ([UndCod]) ON CONFLICT REPLACE);";

// The item table's columns after the last step; the interim layout is derived from it.
struct ColunaItem {
    const char* nome;
    const char* decl;  // declaration; text defaults in single quotes
};
constexpr ColunaItem kColunasItem[] = {
    {"IteCod", "LARGEINT(14) PRIMARY KEY ON CONFLICT REPLACE DEFAULT 0"},
    {"IteInt", "INTEGER(8) NOT NULL DEFAULT 0"},
    {"IteDsc", "CHAR(60) NOT NULL DEFAULT ''"},
    {"IteUnd", "CHAR(3) NOT NULL DEFAULT 'UN'"},
    {"IteTip", "CHAR(1) NOT NULL DEFAULT 'N'"},
    {"IteCst", "DOUBLE(8, 2) NOT NULL DEFAULT 0.00"},
    {"IteVnd", "DOUBLE(10, 2) NOT NULL DEFAULT 0.00"},
    {"IteVnp", "DOUBLE(10, 2) NOT NULL DEFAULT 0.00"},
    {"IteSit", "CHAR(5) NOT NULL DEFAULT 'FF'"},
    {"IteEmb", "INTEGER(6) NOT NULL DEFAULT 1"},
    {"IteDsd", "CHAR(20) NOT NULL DEFAULT ''"},
    {"IteDscMax", "DOUBLE(8,2) NOT NULL DEFAULT 0.00"},
    {"IteBai", "INTEGER(6) NOT NULL DEFAULT 1"},
    {"IteGrp", "CHAR(1) DEFAULT ' '"},
    {"IteImpAlq", "DOUBLE(6, 3) DEFAULT 38.04"},
    {"IteImpEst", "DOUBLE(6, 3) DEFAULT 18"},
    {"IteImpMun", "DOUBLE(6, 3) DEFAULT 0"},
    {"IteImpFed", "DOUBLE(6, 3) DEFAULT 10.564"},
    {"IteNCM", "CHAR(11) DEFAULT ''"},
    {"IteCest", "CHAR(7) DEFAULT ''"},
    {"IteImp", "INTEGER(6) DEFAULT 0"},
    {"IteOri", "CHAR(1) DEFAULT '0'"},
    {"ItePisCod", "INTEGER(2) DEFAULT 1"},
    {"ItePisAlq", "DOUBLE(5, 2) DEFAULT 0.65"},
    {"IteCofCod", "INTEGER(2) DEFAULT 1"},
    {"IteCofAlq", "DOUBLE(5, 2) DEFAULT 3"},
};

std::string montaCdite000(bool interina) {
    std::string s = "CREATE TABLE cdite000( ";
    bool primeira = true;
    auto add = [&](const std::string& nome, const std::string& decl) {
        if (!primeira) s += ",";
        primeira = false;
        s += nome + " " + decl;
    };
    if (interina) add("IteSub", "LARGEINT(14) NOT NULL DEFAULT 0");
    for (const auto& c : kColunasItem) {
        std::string nome = c.nome;
        if (interina) {
            if (nome == "IteCod" || nome == "IteDscMax") continue;
            if (nome == "IteDsc") {
                add(nome, "CHAR(50) NOT NULL DEFAULT ''");
                continue;
            }
        }
        add(nome, c.decl);
        if (interina && nome == "IteBai") add("IteCod", kColunasItem[0].decl);
    }
    s += ");";
    return s;
}

std::vector<std::string> passo01050505() {
    std::vector<std::string> v = {
        "drop table if exists cdcrt000;",
        kCriaCdcrt000,
        "alter table cdsis000 add SisNFC INTEGER(6) DEFAULT 0;",
        "alter table cdsis000 add SisSAT INTEGER(6) DEFAULT 0;",
        "drop table if exists cdfil000;",
        kCriaCdfil000,
    };
    for (const char* tabela : {"cdcup000", "cdcup00d"}) {
        bool d = std::string(tabela) == "cdcup00d";
        for (const auto& c : kColunasImposto)
            v.push_back(std::string("alter table ") + tabela + " add [" + c.nome + "] " +
                        (d ? c.declCup00d : c.declCup000) + ";");
    }
    return v;
}

}  // namespace

std::string CriacaoCdite000Interina() { return montaCdite000(true); }
std::string CriacaoCdite000Final() { return montaCdite000(false); }

const std::vector<TPassoMigracao>& MigracoesDat() {
    static const std::vector<TPassoMigracao> passos = {
        {"01050406",
         {"CREATE TABLE if not exists [cdatv000] ( [AtvOpe] CHAR(3) DEFAULT \"\",[AtvDHA] CHAR(14) DEFAULT "
          "\"\",[AtvTrn] INTEGER(6) DEFAULT 0,[AtvNom] CHAR(20) DEFAULT \"\");"}},
        {"01050408",
         {"alter table cdrez000 add RezFec CHAR(1) DEFAULT \"N\";", "update cdrez000 set RezFec=\"S\";"}},
        {"01050502",
         {"CREATE TABLE if not exists [cdmot000] ( [MotCod] INTEGER(6) DEFAULT 0,[MotDsc] CHAR(30) DEFAULT "
          "\"\",[MotCnc] CHAR(01) DEFAULT \"S\",[MotDes] CHAR(01) DEFAULT \"S\");",
          "alter table cdcup00c add PagMot INTEGER(6) DEFAULT 0;",
          "alter table cdcup00d add CupMot INTEGER(6) DEFAULT 0;"}},
        {"01050503", {"alter table cdcli000 add CliFan CHAR(40) DEFAULT \"\";"}},
        {"01050504",
         {"alter table cdcup00d add CupImpFed DOUBLE(6,3) DEFAULT 10.675;",
          "alter table cdcup00d add CupImpEst DOUBLE(6,3) DEFAULT 18;",
          "alter table cdcup00d add CupImpMun DOUBLE(6,3) DEFAULT 0;",
          "alter table cdcup000 add CupImpFed DOUBLE(6,3) DEFAULT 10.675;",
          "alter table cdcup000 add CupImpEst DOUBLE(6,3) DEFAULT 18;",
          "alter table cdcup000 add CupImpMun DOUBLE(6,3) DEFAULT 0;"}},
        {"01050505", passo01050505()},
        {"01050506", {"alter table cdcup00c add [PagSta] CHAR(1) DEFAULT \"\";", kCriaCdcup00x}},
        {"01050507", {kCriaCdtef000}},
        {"01050508", {"alter table cdrez000 add RezCRZ CHAR(6) DEFAULT \"\";"}},
        {"01050509", {"alter table cdfil000 add FilAss CHAR(350) DEFAULT \"\";"}},
        {"01050510",
         {"alter table cdcup00c add [PagSes] INTEGER(6) DEFAULT 0;",
          "alter table cdcup00c add [PagSer] CHAR(9)    DEFAULT \"\";"}},
        {"01050511", {kCriaCdcup00xc}},
        {"01050512",
         {"alter table cdcup00x  add CupTrf CHAR(1) DEFAULT \"N\";",
          "alter table cdcup00xc add CupTrf CHAR(1) DEFAULT \"N\";"}},
        // Repeats the previous step; on a database that just ran it, the columns
        // exist already and are left as they are.
        {"01050513",
         {"alter table cdcup00x  add CupTrf CHAR(1) DEFAULT \"N\";",
          "alter table cdcup00xc add CupTrf CHAR(1) DEFAULT \"N\";"},
         true},
        {"01050514",
         {"alter table cdcup00x  add CupSes INTEGER(6) DEFAULT 0;",
          "alter table cdcup00xc add CupSes INTEGER(6) DEFAULT \"N\";"}},
        {"01050515", {"alter table cdpag000  add PagUsd Double(10,2) DEFAULT 0.0;"}},
        {"01050516",
         {"CREATE TABLE [tmcom000] ( [ComNum] INTEGER(6) DEFAULT 0,[ComCom] INTEGER(6) DEFAULT 0,[ComPdv] "
          "INTEGER(3) DEFAULT 0,[CupDHA] CHAR(14) DEFAULT \"\",[CupTrn] INTEGER(6) DEFAULT 0);"}},
        {"01050520", {"ALTER TABLE cdcup000 add CupTrn INTEGER(6) DEFAULT 0;"}},
        {"01050521",
         {"alter table cdcup00x  add CupCup INTEGER(6) DEFAULT 0;",
          "alter table cdcup00x  add CupTrfInt CHAR(1) DEFAULT \"N\";",
          "alter table cdcup00xc add CupCup INTEGER(6) DEFAULT 0;",
          "alter table cdcup00xc add CupTrfInt CHAR(1) DEFAULT \"N\";"}},
        {"01050522", {"alter table cdsis000 add SisTok CHAR(30) DEFAULT \"\";"}},
        {"01050523",
         {"alter table cdcup00c  add PagTrnCnc INTEGER(6) DEFAULT 0;",
          "alter table cdcup00d  add CupTrnCnc INTEGER(6) DEFAULT 0;",
          "alter table cdpag000  add PagTrnCnc INTEGER(6) DEFAULT 0;"}},
        {"01050524",
         {"alter table cdcup00c add PagFil INTEGER(3) DEFAULT 1;",
          "alter table cdcup00c add PagAcr DOUBLE(10, 2) DEFAULT 0;",
          "alter table cdcup00c add PagLim DOUBLE(10, 2) DEFAULT 0;",
          "alter table cdpag000 add PagFil INTEGER(3) DEFAULT 1;"}},
        {"01050525",
         {"alter table cdcup00x add CupFil INTEGER(3) DEFAULT 1;",
          "alter table cdcup00c rename to cdcup00c_old;", kCriaCdcup00c,
          "insert into cdcup00c "
          "(PagTrn,PagCup,PagDHA,PagDHT,PagCli,PagCpf,PagNom,PagEnd,PagTrf,PagPdv,PagOpe,PagSub,PagDes,"
          "PagTot,"
          "PagDev,PagTip,PagDoc,PagDav,PagSld,PagVen,PagMot,PagSta,PagSes,PagSer,PagTrnCnc,PagFil,PagAcr,"
          "PagLim)"
          " select "
          "PagTrn,PagCup,PagDHA,PagDHT,PagCli,PagCpf,PagNom,PagEnd,PagTrf,PagPdv,PagOpe,PagSub,PagDes,PagTot,"
          "PagDev,PagTip,PagDoc,PagDav,PagSld,PagVen,PagMot,PagSta,PagSes,PagSer,PagTrnCnc,PagFil,PagAcr,"
          "PagLim"
          " from cdcup00c_old;",
          "drop table cdcup00c_old;"}},
        {"01050526", {"alter table cdcup00x add CupSer CHAR(9) NULL DEFAULT \"\";"}},
        {"01050527", {"alter table cdcup00c add PagAut CHAR(3) NULL DEFAULT \"\";"}},
        {"01050528",
         {"alter table cdcup00d add CupAut CHAR(3) NULL DEFAULT \"\";",
          "alter table cdcup00d add CupFil MediumInt NULL DEFAULT 1;"}},
        {"01050529", {"alter table cdcup00x add CupDHI CHAR(14) DEFAULT NULL;"}},
        {"01050531", {"alter table cdcup00d add CupCest CHAR(7) NULL DEFAULT \"\";"}},
        {"01050532", {"alter table cdcup00d add CupTip CHAR(1) NULL DEFAULT \"N\";"}},
        {"01050533",
         {"drop table if exists cdcup000;",
          "CREATE TABLE [cdcup000] ( [CupCai] INTEGER DEFAULT 0,[CupTrn] INTEGER DEFAULT 0);"}},
        {"01050534", {"alter table cdsis000 add SisCerTip CHAR(1) DEFAULT \"\";"}},
        // A paid sale whose SAT or NFC-e document is due and not out: why (empty: none pending).
        {"01050535", {"alter table cdcup00c add [PagPnd] CHAR(60) DEFAULT \"\";"}},
    };
    return passos;
}

const std::vector<TPassoMigracao>& MigracoesIte() {
    static const std::vector<TPassoMigracao> passos = {
        {"01050517",
         {"CREATE TABLE if not exists [cdicm000] ( [IcmCod] INTEGER(3) DEFAULT 0, [IcmDsc] CHAR(10) DEFAULT "
          "\"\", "
          "[IcmAlq] DOUBLE(6, 2) DEFAULT 18, [IcmBas] DOUBLE(6, 2) DEFAULT 100, [IcmImp] CHAR(2) DEFAULT "
          "\"18\", "
          "[IcmIss] DOUBLE(6, 2) DEFAULT 0,  CONSTRAINT [] PRIMARY KEY ([IcmCod]) ON CONFLICT REPLACE);",
          "alter table cdite000 add IteImpFed DOUBLE(6,3) DEFAULT 10.675;",
          "alter table cdite000 add IteImpEst DOUBLE(6,3) DEFAULT 18;",
          "alter table cdite000 add IteImpMun DOUBLE(6,3) DEFAULT 0;"}},
        {"01050518", {"alter table cdite000 add IteNCM CHAR(11) DEFAULT \"\";"}},
        {"01050519",
         {"alter table cdite000 add IteImp INTEGER(6) DEFAULT 0;",
          "alter table cdite000 add IteOri CHAR(1) DEFAULT \"0\";",
          "alter table cdite000 add ItePisCod INTEGER(2) DEFAULT 1;",
          "alter table cdite000 add ItePisAlq DOUBLE(5, 2) DEFAULT 0.65;",
          "alter table cdite000 add IteCofCod INTEGER(2) DEFAULT 1;",
          "alter table cdite000 add IteCofAlq DOUBLE(5, 2) DEFAULT 3;",
          "CREATE TABLE if not exists [cdicm000] ( [IcmCod] INTEGER(3) DEFAULT 0,[IcmDsc] CHAR(10) DEFAULT "
          "\"\",[IcmAlq] DOUBLE(6, 2) DEFAULT 18,[IcmBas] DOUBLE(6, 2) DEFAULT 100,[IcmImp] CHAR(2) DEFAULT "
          "\"18\",[IcmIss] DOUBLE(6, 2) DEFAULT 0,CONSTRAINT [] PRIMARY KEY ([IcmCod]) ON CONFLICT "
          "REPLACE);"}},
        {"01050520", {kCriaCdund000}},
        {"01050521", {"DROP TABLE if exists cdicm000;", kCriaCdicm000Final}},
        {"01050522",
         {"DROP TABLE if exists cdite000;", CriacaoCdite000Interina(),
          "CREATE INDEX indite02 ON cdite000(IteDsc);"}},
        {"01050523",
         {"DROP TABLE if exists cdite000;", CriacaoCdite000Final(),
          "CREATE INDEX indite02 ON cdite000(IteDsc);"}},
    };
    return passos;
}

const std::vector<std::string>& IndicesDeApoioIte() {
    static const std::vector<std::string> v = {
        "CREATE INDEX IF NOT EXISTS indite03 ON cdite000 (" + SqlSemAcento("IteDsc") + ")",
    };
    return v;
}

const std::vector<std::string>& IndicesDeApoioDat() {
    static const std::vector<std::string> v = {
        "CREATE INDEX IF NOT EXISTS ixcup00d_trn ON cdcup00d (CupDHA, CupTrn, CupSeq)",
        "CREATE INDEX IF NOT EXISTS ixpag000_trn ON cdpag000 (PagDHA, PagTrn)",
        "CREATE INDEX IF NOT EXISTS ixcup00c_trn ON cdcup00c (PagDHA, PagTrn)",
        // The NFC-e documents still to send are counted on the clock's tick: by index, not by
        // reading every sale the terminal keeps.
        "CREATE INDEX IF NOT EXISTS ixcup00c_sta ON cdcup00c (PagSta)",
        // And the pending documents, on the same tick.
        "CREATE INDEX IF NOT EXISTS ixcup00c_pnd ON cdcup00c (PagPnd)",
        "CREATE INDEX IF NOT EXISTS ixcup00x_trn ON cdcup00x (CupDHA, CupTrn)",
        // The transfer program looks for what is still to send on every run: by index, not
        // by reading every record the terminal keeps (almost all are sent).
        "CREATE INDEX IF NOT EXISTS ixcup00c_trf ON cdcup00c (PagTrf)",
        "CREATE INDEX IF NOT EXISTS ixcup00d_trf ON cdcup00d (CupTrf)",
        "CREATE INDEX IF NOT EXISTS ixpag000_trf ON cdpag000 (PagTrf)",
        "CREATE INDEX IF NOT EXISTS ixcup00x_trf ON cdcup00x (CupTrf)",
        "CREATE INDEX IF NOT EXISTS ixcup00x_trfint ON cdcup00x (CupTrfInt)",
    };
    return v;
}
