#include "accounts/pagrec/core/uPagRecCore.h"

#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"
#include "frontend/pagamento/core/uPagLinhas.h"
#include "store/uDM.h"

namespace {
std::string M4(Currency v) { return FormatFloat("###,###0.00", v); }
}  // namespace

TPagRecCore::TPagRecCore(IEcfPag& ecf, IDialogosPag& dlg) : FEcf(ecf), FDlg(dlg) {}

void TPagRecCore::limpa() {
    FEcf.LimparCupomVenda();
    aCliente.Saldo = Currency();
    aCliente.cod = 0;
    FEst.EfesAtivo = false;
    FEst.memRecPag.clear();
    FEst.labRecEsp.clear();
    FEst.labRecTotCup.clear();
    FEst.labRecTotPag.clear();
    FEst.labRecRstVal.clear();
    FEst.edtRecTotCup = Currency();
    FEst.labRecRst = "RESTA";
}

bool TPagRecCore::Abre() {
    FEcf.SetTip("R");
    limpa();
    FEcf.SetPag(Currency());
    FEst.teclasLigadas = false;
    TCliEscolhido c = FDlg.PesquisaCliente(FEcf.CliPsq(), FEcf.PsqCliNum());
    aCliente.cod = c.CodCli;
    aCliente.CNJPPF = c.CpfCli;
    aCliente.nom = c.NomCli;
    aCliente.ender = c.EndCli;
    aCliente.bai = c.BaiCli;
    aCliente.Limite = c.LimCli;
    if (aCliente.cod != 0) {
        // The balance: the back office's account balance; without it, the local one.
        double s = 0;
        int r;
        try {
            r = DM().PegaSaldoCliente(aCliente.cod, s);
        } catch (const std::exception&) {
            r = -1;
        }
        if (r == 0) {
            aCliente.Saldo = Currency::FromDouble(s).Round(4);
        } else {
            Currency local;
            if (DM().FazConsult("select CliSal from cdcli000 where CliCod=?", {aCliente.cod}) && !DM().qrConsult.Eof())
                local = DM().qrConsult.FieldByName("CliSal").AsCurrency();
            aCliente.Saldo = local;
            FEst.aviso = "Sem Comunicação com Retaguarda - saldo local do cadastro";
            Operador().TfMessNPara("Sem Comunicação com Retaguarda", "Usando o saldo local do cadastro", 3000);
        }
        mostraCliente();
    }
    return aCliente.cod != 0;
}

void TPagRecCore::mostraCliente() {
    FEcf.SetTot(B());
    FEst.labRecCliCod = "Cliente : " + std::to_string(aCliente.cod) + "  CPF : " + aCliente.CNJPPF;
    FEst.labRecCliNom = "Nome : " + aCliente.nom;
    FEst.labRecCliend = " End :" + aCliente.ender;
    const Currency T = -B();
    FEcf.SetTot(T);
    FEst.memRecPag.push_back("Saldo de Contas a Receber :   R$  " + M4(T));
    FEst.edtRecTotCupVisivel = true;
    FEst.edtRecTotCup = T;
}

bool TPagRecCore::ConfirmaValor(Currency v) {
    const Currency absB = B().Abs();
    if (v > absB) {
        const bool ok = Operador().TFMessageFec(
            "Valor de Pagamento MAIOR que o Saldo",
            "O valor excente, (R$ " + FormatFloat("###,###,##0.00", v - absB) + "), será lançado a",
            "crédito na conta do cliente, confirma operação ?");
        if (!ok) {
            FEst.edtRecTotCup = absB;
            return false;
        }
    }
    FEst.teclasLigadas = true;
    FEcf.LimparCupomVenda();
    FEcf.ImpCab(kModo, "N");
    FEcf.SetTot(v);
    FEcf.SetConsumidor(aCliente.cod, aCliente.nom, aCliente.ender, aCliente.CNJPPF, aCliente.Limite);
    FEst.edtRecTotCupVisivel = false;
    FEst.memRecPag.push_back("");
    FEst.memRecPag.push_back("Valor a ser Pago :   R$  " + M4(v));
    FEst.memRecPag.push_back("");
    FEst.labRecTotCup = MascPag(v);
    FEst.EfesAtivo = true;
    return true;
}

void TPagRecCore::exibeRec(const std::string& esp) {
    FEst.labRecEsp = esp;
    FEst.EfesAtivo = esp.empty();
}

std::vector<std::string> TPagRecCore::opcoes() {
    std::vector<std::string> l;
    if (FEcf.TotPag().IsZero()) l.push_back("F2-Desconto");
    if (FEcf.TemDin()) l.push_back("F4-Dinheiro");
    if (FEcf.TemChq()) l.push_back("F5-Cheque");
    if (FEcf.TemCrt()) l.push_back("F6-Cartão POS");
    if (FEcf.TemTef()) l.push_back("F7-Cartão TEF");
    if (FEcf.TemTkt()) l.push_back("F8-Ticket");
    return l;
}

std::vector<std::string> TPagRecCore::TeclasAtivas() {
    if (FEst.resultado != TPagRecEstado::Nenhum) return {};
    if (!FEst.labRecEsp.empty()) return {"Enter-Confirma", "Esc-Volta"};
    if (FEst.edtRecTotCupVisivel) return {"Enter-Confirma o valor", "Esc-Sai"};
    if (!FEst.teclasLigadas || !FEst.EfesAtivo) return {};
    std::vector<std::string> l = opcoes();
    l.insert(l.begin(), "F1-Ajuda");
    if (FEcf.TotPag().IsZero()) l.push_back("Esc-Sai");
    return l;
}

bool TPagRecCore::Tecla(int t) {
    if (t == Tecla::Escape) {
        if (FEcf.TotPag().IsZero() && FEst.labRecEsp.empty()) FEst.resultado = TPagRecEstado::Cancel;
        else if (!FEst.labRecEsp.empty()) EscapeEntrada();
        return true;
    }
    if (!FEst.teclasLigadas || !FEst.EfesAtivo) return false;
    const Currency P = FEcf.TotPag();
    switch (t) {
        case Tecla::F1: FDlg.Ajuda(opcoes()); return true;
        case Tecla::F2: {
            if (!P.IsZero()) return true;
            const Currency T = FEcf.TotCup();
            const Currency d = Operador().PedeDesconto(T);
            FEcf.SetDesc(d);
            if (d > Currency()) {
                FEst.memRecPag.push_back(" DESCONTO    :  " + MascPag(d));
                FEst.labRecTotPag = MascPag(FEcf.TotPag());
                FEst.labRecRstVal = MascPag((T - FEcf.TotPag()).Abs());
                gravaLinha("DSC", d, d, sequencia(), nullptr);
                exibeRec("");
            }
            return true;
        }
        case Tecla::F4: if (FEcf.TemDin()) exibeRec("DIN"); return true;
        case Tecla::F5: if (FEcf.TemChq()) exibeRec("CHQ"); return true;
        case Tecla::F6: if (FEcf.TemCrt()) exibeRec("CRT"); return true;
        case Tecla::F7: if (FEcf.TemTef()) exibeRec("TEF"); return true;
        case Tecla::F8: if (FEcf.TemTkt()) exibeRec("TKT"); return true;
        default: return false;
    }
}

int TPagRecCore::sequencia() {
    const Currency P = truncar(FEcf.TotPag(), 2);
    if (P.IsZero() || P == truncar(FEcf.Desconto(), 2)) FEcf.IniciaPag(kModo);
    return ProximaSeqPag(FEcf.DHA(), FEcf.Trn());
}

void TPagRecCore::gravaLinha(const std::string& esp, Currency val, Currency usd, int seq, const TChq* chq) {
    TLinhaPag l;
    l.PagTrn = FEcf.Trn();
    l.PagSeq = seq;
    l.PagCup = FEcf.Cupom();
    l.PagDHA = FEcf.DHA();
    l.PagTip = FEcf.Tip();
    l.PagEsp = esp;
    l.PagVal = val;
    l.PagUsd = usd;
    l.PagPdv = FEcf.Pdv();
    l.PagOpe = FEcf.IdCod();
    l.PagCli = aCliente.cod;
    l.PagTot = FEcf.TotCup();
    l.PagCpf = aCliente.CNJPPF;
    l.PagNom = aCliente.nom;
    l.PagEnd = aCliente.ender;
    if (chq) {
        l.comDoc = true;
        l.PagBco = StrToIntDef(StrAllTrim(chq->bco), 0);
        l.PagDoc = chq->doc;
        l.PagDtv = FormatDateTime("yyyymmdd", chq->dtv);
    }
    GravaLinhaPag(l);
}

void TPagRecCore::Enter(Currency v) {
    if (v > TPagVndCore::kMaxPagamento) {
        Operador().TfMessQPara("Valor de pagamento muito alto,", "ignorado por motivo se segurança");
        return;
    }
    if (v <= Currency()) v = FEcf.TotCup() - FEcf.TotPag();
    const std::string esp = FEst.labRecEsp;
    TChq chq;
    if (esp == "CHQ") {
        chq = FDlg.PegaCheque();
        if (chq.cpf.empty()) {
            exibeRec("");
            return;
        }
    }
    const int seq = sequencia();  // enters the payment phase before the first tender
    if (FEcf.pagar(esp, kModo, v) != 0) {
        Operador().TfMessQPara(esp + " : Pagamento Inválido - Não Programado", "");
        exibeRec("");
        return;
    }
    FEst.memRecPag.push_back(" PAGTO  " + esp + "  :  " + MascPag(v));
    Operador().ProcessMessages();
    const Currency T = FEcf.TotCup(), P = FEcf.TotPag();
    Currency usado = v;
    if (P > T) usado = v - (P - T);
    gravaLinha(esp, v, usado, seq, esp == "CHQ" ? &chq : nullptr);
    FEst.labRecTotPag = MascPag(P);
    FEst.labRecRstVal = MascPag((T - P).Abs());
    exibeRec("");
    Operador().ProcessMessages();
    if (FEcf.JaPago(kModo) == 1) conclui();
}

std::vector<std::string> TPagRecCore::Recibo(Currency B, Currency T, const std::string& nome) {
    std::vector<std::string> r = {std::string(12, ' ') + "*****  RECIBO *****",
                                  "",
                                  "RECEBEMOS,O VALOR DE R$ " + M4(T),
                                  "A TITULO DE CREDITO EM CONTA CORRENTE,",
                                  "SEGUNDO DEMONSTRATIVO ABAIXO : ",
                                  " ",
                                  "Cliente : " + StrAllTrim(nome),
                                  "Saldo Total    : R$ " + M4(B.Abs()),
                                  "Valor Pago     : R$ " + M4(T)};
    const Currency resto = B + T;
    if (!truncar(resto, 2).IsZero()) {
        if (T < B.Abs()) r.push_back("Saldo Residual : R$ " + M4(resto.Abs()));
        else if (T > B.Abs()) r.push_back("Saldo a Credito: R$ " + M4(resto.Abs()));
    } else {
        r.push_back("Sem Saldo Devedor");
    }
    r.insert(r.end(), {" ", " ", std::string(10, ' ') + "____________________", " ", " "});
    return r;
}

void TPagRecCore::conclui() {
    FEst.EfesAtivo = false;
    FEcf.AbreGav();
    FEst.labRecRst = "TROCO";
    const Currency T = FEcf.TotCup();
    try {
        const Currency troco = (T - FEcf.TotPag()).Abs();
        if (!troco.IsZero()) {
            FEst.memRecPag.push_back("");
            FEst.memRecPag.push_back(std::string(" LANÇANDO TROCO ") + "  :  " + MascPag(troco));
            TLinhaPag l;
            l.PagTrn = FEcf.Trn();
            l.PagSeq = sequencia();
            l.PagCup = FEcf.Cupom();
            l.PagDHA = FEcf.DHA();
            l.PagEsp = "TRC";
            l.PagVal = troco;
            l.comUsd = false;
            l.comConsumidor = false;
            l.PagPdv = FEcf.Pdv();
            l.PagOpe = FEcf.IdCod();
            l.PagTot = T;
            l.PagTip = FEcf.Tip();
            GravaLinhaPag(l);
        }
        DM().Faz("update cdcup00c set  PagSld=?,PagCli=?,PagCpf=?,PagNom=?,PagEnd=? where PagDHA=?   and PagTrn=?",
                 {(B() + T).Abs().Round2(), aCliente.cod, aCliente.CNJPPF, aCliente.nom, aCliente.ender, FEcf.DHA(),
                  FEcf.Trn()});
        if (FEcf.RecREC() == "S") FEcf.ImpRecibo(Recibo(B(), T, aCliente.nom), "R");
        const Currency d = FEcf.Desconto();
        DM().Faz("update cdcup00c set  PagSub=?,PagDes=?,PagTot=?,PagTrf=? where PagDHA=?   and PagTrn=?",
                 {T.Round2(), d.Round2(), (T - d).Round2(), "N", FEcf.DHA(), FEcf.Trn()});
        FEst.resultado = TPagRecEstado::OK;
    } catch (...) {
        esperaGaveta();
        throw;
    }
    esperaGaveta();
}

void TPagRecCore::esperaGaveta() {
    IOperador& op = Operador();
    const std::string tipo = FEcf.TipoGaveta();
    if ((tipo == "ECF" || tipo == "SERIAL") && FEcf.GavVerif() == "S") {
        while (FEcf.VerifGav(1) == 0 && !op.KeyIsDown(Tecla::Enter)) op.Espera(kPassoEspera);
    } else {
        for (int i = 0; i < FEcf.tmpEsp(); ++i) {
            if (op.KeyIsDown(Tecla::Enter) || op.KeyIsDown(Tecla::Escape)) break;
            op.ProcessMessages();
            op.Espera(kPassoEspera);
        }
    }
    FEst.EfesAtivo = true;
}

void TPagRecCore::EscapeEntrada() {
    if (!FEcf.TotPag().IsZero()) {
        Operador().TfMessQParaTempo("Os valores já recebidos", "serão desconsiderados !!!", 5);
        DM().Faz("delete from cdpag000  where PagDHA=? and PagTrn=?", {FEcf.DHA(), FEcf.Trn()});
    }
    exibeRec("");
    FEst.resultado = TPagRecEstado::Cancel;
}
