#include "frontend/pagamento/core/uPagVndCore.h"

#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"
#include "store/uDM.h"

std::string MascPag(Currency v) { return FormatFloat("###,##0.00", v); }

bool TPagVndCore::CartaoAcimaDoDevido(IOperador& op, const std::string& esp, Currency valor,
                                      Currency devido) {
    // A card pays at most what is still due: change comes out of the drawer in cash, and
    // a card charged above the sale would be paid back from it.
    const bool cartao = esp == "TEF" || esp == "CRT" || esp == "DEB" || esp == "CRE";
    if (!cartao || valor.Round2() <= devido.Round2()) return false;
    op.TfMessQPara("CARTÃO ACIMA DO VALOR DEVIDO", "RESTA R$ " + MascPag(devido));
    return true;
}

bool TPagVndCore::PrecisaAutorizar(Currency saldo, Currency limite) {
    return !limite.IsZero() && limite.Abs() < saldo.Abs();
}

TPagVndCore::TPagVndCore(IEcfPag& ecf, IDialogosPag& dlg, TDM& dm) : FEcf(ecf), FDlg(dlg), FDM(dm) {
    UsouCpf = !FEcf.Consumidor().cpf.empty();
}

void TPagVndCore::Ativa() {
    FEst.labPagTot = MascPag(FEcf.TotCup());
    // A sale resumed with tenders already taken (a restart, the screen opened again): they
    // show, and only the rest is asked for.
    if (!FEcf.TotPag().IsZero()) mostraTotais();
}

void TPagVndCore::mostraTotais() {
    FEst.labPagPag = MascPag(FEcf.TotPag());
    FEst.labPagRst = MascPag((FEcf.TotCup() - FEcf.TotPag()).Abs());
}

void TPagVndCore::exibePag(const std::string& esp) { FEst.labPagEsp = esp; }

std::vector<std::string> TPagVndCore::opcoes() {
    std::vector<std::string> l;
    if (FEcf.TotPag().IsZero()) l.push_back("F2-Desconto");
    if (FEcf.TemDin()) l.push_back("F4-Dinheiro");
    if (FEcf.TemChq()) l.push_back("F5-Cheque");
    if (FEcf.TemCrt()) l.push_back("F6-Cartão");
    if (FEcf.TemTef()) l.push_back("F7-TEF");
    if (FEcf.TemTkt()) l.push_back("F8-Ticket");
    if (FEcf.TemCor()) l.push_back("F9-Conta Corrente");
    return l;
}

std::vector<std::string> TPagVndCore::TeclasAtivas() {
    if (FEst.resultado != TPagVndEstado::Nenhum) return {};
    if (!FEst.labPagEsp.empty()) return {"Enter-Confirma", "Esc-Volta"};
    if (!FEst.EfesAtivo) return {};
    std::vector<std::string> l = opcoes();
    l.insert(l.begin(), "F1-Ajuda");
    if (FEcf.TotPag().IsZero()) l.push_back("Esc-Sai");
    return l;
}

bool TPagVndCore::Tecla(int tecla) {
    // Paid, but the closing or the concluding did not go through: the screen stays on the
    // sale until it does. Enter tries again; nothing else is taken, Escape included (the
    // tenders are on the device and in the records).
    if (FEst.fechamentoPendente) {
        if (tecla == Tecla::Enter && FEst.EfesAtivo) encerra();
        return true;
    }
    if (tecla == Tecla::Escape) {
        if (FEcf.TotPag().IsZero()) {
            FEst.resultado = TPagVndEstado::Cancel;
            FEst.EfesAtivo = true;
            return true;
        }
        if (!FEst.labPagEsp.empty()) EscapeEntrada();
        return true;
    }
    if (!FEst.EfesAtivo) return true;  // swallowed while the sale is being finished
    const bool livre = FEst.labPagEsp.empty();
    switch (tecla) {
        case Tecla::F1:
            FDlg.Ajuda(opcoes());
            return true;
        case Tecla::F2:
            Desconto();
            return true;
        case Tecla::F4:
            if (FEcf.TemDin() && livre) exibePag("DIN");
            return true;
        case Tecla::F5:
            if (FEcf.TemChq() && livre) exibePag("CHQ");
            return true;
        case Tecla::F6:
            if (FEcf.TemCrt() && livre) exibePag("CRT");
            return true;
        case Tecla::F7:
            if (FEcf.TemTef() && livre) {
                if (FEcf.PrecisaReImprimirTEF()) FEcf.ReImprimeTEF();
                exibePag("TEF");
            }
            return true;
        case Tecla::F8:
            if (FEcf.TemTkt() && livre) exibePag("TKT");
            return true;
        case Tecla::F9:
            if (FEcf.TemCor() && livre) {
                exibePag("COR");
                Enter(Currency());  // the whole amount due goes on the account at once
            }
            return true;
        default:
            return false;
    }
}

void TPagVndCore::Desconto() {
    if (FEcf.IdNiv() < 3) {
        TIdOper sup = FEcf.Op().PedeUsuario();
        if (sup.niv < 3) return;
    }
    Currency des;
    if (FEcf.TotPag().IsZero()) {
        des = FEcf.Op().PedeDesconto(FEcf.TotCup());
        // The discount row is stored before the discount counts: one that could not be
        // stored (the operator told) gives no discount.
        if (des > Currency() && FEcf.GravaPagamento({.esp = "DSC", .val = des}) != TResGravaPag::Gravado)
            return;
        FEcf.SetDesc(des);
    }
    if (des > Currency()) {
        FEst.memPag.push_back(" DESCONTO    :  " + MascPag(des));
        mostraTotais();
        exibePag("");
    }
}

void TPagVndCore::EscapeEntrada() {
    exibePag("");
    FEst.EfesAtivo = true;
}

bool TPagVndCore::contaCorrente(Currency valor) {
    TCliEscolhido c = FDlg.PesquisaCliente(FEcf.CliPsq(), FEcf.PsqCliNum());
    if (c.CodCli == 0) return false;
    FEcf.SetConsumidor(c.CodCli, c.NomCli, c.EndCli, c.CpfCli, c.LimCli);

    Currency saldo;
    if (c.LimCli > Currency()) {
        double s = 0;
        int r;
        try {
            r = FDM.PegaSaldoCliente(c.CodCli, s);
        } catch (const std::exception& e) {
            // A failed balance call is the same as no back office: the operator is asked
            // below whether to go on; the log keeps why.
            FDM.GravaLog("saldo do cliente " + std::to_string(c.CodCli) + " não lido: " + e.what());
            r = -1;
        }
        if (r == -1) {
            if (!FEcf.Op().TFMessageFec("Sem Comunicação com Retaguarda", "", "Continuar a operação ?"))
                return false;  // the customer stays attached
        } else {
            saldo = Currency::FromDouble(s);
        }
    }
    Currency deb, cre;
    if (FDM.TemMovPend(c.CodCli, deb, cre).IsZero()) deb = cre = Currency();
    Currency novo = saldo + cre - deb + valor;

    std::string resp =
        FDlg.ConfirmaCli(c.CpfCli, c.NomCli, c.EndCli, novo, c.LimCli, PrecisaAutorizar(novo, c.LimCli));
    if (resp != "S") {
        FEcf.SetConsumidor(0, "", "", "", Currency());
        return false;
    }
    UsouCor = true;
    if (FEcf.CPFCliNFP() && !UsouCpf) UsouCpf = !FEcf.Consumidor().cpf.empty();
    return true;
}

void TPagVndCore::Enter(Currency valor) {
    if (valor > kMaxPagamento) {
        FEcf.Op().TfMessQPara("Valor de pagamento muito alto,", "ignorado por motivo se segurança");
        return;
    }
    if (valor <= Currency()) valor = FEcf.TotCup() - FEcf.TotPag();
    const std::string esp = FEst.labPagEsp;
    if (CartaoAcimaDoDevido(FEcf.Op(), esp, valor, FEcf.TotCup() - FEcf.TotPag())) return;

    TPagVenda pag;
    pag.esp = esp;
    TRespTEF tef;
    if (esp == "CRT" || esp == "DEB" || esp == "CRE") {
        int n = 0;
        if (FDM.FazConsult("select count(*) as cnt from cdcrt000") && !FDM.qrConsult.Eof())
            n = int(FDM.qrConsult.FieldByName("cnt").AsInteger());
        if (n > 0) {
            TCrt crt = FDlg.PegaCartao(FEcf.CrtObr());
            if (crt.Cod == -1) {
                exibePag("");
                return;
            }
            pag.bco = crt.Cod;
            pag.doc =
                FormatFloat("00", double(crt.Prc)) + crt.Aut.substr(0, std::min<size_t>(6, crt.Aut.size()));
        }
    } else if (esp == "CHQ") {
        TChq chq = FDlg.PegaCheque();
        if (chq.cpf.empty()) {
            exibePag("");
            return;
        }
        pag.bco = StrToIntDef("0" + StrAllTrim(chq.bco), 0);
        pag.doc = chq.doc;
        pag.dtv = FormatDateTime("yyyymmdd", chq.dtv);
    } else if (esp == "COR") {
        if (!contaCorrente(valor)) {
            exibePag("");
            return;
        }
    } else if (esp == "TEF") {
        // The fiscal core runs the card and stores its cdtef000 row (pending).
        tef = FEcf.pagaTEF(valor);
        if (tef.Result == -1) {
            exibePag("");
            return;
        }
        if (!tef.res.Saque.IsZero()) valor += tef.res.Saque;  // the cash-back comes back as change
        pag.seq = tef.seq;                                    // the tender row goes with its card row
    }

    Currency pago = truncar(FEcf.TotPag(), 2);
    if ((pago.IsZero() || pago == truncar(FEcf.Desconto(), 2)) &&
        FEcf.IniciaPag(kModo) != TResIniciaPag::Iniciado) {
        // The device would not enter payment (the operator was told): no tender goes to it.
        exibePag("");
        return;
    }

    // The tender's row is stored before the device takes it (and taken out again when the
    // device refuses it), so a tender on the receipt is never missing from the records.
    pag.val = valor;
    const TResRegistraPag r = FEcf.RegistraPagamento(pag, kModo);
    if (r != TResRegistraPag::Aceito) {
        // Refused: nothing recorded. Not stored: the operator was told and the device
        // never saw it. Either way the operator chooses a tender again.
        if (r == TResRegistraPag::Recusado)
            FEcf.Op().TfMessQPara(esp + " : Pagamento Inválido - Não Programado na ECF", "");
        // An approved card whose tender was not taken is undone: it must not be charged.
        if (esp == "TEF" && FEcf.DesfazPagamentoTef(tef) != 0) {
            // the operator was told; the route's journal keeps it for the next start
        }
        exibePag("");
        return;
    }
    FEst.memPag.push_back(" PAGTO  " + esp + "  :  " + MascPag(valor));
    if (esp == "CRT" || esp == "DEB" || esp == "CRE") UsouCrt = true;

    mostraTotais();
    exibePag("");
    if (FEcf.JaPago(kModo) == TResJaPago::Pago) finaliza();
}

void TPagVndCore::finaliza() {
    FEst.EfesAtivo = false;
    FEcf.AbreGav();
    FEst.labLabRst = "TROCO";
    const Currency troco = (FEcf.TotCup() - FEcf.TotPag()).Abs();
    FEst.labPagRst = MascPag(troco);
    if (Pinta) Pinta();
    try {
        if (!troco.IsZero()) {
            FEst.memPag.push_back("");
            FEst.memPag.push_back(std::string(" LANÇANDO TROCO ") + "  :  " + MascPag(troco));
            // The device has taken every tender: a change row that could not be stored
            // (the operator told) does not keep the coupon open; the change is still in the
            // tender rows (PagVal less PagUsd).
            if (FEcf.GravaPagamento({.esp = "TRC", .val = troco}) != TResGravaPag::Gravado)
                FEst.memPag.push_back(" TROCO NÃO GRAVADO");
        }
        encerra();
    } catch (...) {
        if (Pinta) Pinta();
        esperaGaveta(!troco.IsZero());
        FEst.EfesAtivo = true;
        throw;
    }
    if (Pinta) Pinta();
    esperaGaveta(!troco.IsZero());
    FEst.EfesAtivo = true;
}

bool TPagVndCore::encerra() {
    // The closing is done once: a second try after a refused concluding only concludes.
    if (!FFechado) {
        if (FEcf.FechaCupom(kModo) != TResFechamento::Fechado) return pendente();
        FFechado = true;
    }
    if (FEcf.ConcluirVenda() != TResConclusao::Concluida) return pendente();
    FEst.fechamentoPendente = false;
    if (LimpaTelaPrincipal) LimpaTelaPrincipal();
    FEst.resultado = TPagVndEstado::OK;
    return true;
}

bool TPagVndCore::pendente() {
    // The core has said what failed; this says what it means for the sale.
    if (!FEst.fechamentoPendente) {
        FEst.memPag.push_back("");
        FEst.memPag.push_back(" VENDA NÃO CONCLUÍDA - ENTER TENTA DE NOVO");
    }
    FEst.fechamentoPendente = true;
    FEcf.Op().TfMessQPara("VENDA NÃO CONCLUÍDA", "Tecle ENTER para tentar de novo");
    return false;
}

void TPagVndCore::esperaGaveta(bool houveTroco) {
    IOperador& op = FEcf.Op();
    op.ProcessMessages();
    op.Espera(1000);
    const std::string tipo = FEcf.TipoGaveta();
    if (FEcf.GavVerif() == "S" && tipo != "SEM" && tipo != "NAO") {
        while (FEcf.VerifGav(1) == 0 && !op.KeyIsDown(Tecla::Enter)) op.Espera(kPassoEspera);
    } else if (houveTroco) {
        for (int i = 0; i <= FEcf.tmpEsp(); ++i) {
            if (op.KeyIsDown(Tecla::Enter) || op.KeyIsDown(Tecla::Escape)) break;
            op.ProcessMessages();
            op.Espera(kPassoEspera);
        }
    }
}
