#pragma once
// The sale state a payment screen sees, kept the way TEcf keeps it (the discount
// counts as paid; a tender adds to the paid total; paid when nothing is due), over a
// real installation whose data module the rows are written through (LinhasPagTeste.h).
// For what the real fiscal core cannot reach here (the card route, the back office); the
// rows themselves are tested over TEcf in tests/pagamento_ecf.
#include <set>
#include <string>
#include <vector>

#include "frontend/pagamento/core/IEcfPag.h"
#include "frontend/pagamento/core/uPagVndCore.h"
#include "store/uDM.h"
#include "tests/pagamento/LinhasPagTeste.h"
#include "tests/support/Instalacao.h"

class EcfPagTeste : public IEcfPag {
  public:
    Currency FTCup, FTPag, FDes;
    std::string FDHA = "20260305083000";
    int FTrn = 7, FCup = 123, FPdv = 2;
    std::string FTip = "V", FIdCod = "001";
    int FIdNiv = 1;
    TIdCons FCons;
    bool FTemDin = true, FTemChq = true, FTemCrt = true, FTemTef = false, FTemTkt = true, FTemCor = true;
    std::string FCrtObr = "N", FCliPsq = "N", FPsqCliNum, FTipoGaveta = "SEM", FGavVerif = "N", FRecREC = "S";
    bool FCPFCliNFP = false;
    int FTmpEsp = 3;
    std::set<std::string> recusadas;  // kinds pagar refuses
    TRespTEF respTEF;
    std::vector<std::string> chamadas;  // "IniciaPag", "pagar DIN 50,00", "AbreGav", ...
    std::vector<std::vector<std::string>> recibos;
    int ultimaSeq = 0;
    // The answers of the next closings and concludings, in order (then: done).
    std::vector<TResFechamento> fechamentos;
    std::vector<TResConclusao> conclusoes;

    // The operator the test installed for the process.
    IOperador& Op() override { return Operador(); }
    Currency TotCup() override { return FTCup; }
    Currency TotPag() override { return FTPag; }
    Currency Desconto() override { return FDes; }
    std::string DHA() override { return FDHA; }
    int Trn() override { return FTrn; }
    int Cupom() override { return FCup; }
    std::string Tip() override { return FTip; }
    int Pdv() override { return FPdv; }
    std::string IdCod() override { return FIdCod; }
    int IdNiv() override { return FIdNiv; }
    TIdCons Consumidor() override { return FCons; }
    bool TemDin() override { return FTemDin; }
    bool TemChq() override { return FTemChq; }
    bool TemCrt() override { return FTemCrt; }
    bool TemTef() override { return FTemTef; }
    bool TemTkt() override { return FTemTkt; }
    bool TemCor() override { return FTemCor; }
    std::string CrtObr() override { return FCrtObr; }
    std::string CliPsq() override { return FCliPsq; }
    std::string PsqCliNum() override { return FPsqCliNum; }
    bool CPFCliNFP() override { return FCPFCliNFP; }
    std::string TipoGaveta() override { return FTipoGaveta; }
    std::string GavVerif() override { return FGavVerif; }
    int tmpEsp() override { return FTmpEsp; }
    std::string RecREC() override { return FRecREC; }
    bool PrecisaReImprimirTEF() override { return false; }

    void SetDesc(Currency v) override {
        FTPag = FTPag - FDes + v;
        FDes = v;
    }
    TResIniciaPag IniciaPag(int m) override {
        chamadas.push_back("IniciaPag " + std::to_string(m));
        return TResIniciaPag::Iniciado;
    }
    TResPagar pagar(const std::string& esp, int m, Currency v) override {
        chamadas.push_back("pagar " + esp + " " + MascPag(v));
        if (recusadas.count(esp)) return TResPagar::Recusado;
        FTPag += v;
        return TResPagar::Aceito;
    }
    TResRegistraPag RegistraPagamento(const TPagVenda& p, int m) override {
        if (GravaPagamento(p) != TResGravaPag::Gravado) return TResRegistraPag::NaoGravado;
        if (pagar(p.esp, m, p.val) == TResPagar::Aceito) return TResRegistraPag::Aceito;
        if (!DM().Faz("delete from cdpag000 where PagDHA=? and PagTrn=? and PagSeq=?",
                      {FDHA, FTrn, ultimaSeq}))
            return TResRegistraPag::NaoGravado;
        return TResRegistraPag::Recusado;
    }
    TResGravaPag GravaPagamento(const TPagVenda& p) override {
        TLinhaPag l;
        l.PagTrn = FTrn;
        l.PagCup = FCup;
        l.PagDHA = FDHA;
        l.PagEsp = p.esp;
        l.PagVal = p.val;
        l.PagPdv = FPdv;
        l.PagOpe = FIdCod;
        l.PagTot = FTCup;
        if (p.esp == "DSC" || p.esp == "TRC") {
            l.comUsd = l.comConsumidor = false;
            if (p.esp == "TRC") l.PagTip = FTip;
        } else {
            l.PagTip = FTip;
            const Currency devido = FTCup - FTPag;
            l.PagUsd = p.val < devido ? p.val : (devido < Currency() ? Currency() : devido);
            l.PagCli = FCons.cli;
            l.PagCpf = FCons.cpf;
            l.PagNom = FCons.nom;
            l.PagEnd = FCons.ender;
            l.comDoc = p.esp == "CRT" || p.esp == "DEB" || p.esp == "CRE" || p.esp == "CHQ";
            l.PagBco = p.bco;
            l.PagDoc = p.doc;
            l.PagDtv = p.dtv;
        }
        if (p.esp != "DSC") l.PagSeq = ultimaSeq = ProximaSeqPag(FDHA, FTrn);
        return GravaLinhaPag(l) ? TResGravaPag::Gravado : TResGravaPag::NaoGravado;
    }
    TResJaPago JaPago(int) override { return FTPag >= FTCup ? TResJaPago::Pago : TResJaPago::Falta; }
    int AbreGav() override {
        chamadas.push_back("AbreGav");
        return 0;
    }
    int VerifGav(int) override { return 1; }
    TResFechamento FechaCupom(int m) override {
        chamadas.push_back("FechaCupom " + std::to_string(m));
        if (fechamentos.empty()) return TResFechamento::Fechado;
        const TResFechamento r = fechamentos.front();
        fechamentos.erase(fechamentos.begin());
        return r;
    }
    TResConclusao ConcluirVenda() override {
        chamadas.push_back("ConcluirVenda");
        if (conclusoes.empty()) return TResConclusao::Concluida;
        const TResConclusao r = conclusoes.front();
        conclusoes.erase(conclusoes.begin());
        return r;
    }
    TRespTEF pagaTEF(Currency v) override {
        chamadas.push_back("pagaTEF " + MascPag(v));
        // The fiscal core stores the card's row (pending) with the sequence its tender gets.
        if (respTEF.Result == 0)
            DM().Faz("insert into cdtef000 (TefDHA,TefTrn,TefSeq,TefSaq,TefSit) values (?,?,?,?,?)",
                     {FDHA, FTrn, ProximaSeqPag(FDHA, FTrn), respTEF.res.Saque.Round2(), std::string("P")});
        return respTEF;
    }
    int DesfazPagamentoTef(const TRespTEF&) override {
        chamadas.push_back("DesfazPagamentoTef");
        return 0;
    }
    void ReImprimeTEF() override {}
    void SetConsumidor(int cli, const std::string& nom, const std::string& ender, const std::string& cpf,
                       Currency lim) override {
        FCons.cli = cli;
        FCons.nom = nom;
        FCons.ender = ender;
        FCons.cpf = cpf;
        FCons.lim = lim;
    }
    void SetTip(const std::string& t) override { FTip = t; }
    int LimparCupomVenda() override {
        FTCup = FTPag = FDes = Currency();
        return 0;
    }
    TResAbertura ImpCab(int m, const std::string&) override {
        chamadas.push_back("ImpCab " + std::to_string(m));
        ++FTrn;
        // The header the fiscal core writes when a sale or receivable opens.
        if (!DM().Faz("insert into cdcup00c (PagTrn,PagDHA,PagTip) values (?,?,?)", {FTrn, FDHA, FTip}))
            return TResAbertura::NaoGravada;
        return TResAbertura::Aberta;
    }
    void SetTot(Currency v) override { FTCup = v; }
    void SetPag(Currency v) override { FTPag = v; }
    int ImpRecibo(const std::vector<std::string>& l, const std::string&) override {
        recibos.push_back(l);
        return 0;
    }
    // The receivable's rows as the fiscal core writes them (tested over TEcf in
    // tests/pagamento_ecf); here through the data module, for the screen's rules.
    TSaldoCliente SaldoCliente(int cliente) override {
        TSaldoCliente r;
        double s = 0;
        if (DM().PegaSaldoCliente(cliente, s) == 0) {
            r.saldo = Currency::FromDouble(s).Round(4);
            return r;
        }
        r.origem = TSaldoCliente::Origem::Local;
        if (DM().FazConsult("select CliSal from cdcli000 where CliCod=?", {cliente}) && !DM().qrConsult.Eof())
            r.saldo = DM().qrConsult.FieldByName("CliSal").AsCurrency();
        return r;
    }
    TResRecebimento RegistraRecebimento(const TPagVenda& p) override {
        chamadas.push_back("RegistraRecebimento " + p.esp + " " + MascPag(p.val));
        TLinhaPag l;
        l.PagTrn = FTrn;
        l.PagSeq = ultimaSeq = ProximaSeqPag(FDHA, FTrn);
        l.PagCup = FCup;
        l.PagDHA = FDHA;
        l.PagTip = FTip;
        l.PagEsp = p.esp;
        l.PagVal = p.val;
        const Currency devido = FTCup - FTPag;
        l.PagUsd =
            p.esp == "DSC" ? p.val : (p.val < devido ? p.val : (devido < Currency() ? Currency() : devido));
        l.PagPdv = FPdv;
        l.PagOpe = FIdCod;
        l.PagCli = FCons.cli;
        l.PagTot = FTCup;
        l.PagCpf = FCons.cpf;
        l.PagNom = FCons.nom;
        l.PagEnd = FCons.ender;
        l.comDoc = p.esp == "CHQ";
        l.PagBco = p.bco;
        l.PagDoc = p.doc;
        l.PagDtv = p.dtv;
        if (!GravaLinhaPag(l)) return TResRecebimento::NaoGravado;
        if (p.esp != "DSC" && pagar(p.esp, 5, p.val) != TResPagar::Aceito) {
            DM().Faz("delete from cdpag000 where PagDHA=? and PagTrn=? and PagSeq=?",
                     {FDHA, FTrn, ultimaSeq});
            return TResRecebimento::NaoGravado;
        }
        return TResRecebimento::Gravado;
    }
    bool falhaConclusao = false;
    TResRecebimento ConcluiRecebimento(Currency B) override {
        chamadas.push_back("ConcluiRecebimento");
        if (falhaConclusao) return TResRecebimento::NaoGravado;
        const Currency troco = (FTCup - FTPag).Abs().Trunc2();
        if (!troco.IsZero()) {
            TLinhaPag l;
            l.PagTrn = FTrn;
            l.PagSeq = ProximaSeqPag(FDHA, FTrn);
            l.PagCup = FCup;
            l.PagDHA = FDHA;
            l.PagEsp = "TRC";
            l.PagVal = troco;
            l.comUsd = l.comConsumidor = false;
            l.PagPdv = FPdv;
            l.PagOpe = FIdCod;
            l.PagTot = FTCup;
            l.PagTip = FTip;
            GravaLinhaPag(l);
        }
        DM().Faz(
            "update cdcup00c set PagSld=?,PagCli=?,PagCpf=?,PagNom=?,PagEnd=?,PagSub=?,PagDes=?,PagTot=?,"
            "PagTrf='N' where PagDHA=? and PagTrn=?",
            {(B + FTCup).Abs().Round2(), FCons.cli, FCons.cpf, FCons.nom, FCons.ender, FTCup.Round2(),
             FDes.Round2(), (FTCup - FDes).Round2(), FDHA, FTrn});
        return TResRecebimento::Gravado;
    }
    TResRecebimento DescartaRecebimento() override {
        DM().Faz("delete from cdpag000  where PagDHA=? and PagTrn=?", {FDHA, FTrn});
        return TResRecebimento::Gravado;
    }
};

// One row of cdpag000 as the tests compare it.
struct LinhaPagLida {
    int seq;
    std::string esp;
    double val, usd;
    int bco;
    std::string doc;
};

inline std::vector<LinhaPagLida> LinhasPag(const std::string& dha, int trn) {
    std::vector<LinhaPagLida> r;
    DM().FazConsult(
        "select PagSeq,PagEsp,PagVal,PagUsd,PagBco,PagDoc from cdpag000 where PagDHA=? and PagTrn=? "
        "order by rowid",
        {dha, trn});
    for (DM().qrConsult.First(); !DM().qrConsult.Eof(); DM().qrConsult.Next()) {
        auto& q = DM().qrConsult;
        r.push_back({int(q.FieldByName("PagSeq").AsInteger()), q.FieldByName("PagEsp").AsString(),
                     q.FieldByName("PagVal").AsFloat(), q.FieldByName("PagUsd").AsFloat(),
                     int(q.FieldByName("PagBco").AsInteger()), q.FieldByName("PagDoc").AsString()});
    }
    return r;
}
