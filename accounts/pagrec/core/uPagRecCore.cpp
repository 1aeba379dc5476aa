#include "accounts/pagrec/core/uPagRecCore.h"

#include "common/DateTime.h"
#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"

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
        FSaldo = FEcf.SaldoCliente(aCliente.cod);
        aCliente.Saldo = FSaldo.saldo;
        if (FSaldo.origem == TSaldoCliente::Origem::Local) {
            FEst.aviso = "Sem Comunicação com Retaguarda - saldo local do cadastro";
            FEcf.Op().TfMessNPara("Sem Comunicação com Retaguarda", "Usando o saldo local do cadastro", 3000);
        }
        if (FSaldo.recusados > 0) {
            // In the balance, but not at the back office: the operator (and the shop's
            // office) must know the account there is short of them.
            FEst.aviso = std::to_string(FSaldo.recusados) + " movimento(s) recusado(s) pela Retaguarda";
            FEcf.Op().TfMessNPara("Movimentos Recusados pela Retaguarda",
                                  std::to_string(FSaldo.recusados) + " no saldo, aguardando correção", 3000);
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
    // What the customer owes, offered as the amount to receive: never a negative amount
    // (a customer in credit owes nothing).
    const Currency T = FSaldo.Devido();
    FEcf.SetTot(T);
    FEst.memRecPag.push_back("Saldo de Contas a Receber :   R$  " + M4(T));
    FEst.edtRecTotCupVisivel = true;
    FEst.edtRecTotCup = T;
}

bool TPagRecCore::ConfirmaValor(Currency v) {
    const Currency devido = FSaldo.Devido();
    // Nothing or less is no payment: a negative amount would record money leaving the till
    // as if it had come in.
    if (v <= Currency()) {
        FEcf.Op().TfMessQPara("Valor de Pagamento Inválido", "Informe um valor maior que zero");
        FEst.edtRecTotCup = devido;
        return false;
    }
    if (v > devido) {
        const bool ok = FEcf.Op().TFMessageFec(
            "Valor de Pagamento MAIOR que o Saldo",
            "O valor excente, (R$ " + FormatFloat("###,###,##0.00", v - devido) + "), será lançado a",
            "crédito na conta do cliente, confirma operação ?");
        if (!ok) {
            FEst.edtRecTotCup = devido;
            return false;
        }
    }
    FEst.teclasLigadas = true;
    FEcf.LimparCupomVenda();
    // No receivable without its header: the core told the operator why it was refused.
    if (FEcf.ImpCab(kModo, "N") != TResAbertura::Aberta) return false;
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
        if (FEcf.TotPag().IsZero() && FEst.labRecEsp.empty())
            FEst.resultado = TPagRecEstado::Cancel;
        else if (!FEst.labRecEsp.empty())
            EscapeEntrada();
        return true;
    }
    if (!FEst.teclasLigadas || !FEst.EfesAtivo) return false;
    const Currency P = FEcf.TotPag();
    switch (t) {
        case Tecla::F1:
            FDlg.Ajuda(opcoes());
            return true;
        case Tecla::F2: {
            if (!P.IsZero()) return true;
            const Currency T = FEcf.TotCup();
            const Currency d = FEcf.Op().PedeDesconto(T);
            FEcf.SetDesc(d);
            if (d > Currency()) {
                iniciaPagamento();
                if (FEcf.RegistraRecebimento(TPagVenda{"DSC", d}) != TResRecebimento::Gravado) {
                    FEcf.SetDesc(Currency());  // not stored: not given
                    return true;
                }
                FEst.memRecPag.push_back(" DESCONTO    :  " + MascPag(d));
                FEst.labRecTotPag = MascPag(FEcf.TotPag());
                FEst.labRecRstVal = MascPag((T - FEcf.TotPag()).Abs());
                exibeRec("");
            }
            return true;
        }
        case Tecla::F4:
            if (FEcf.TemDin()) exibeRec("DIN");
            return true;
        case Tecla::F5:
            if (FEcf.TemChq()) exibeRec("CHQ");
            return true;
        case Tecla::F6:
            if (FEcf.TemCrt()) exibeRec("CRT");
            return true;
        case Tecla::F7:
            if (FEcf.TemTef()) exibeRec("TEF");
            return true;
        case Tecla::F8:
            if (FEcf.TemTkt()) exibeRec("TKT");
            return true;
        default:
            return false;
    }
}

void TPagRecCore::iniciaPagamento() {
    // The payment phase starts before the first row (nothing paid yet, or only the discount).
    const Currency P = truncar(FEcf.TotPag(), 2);
    // Mode 5 has no device step: entering payment only takes the transaction and cannot
    // be refused.
    if (P.IsZero() || P == truncar(FEcf.Desconto(), 2)) static_cast<void>(FEcf.IniciaPag(kModo));
}

void TPagRecCore::Enter(Currency v) {
    if (v > TPagVndCore::kMaxPagamento) {
        FEcf.Op().TfMessQPara("Valor de pagamento muito alto,", "ignorado por motivo se segurança");
        return;
    }
    if (v <= Currency()) v = FEcf.TotCup() - FEcf.TotPag();
    const std::string esp = FEst.labRecEsp;
    if (TPagVndCore::CartaoAcimaDoDevido(FEcf.Op(), esp, v, FEcf.TotCup() - FEcf.TotPag())) return;
    TChq chq;
    if (esp == "CHQ") {
        chq = FDlg.PegaCheque();
        if (chq.cpf.empty()) {
            exibeRec("");
            return;
        }
    }
    iniciaPagamento();
    TPagVenda p{esp, v};
    if (esp == "CHQ") {
        p.bco = StrToIntDef(StrAllTrim(chq.bco), 0);
        p.doc = chq.doc;
        p.dtv = FormatDateTime("yyyymmdd", chq.dtv);
    }
    // Stored first, then counted: a tender the core did not keep is not taken (it told why).
    if (FEcf.RegistraRecebimento(p) != TResRecebimento::Gravado) {
        exibeRec("");
        return;
    }
    FEst.memRecPag.push_back(" PAGTO  " + esp + "  :  " + MascPag(v));
    FEcf.Op().ProcessMessages();
    const Currency T = FEcf.TotCup(), P = FEcf.TotPag();
    FEst.labRecTotPag = MascPag(P);
    FEst.labRecRstVal = MascPag((T - P).Abs());
    exibeRec("");
    FEcf.Op().ProcessMessages();
    if (FEcf.JaPago(kModo) == TResJaPago::Pago) conclui();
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
    // The account after this payment, with its sign: still owing, or in credit.
    const Currency resto = B + T;
    if (!truncar(resto, 2).IsZero()) {
        if (resto < Currency())
            r.push_back("Saldo Residual : R$ " + M4(resto.Abs()));
        else
            r.push_back("Saldo a Credito: R$ " + M4(resto));
    } else {
        r.push_back("Sem Saldo Devedor");
    }
    r.insert(r.end(), {" ", " ", std::string(10, ' ') + "____________________", " ", " "});
    return r;
}

void TPagRecCore::conclui() {
    FEst.EfesAtivo = false;
    (void)FEcf.AbreGav();
    FEst.labRecRst = "TROCO";
    const Currency T = FEcf.TotCup();
    try {
        const Currency troco = (T - FEcf.TotPag()).Abs();
        if (!troco.Trunc2().IsZero()) {
            FEst.memRecPag.push_back("");
            FEst.memRecPag.push_back(std::string(" LANÇANDO TROCO ") + "  :  " + MascPag(troco));
        }
        // The change row and the header in one transaction; the receipt only for what was kept.
        if (FEcf.ConcluiRecebimento(B()) == TResRecebimento::Gravado) {
            // A receipt that did not print was told by the printing path; the payment stands.
            if (FEcf.RecREC() == "S" && FEcf.ImpRecibo(Recibo(B(), T, aCliente.nom), "R") != 0)
                FEst.memRecPag.push_back(" RECIBO NÃO IMPRESSO");
            FEst.resultado = TPagRecEstado::OK;
        }
    } catch (...) {
        esperaGaveta();
        throw;
    }
    esperaGaveta();
}

void TPagRecCore::esperaGaveta() {
    IOperador& op = FEcf.Op();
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
        FEcf.Op().TfMessQParaTempo("Os valores já recebidos", "serão desconsiderados !!!", 5);
        if (FEcf.DescartaRecebimento() != TResRecebimento::Gravado) {
            // The rows are still there: the screen stays, so nothing looks discarded that is not.
            exibeRec("");
            return;
        }
    }
    exibeRec("");
    FEst.resultado = TPagRecEstado::Cancel;
}
