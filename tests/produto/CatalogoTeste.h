#pragma once
// A migrated installation with a small catalogue of items and tax rows, and
// the settings of config.ini written as each case needs them.
#include <string>

#include "common/Currency.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "store/SQLiteConexao.h"
#include "tests/support/Instalacao.h"

struct ItemTeste {
    long long cod;
    const char* tip = "N";
    double vnd = 0;
    double vnp = 0;
    int imp = 1;  // cdicm000 row
    const char* dsc = "ITEM";
    const char* dsd = "";
};

// Tax rows: 1 taxed 18 %, 2 substitution "FF", 3 exempt "II", 4 taxed 18 % with
// base figure 38.89, 5 a rate on a row whose code is not a rate.
inline void InsereAliquotas(TSQLiteConexao& ite) {
    const char* sql = "insert into cdicm000 (IcmCod,IcmDsc,IcmAlq,IcmBas,IcmImp) values (?,?,?,?,?)";
    ite.Executa(sql, {1, "TRIB 18", 18.0, 100.0, "18"});
    ite.Executa(sql, {2, "SUBST", 0.0, 100.0, "FF"});
    ite.Executa(sql, {3, "ISENTO", 0.0, 100.0, "II"});
    ite.Executa(sql, {4, "RED 18", 18.0, 38.89, "18"});
    ite.Executa(sql, {5, "ERRADA", 18.0, 100.0, "FF"});
}

inline void InsereItem(TSQLiteConexao& ite, const ItemTeste& i) {
    ite.Executa(
        "insert into cdite000 "
        "(IteCod,IteInt,IteDsc,IteDsd,IteUnd,IteTip,IteGrp,IteVnd,IteVnp,IteImp,IteNCM,IteCest,"
        "IteOri,ItePisCod,ItePisAlq,IteCofCod,IteCofAlq,IteEmb,IteBai,IteImpFed,IteImpEst,IteImpMun) "
        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {i.cod,
         int(i.cod % 100000),
         i.dsc,
         i.dsd,
         std::string(i.tip) == "P" ? "KG" : "UN",
         i.tip,
         "B",
         i.vnd,
         i.vnp,
         i.imp,
         "22030000",
         "0302100",
         "0",
         1,
         0.65,
         1,
         3.0,
         1,
         1,
         10.5,
         18.0,
         0.0});
}

struct ConfigTeste {
    std::string truncar = "S";
    std::string pesoVariavel = "TOTAL";
    int pesoMinimo = 0;
    int tamanhoCodigo = 4;
    std::string modelo = "TOLEDO";
    std::string porta;
    std::string baud = "9600";
};

inline void GravaConfig(const ConfigTeste& c) {
    TIniFile ini(Caminhos::ConfigIni());
    ini.WriteString("SISTEMA", "TRUNCAR", c.truncar);
    ini.WriteString("SISTEMA", "PESO VARIAVEL", c.pesoVariavel);
    ini.WriteInteger("BALANCA", "PESO MINIMO", c.pesoMinimo);
    ini.WriteInteger("BALANCA", "TAMANHO DO CODIGO", c.tamanhoCodigo);
    ini.WriteString("BALANCA", "MODELO", c.modelo);
    ini.WriteString("BALANCA", "PORTA", c.porta);
    ini.WriteString("BALANCA", "BAUD", c.baud);
}

// Exact money from "12.34".
inline Currency Reais(const std::string& t) {
    bool neg = !t.empty() && t[0] == '-';
    std::string s = neg ? t.substr(1) : t;
    auto p = s.find('.');
    long long inteiro = std::stoll(s.substr(0, p));
    std::string frac = p == std::string::npos ? "" : s.substr(p + 1);
    frac.resize(4, '0');
    long long raw = inteiro * 10000 + std::stoll(frac);
    return Currency::FromRaw(neg ? -raw : raw);
}
