#pragma once
// TEcf in NFC-e mode over a fresh installation: the branch with its certificate (the
// test A1 files in dat/certs) and CSC, the DANFE printer writing to a file, and sales
// written straight into the sale records so a test can shape them at will.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fiscal/IDispositivos.h"
#include "fiscal/uEcf.h"
#include "platform/nfe/NfceMotor.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/nfe/NotaTeste.h"
#include "tests/support/CertsTeste.h"
#include "tests/support/DependenciasTeste.h"
#include "tests/venda/VendaTeste.h"

namespace nfce_teste {

using venda_teste::kDHA;

// The fiscal core with the NFC-e steps within reach of the tests.
class TEcfNfce : public TEcf {
  public:
    TEcfNfce() : TEcf(DependenciasDoProcesso()) {}
    explicit TEcfNfce(TDependenciasEcf deps) : TEcf(std::move(deps)) {}
    using TEcf::MontarNFC;
    // Takes the stored sale up as the reprint does and composes/signs/sends its note.
    int Emite(int trn) {
        auto rs = DM().dbPDV->Consulta(
            "select PagCup,PagSta,PagTrf,PagCpf,PagNom from cdcup00c where PagDHA=? and PagTrn=?",
            {FDHA, trn});
        if (rs->IsEmpty()) return -100;
        FCup = int(rs->FieldByName("PagCup").AsInteger());
        FSit = rs->FieldByName("PagSta").AsString();
        FTrf = rs->FieldByName("PagTrf").AsString();
        FCons.cpf = rs->FieldByName("PagCpf").AsString();
        FCons.nom = rs->FieldByName("PagNom").AsString();
        return MontarNFC(trn, 1);
    }
};

struct TItemTeste {
    std::string cod = "7891000100103";
    int cint = 1001;
    std::string dsc = "ARROZ 5KG";
    std::string und = "UN";
    std::string ncm = "10063021";
    std::string cfop = "5102";
    std::string cst = "00";
    std::string ori = "0";
    double qtd = 1;
    double vnd = 10;
    double red = 0;
    double alq = 18;
    std::string pis = "01", cof = "01";
    double fed = 10.5, est = 18, mun = 0;
    double des = 0;
};
struct TPagTeste {
    std::string esp;
    double val;
    int bco = 0;
    std::string doc;
};
struct TVendaTeste {
    std::vector<TItemTeste> itens;
    std::vector<TPagTeste> pags;  // "TRC" the change, "DSC" the sale's discount
    std::string cpf, nom;
};

inline std::string ConfigNfc(const std::string& extraNfc = "") {
    return "[SISTEMA]\nPDV=3\n[ECF]\nMARCA=NFC\n[NFC]\nENVIO=LOCAL\nESTADO INICIAL=0\n" + extraNfc +
           "[IMPNFC]\nTIPO=DIRETA\nMARCA=EPSON\nPORTA=FILE:tmp/nfce.prn\nCOLUNAS=48\nESPACO ENTRE CUPONS=0\n";
}

class NfceTeste : public venda_teste::VendaTeste {
  protected:
    void SetUp() override {
        VendaTeste::SetUp();
        // The engine without web services: these tests never leave the machine (the ones
        // against the SEFAZ stand-in install the terminal's own client again).
        TFabricaDispositivos f = FabricaDispositivos();
        f.Nfce = [] { return std::make_shared<TNfceMotor>(); };
        DefineFabricaDispositivos(f);
        CopiaCertsTeste(Caminhos::Dat() + "certs",
                        {"a1-moderno.pfx", "a1-antigo.pfx", "a1-vencido.pfx", "a1-outro-cnpj.pfx"});
        Filial("3", 2, kSerieModerno);
    }
    // The branch: regime, environment, certificate serial.
    void Filial(const std::string& crt, int amb, const std::string& serie) {
        DM().dbPDV->Executa("delete from cdfil000");
        DM().dbPDV->Executa(
            "insert into cdfil000 "
            "(FilCod,FilCGC,FilIns,FilInsMun,FilRaz,FilFan,FilEnd,FilEndNum,FilBai,FilCep,FilTel,"
            "FilMun,FilMunIBG,FilUF,FilCNAE,FilCrt,FilAmb,FilCerSer,FilCerSen,FilCscID,FilCscNum) values "
            "(1,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {kCnpjCertTeste,
             "111222333444",
             "12345",
             "MERCADO ZORBAL LTDA",
             "MERCADO ZORBAL",
             "RUA DAS FLORES",
             "100",
             "CENTRO",
             "01001000",
             "1133334444",
             "SAO PAULO",
             "3550308",
             "SP",
             "4711302",
             crt,
             std::to_string(amb),
             serie,
             kSenhaCertTeste,
             "000001",
             "0123456789ABCDEF0123456789ABCDEF"});
    }
    // Creates the core (our subclass) from the current files: IdEcf's answer.
    int CriaNfce(const std::string& config, std::optional<TDependenciasEcf> deps = std::nullopt) {
        Cabec(venda_teste::kCabec);
        GravaArquivo(Caminhos::ConfigIni(), config);
        auto e = std::make_unique<TEcfNfce>(deps ? std::move(*deps) : DependenciasDoProcesso());
        nfce = e.get();
        ecf = std::move(e);
        const int r = ecf->IdEcf();
        DM().GravaSessao(kDHA, "001", 0);
        ecf->SetDHA(kDHA);
        ecf->SetTip("V");
        return r;
    }
    static void GravaArquivo(const std::string& c, const std::string& t) { fiscal_teste::GravaArquivo(c, t); }

    // Writes a concluded sale into the records (header, lines, payments) in one
    // transaction; answers its transaction number.
    int Grava(const TVendaTeste& v) {
        const int trn = ++ultimoTrn;
        auto& db = *DM().dbPDV;
        db.Executa("begin immediate transaction");
        double tot = 0;
        int seq = 0;
        for (const auto& i : v.itens) {
            const double t = std::floor(i.qtd * i.vnd * 100 + 1e-6) / 100;
            tot += t;
            const double bas = i.cst == "00" || i.cst == "20" || i.cst == "90" || i.cst == "900" ? t : 0;
            const double baseRed = i.red > 0 && i.red < 100 ? bas * (1 - i.red / 100) : bas;
            db.Executa(
                "insert into cdcup00d "
                "(CupFil,CupPdv,CupDHA,CupTrn,CupSeq,CupCod,CupInt,CupTip,CupQtd,CupUnd,CupDsc,CupTot,"
                "CupVnd,CupOri,CupNCM,CupCFOP,CupIcmCST,CupIcmBas,CupIcmAlq,CupIcmVal,CupIcmRed,CupPisCST,"
                "CupPisBas,"
                "CupPisAlq,CupPisVal,CupCofCST,CupCofBas,CupCofAlq,CupCofVal,CupImpFed,CupImpEst,CupImpMun,"
                "CupDes,CupDev) "
                "values (1,3,?,?,?,?,?,'N',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'N')",
                {kDHA,
                 trn,
                 ++seq,
                 i.cod,
                 i.cint,
                 i.qtd,
                 i.und,
                 i.dsc,
                 t,
                 i.vnd,
                 i.ori,
                 i.ncm,
                 i.cfop,
                 i.cst,
                 std::round(baseRed * 100) / 100,
                 bas > 0 ? i.alq : 0.0,
                 std::round(baseRed * i.alq) / 100,
                 i.red,
                 i.pis,
                 t,
                 1.65,
                 std::round(t * 1.65) / 100,
                 i.cof,
                 t,
                 7.6,
                 std::round(t * 7.6) / 100,
                 i.fed,
                 i.est,
                 i.mun,
                 i.des});
        }
        int pseq = 0;
        for (const auto& p : v.pags) {
            ++pseq;
            db.Executa(
                "insert into cdpag000 "
                "(PagTrn,PagCup,PagDHA,PagDHT,PagSeq,PagEsp,PagVal,PagUsd,PagPdv,PagTip,PagBco,PagDoc,"
                "PagDev,PagTot) values (?,0,?,?,?,?,?,?,3,'V',?,?,'N',?)",
                {trn, kDHA, kDHA.substr(0, 10) + std::to_string(1000 + pseq).substr(1), pseq, p.esp, p.val,
                 p.val, p.bco, p.doc, tot});
        }
        db.Executa(
            "insert into cdcup00c "
            "(PagFil,PagPdv,PagDHA,PagTrn,PagCup,PagDHT,PagCpf,PagNom,PagTip,PagTot,PagDev,PagSta,"
            "PagTrf) values (1,3,?,?,0,?,?,?,'V',?,'N','','N')",
            {kDHA, trn, kDHA, v.cpf, v.nom, tot});
        db.Executa("commit transaction");
        return trn;
    }
    // A sale of one line paid in cash with change.
    static TVendaTeste Simples() {
        TVendaTeste v;
        v.itens.push_back(TItemTeste{});
        v.pags = {{"DIN", 20}, {"TRC", 10}};
        return v;
    }
    std::string Sta(int trn) {
        auto rs = Sql("select PagSta from cdcup00c where PagDHA=? and PagTrn=?", {kDHA, trn});
        return rs->IsEmpty() ? "?" : rs->Field(0).AsString();
    }
    int Cup(int trn) {
        auto rs = Sql("select PagCup from cdcup00c where PagDHA=? and PagTrn=?", {kDHA, trn});
        return rs->IsEmpty() ? -1 : int(rs->Field(0).AsInteger());
    }
    int SisNFC() { return int(Sql("select SisNFC from cdsis000")->Field(0).AsInteger()); }
    std::string Xml(int trn) {
        auto rs = Sql("select CupXML from cdcup00x where CupPdv=3 and CupDHA=? and CupTrn=?", {kDHA, trn});
        return rs->IsEmpty() ? std::string() : rs->Field(0).AsString();
    }

    TEcfNfce* nfce = nullptr;
    int ultimoTrn = 0;
};

}  // namespace nfce_teste
