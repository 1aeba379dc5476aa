// TDM: the system record (cdsis000), the branch record, counters, users and the
// customer's pending movements.
#include <cstdlib>
#include <map>

#include "common/Estados.h"
#include "common/Funcoes.h"
#include "store/EDatabaseError.h"
#include "store/TTransacao.h"
#include "store/uDM.h"

// ---- system record --------------------------------------------------------------

TDMQuery& TDM::sis() {
    if (!qrSis.Active()) qrSis.Open();
    return qrSis;
}

void TDM::AtualizaSis() { qrSis.Refresh(); }

int TDM::SisTrn() { return int(sis().FieldByName("SisTrn").AsInteger()); }
int TDM::SisDav() { return int(sis().FieldByName("SisDav").AsInteger()); }
int TDM::SisNFC() { return int(sis().FieldByName("SisNFC").AsInteger()); }
int TDM::SisMod() { return int(sis().FieldByName("SisMod").AsInteger()); }
std::string TDM::SisDHA() { return sis().FieldByName("SisDHA").AsString(); }
std::string TDM::SisUsu() { return sis().FieldByName("SisUsu").AsString(); }
std::string TDM::SisChk() { return sis().FieldByName("SisChk").AsString(); }
int TDM::SisTamPap() { return int(sis().FieldByName("SisTamPap").AsInteger()); }
int TDM::SisCarCab() { return int(sis().FieldByName("SisCarCab").AsInteger()); }
std::string TDM::SisVrsDat() { return sis().FieldByName("SisVrsDat").AsString(); }
std::string TDM::SisVrsIte() { return sis().FieldByName("SisVrsIte").AsString(); }

std::string ColunaSisPag(const std::string& especie) {
    static const std::map<std::string, std::string> colunas = {
        {"DIN", "SisPagDin"}, {"CHQ", "SisPagChq"}, {"CRE", "SisPagCre"}, {"DEB", "SisPagDeb"},
        {"COR", "SisPagCor"}, {"CRD", "SisPagCrd"}, {"TKT", "SisPagTkt"}, {"PRM", "SisPagPrm"},
        {"BOL", "SisPagBol"}, {"CRT", "SisPagCrt"},
    };
    auto it = colunas.find(especie);
    return it == colunas.end() ? std::string() : it->second;
}

std::string TDM::SisPag(const std::string& especie) {
    const std::string coluna = ColunaSisPag(especie);
    if (coluna.empty()) return "";
    return sis().FieldByName(coluna).AsString();
}

void TDM::escreveSis(const std::string& sql, const Valores& valores) {
    // Every write is a single unconditional update: the table holds one row.
    dbPDV->Executa(sql, valores);
    if (qrSis.Active()) qrSis.Refresh();
}

void TDM::GravaSisMod(int modo) { escreveSis("update cdsis000 set SisMod=?", {modo}); }
void TDM::GravaSisChk(const std::string& data) { escreveSis("update cdsis000 set SisChk=?", {data}); }
void TDM::GravaSessao(const std::string& dha, const std::string& usuario, int trn) {
    escreveSis("update cdsis000 set SisDHA=?,SisUsu=?,SisTrn=?", {dha, usuario, trn});
}
void TDM::LimpaSessao() { escreveSis("update cdsis000 set SisDHA=?,SisUsu=?,SisTrn=?", {"", "", 0}); }

int TDM::ProxSisTrn() {
    const int n = ProximaTransacao(*dbPDV);  // store/TTransacao.h: the one source
    if (qrSis.Active()) qrSis.Refresh();
    return n;
}
int TDM::ProxSisDav() {
    const int n = ProximoDav(*dbPDV);
    if (qrSis.Active()) qrSis.Refresh();
    return n;
}

int TDM::PegaProxNFC() {
    const int n = ProximoNFC(*dbPDV);
    if (qrSis.Active()) qrSis.Refresh();
    return n;
}

// ---- branch -----------------------------------------------------------------------

TCli TDM::PegaDadosEmi() {
    TCli c;
    c.cod = 0;
    FazInterno(
        "select FilCod,FilCGC,FilIns,FilInsMun, FilRaz,FilFan, FilEnd,FilEndNum,FilBai,FilCep, FilTel, "
        "FilMun,FilMunIBG, FilCrt,FilCNAE,FilAmb, FilCerSer,FilCerSen, FilCscID ,FilCscNum, FilUF from "
        "cdfil000",
        'A');
    if (!qrInterno.Active() || qrInterno.Eof()) return c;
    return MontaDadosEmi([&](const char* campo) { return qrInterno.FieldByName(campo).AsString(); });
}

TCli MontaDadosEmi(const std::function<std::string(const char*)>& s) {
    auto i = [&](const char* campo) { return std::atoi(s(campo).c_str()); };
    TCli c;
    c.cod = i("FilCod");
    c.CNJPPF = s("FilCGC");
    c.ins = s("FilIns");
    c.insMun = s("FilInsMun");
    c.CNAE = s("FilCNAE");
    c.CRT = s("FilCrt");
    c.raz = s("FilRaz");
    c.nom = s("FilFan");
    c.ender = s("FilEnd");
    c.endNum = s("FilEndNum");
    c.bai = s("FilBai");
    c.tel = s("FilTel");
    c.CrtDig.Ser = s("FilCerSer");
    c.CrtDig.Sen = s("FilCerSen");
    c.CrtDig.UF = s("FilUF");
    c.CrtDig.MUNFG = i("FilMunIBG");
    c.CrtDig.Amb = i("FilAmb");
    c.CrtDig.ID = s("FilCscID");
    c.CrtDig.CSC = s("FilCscNum");
    c.mun.codIBGE = s("FilMunIBG");
    c.mun.nom = s("FilMun");
    c.mun.UF = s("FilUF");
    if (const int cUF = CodigoUF(c.mun.UF)) c.mun.UFIBGE = std::to_string(cUF);
    c.mun.nac = "BRASIL";
    c.mun.nacIBGE = "1058";
    c.cep = s("FilCep");
    return c;
}

// ---- customer account ----------------------------------------------------------------

Currency TDM::TemMovPend(int cliente, Currency& debito, Currency& credito) {
    debito = Currency();
    credito = Currency();
    if (!FazConsult("select PagTip,PagEsp,PagVal  from cdpag000 where PagCli=?   and PagTrf='N'", {cliente}))
        return Currency();
    for (qrConsult.First(); !qrConsult.Eof(); qrConsult.Next()) {
        std::string tip = qrConsult.FieldByName("PagTip").AsString();
        std::string esp = qrConsult.FieldByName("PagEsp").AsString();
        Currency val = qrConsult.FieldByName("PagVal").AsCurrency();
        if (tip == "R" && esp != "TRC") credito += val;
        if (tip == "V" && esp == "COR") debito += val;
    }
    return debito + credito;
}

// ---- users ------------------------------------------------------------------------------

std::optional<TIdOper> TDM::IdentificaUsuario(const std::string& senhaDigitada) {
    if (!FazConsult("select * from cdusu000 where UsuSen=?", {SenhaCifrada(senhaDigitada)}))
        return std::nullopt;
    if (qrConsult.Eof()) return std::nullopt;
    TIdOper o;
    o.cod = qrConsult.FieldByName("UsuCod").AsString();
    o.nom = qrConsult.FieldByName("UsuNom").AsString();
    o.niv = int(qrConsult.FieldByName("UsuNiv").AsInteger());
    return o;
}

void TDM::AbreVendedores() { qrVen.Open(); }

// ---- cash closing ----------------------------------------------------------------------

void TDM::AbreFecCai(const std::string& dha) {
    qrFecCai.Close();
    if (qrFecCai.SQL.size() >= 3) qrFecCai.SQL[2] = "where p.PagDHA=?";
    qrFecCai.LimpaParams();
    qrFecCai.Params = {dha};
    qrFecCai.Open();
}
