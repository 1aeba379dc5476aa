// TEcf: the cash drawer's accounts around the sales — opening, resuming, suspending
// and closing an operator's shift, withdrawals ("sangria"), additions ("suprimento"),
// refunds, and switching between the terminal's cash boxes.
//
// Each operation writes its rows in one database transaction and checks it: a
// withdrawal whose movement was not stored prints no receipt and answers -1, and a
// crash between the statements of a shift's opening or closing leaves the shift as it
// was before. Transaction numbers of movements are taken with the same statement that
// advances them in cdsis000, inside the transaction, so two operations (or a sale on
// another connection) never share one and a header never replaces a sale's.
#include <stdexcept>

#include "common/CodePage.h"
#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/LibFuncs.h"
#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "store/SQLiteConexao.h"
#include "store/TTransacao.h"

namespace {

// The payment codes of the cash movements.
constexpr const char* kEspAbertura = "INI";
constexpr const char* kEspFechamento = "FIM";
constexpr const char* kEspSangria = "SAN";
constexpr const char* kEspSuprimento = "SUP";
constexpr const char* kEspDevolucao = "DEV";
// Transaction numbers of a shift's opening and closing rows.
constexpr int kTrnAbertura = 0;
constexpr int kTrnFechamento = 999999;

std::string agora(TDateTime t) { return FormatDateTime("yyyymmddhhnnss", t); }

// Amounts as the movements have always been written: "###,##0.00" read back as a decimal.
std::string valorAnsi(Currency v) { return ToAnsi(FormatFloat("###,##0.00", v)); }

}  // namespace

bool TEcf::GravaNoBanco(const std::string& oque, const std::function<void(TEscritaVenda&)>& passos) {
    const std::string erro = Grava(passos);
    if (erro.empty()) {
        AvisaSistema();
        return true;
    }
    GravaLog(oque + " : " + erro);
    Op().TfMessQPara("ERRO GRAVANDO " + oque + " !!!", "OPERACAO NAO REGISTRADA");
    return false;
}

bool TEcf::GravaNoBanco(const std::string& oque, const std::function<void(TSQLiteConexao&)>& passos) {
    // The day's and the documents' own tables (uEcf_relatorios.cpp, uEcf_sat.cpp).
    std::string erro;
    try {
        const TSQLiteConexaoPtr conexao = Banco();
        TTransacao t(*conexao);
        passos(*conexao);
        t.Confirma();
    } catch (const std::exception& e) {
        erro = e.what();
        if (erro.empty()) erro = "erro sem descrição";
    }
    if (erro.empty()) {
        AvisaSistema();
        return true;
    }
    GravaLog(oque + " : " + erro);
    Op().TfMessQPara("ERRO GRAVANDO " + oque + " !!!", "OPERACAO NAO REGISTRADA");
    return false;
}

int TEcf::IdOper(const std::string& cod, const std::string& nom, int niv, Currency Valor, bool AbrindoCaixa) {
    const bool abrindo = !StrAllTrim(cod).empty();
    const std::string codigo = StrAllTrim(cod);
    std::string stamp;
    if (!AbrindoCaixa) {
        try {
            stamp = Vendas().Sessao();
        } catch (const std::exception&) {
            Op().TfMessQPara("ERRO LENDO O CAIXA ABERTO !!!", "VERIFIQUE O BANCO DE DADOS");
            return -1;
        }
    } else {
        stamp = agora(Agora());
        const std::string oque = abrindo ? "ABERTURA DE CAIXA" : "FECHAMENTO DE CAIXA";
        const bool ok = GravaNoBanco(oque, [&](TEscritaVenda& w) {
            TMovimentoCaixa m;
            m.dht = agora(Agora());
            m.pdv = FEcf;
            m.val = valorAnsi(Valor);
            const bool retoma = Valor == kRetomaTurno;
            if (abrindo) {
                m.trn = kTrnAbertura;
                m.dha = stamp;
                m.esp = kEspAbertura;
                m.ope = codigo;
                w.AbreTurno(m, retoma, cod, nom, FFecPrc == "S", FFil, stamp);
            } else {
                m.trn = kTrnFechamento;
                m.dha = FDHA;
                m.esp = kEspFechamento;
                w.FechaTurno(m, retoma);
            }
        });
        if (!ok) return -1;
    }

    // The operator changes only with the shift stored: a refused write leaves the
    // terminal with the operator the database still has.
    FOper.cod = cod;
    FOper.nom = nom;
    FOper.niv = niv;
    FCodVendedor = cod;
    FNomVendedor = nom;

    // Log files of the devices, one per shift.
    if (FTrace == "S" && SAT && TipoAtual() == TDispositivo::Sat) {
        SATParametros.arqLog = Pastas().Log() + "SAT" +
                               (abrindo || !AbrindoCaixa ? stamp : FormatDateTime("ddmmyyhhnnss", Agora())) +
                               ".log";
        SAT->Configura(SATParametros);
    }

    FDHA = stamp;
    if (FOnLine != ModoOnLine::SoRegistros && TipoAtual() == TDispositivo::Ecf && _ecf) {
        try {
            _ecf->IdentificaOperador(nom);
        } catch (const EcfErro&) {
            // The operator's name on the printer is a courtesy; the shift is open.
        }
    }
    return 0;
}

namespace {

std::vector<std::string> reciboCaixa(bool sangria, Currency valor, const std::string& mot, const TIdOper& aut,
                                     TDateTime t) {
    const std::string nome = StrAllTrim(aut.nom);
    const size_t tamNome = CodePage::Utf8ParaU32(nome).size();
    std::vector<std::string> l;
    l.push_back(std::string(7, ' ') +
                (sangria ? "*** COMPROVANTE DE SANGRIA ***" : "*** COMPROVANTE DE SUPRIMENTO ***"));
    l.push_back("");
    l.push_back(std::string(sangria ? "EFETUADO SANGRIA EM " : "EFETUADO SUPRIMENTO EM ") +
                FormatDateTime("dd-mm-yyyy", t) + " as " + FormatDateTime("hh:nn:ss", t));
    l.push_back(" ");
    l.push_back(std::string(sangria ? "Valor da Sangria : R$ " : "Valor Suprimento : R$ ") +
                FormatFloat("###,###0.00", valor));
    l.push_back(" ");
    l.push_back("Motivo         : " + StrAllTrim(mot));
    l.insert(l.end(), 3, " ");
    l.push_back(std::string(14, ' ') + std::string(tamNome, '_'));
    l.push_back("RESPONSAVEL : " + nome);
    l.insert(l.end(), 2, " ");
    return l;
}

}  // namespace

// Withdrawal (PagTip "S", "SAN") and addition (PagTip "U", "SUP"): a header and a movement,
// then the receipt of what was stored.
int TEcf::MovimentoCaixa(bool sangria, const std::string& mot, Currency Valor, const TIdOper& aut) {
    if (Valor <= Currency()) return 0;
    int trn = 0;
    TMovimentoCaixa m;
    m.dha = FDHA;
    m.dht = agora(Agora());
    m.pdv = FEcf;
    m.ope = FOper.cod;
    m.tip = sangria ? "S" : "U";
    m.ven = aut.cod;
    m.val = Val2Ansi(Valor);
    m.esp = sangria ? kEspSangria : kEspSuprimento;
    m.nom = mot;
    const bool ok = GravaNoBanco(sangria ? "SANGRIA" : "SUPRIMENTO",
                                 [&](TEscritaVenda& w) { trn = w.MovimentoComCabecalho(m); });
    if (!ok) return -1;
    SetTrn(trn);
    // The movement is stored; a receipt that did not print is said so, the movement stands.
    if (FRecibo.ImpPAG == "S" && ImpRecibo(reciboCaixa(sangria, Valor, mot, aut, Agora()), "S") != 0)
        Op().TfMessQPara("COMPROVANTE NÃO IMPRESSO", "O movimento foi gravado");
    return 0;
}

int TEcf::FazSangria(const std::string& mot, Currency Valor, const TIdOper& aut) {
    return MovimentoCaixa(true, mot, Valor, aut);
}

int TEcf::FazSuprimento(const std::string& mot, Currency Valor, const TIdOper& aut) {
    return MovimentoCaixa(false, mot, Valor, aut);
}

int TEcf::FazDevolucao(Currency Valor) {
    if (Valor <= Currency()) return 0;
    int trn = 0;
    TMovimentoCaixa m;
    m.dha = FDHA;
    m.dht = agora(Agora());
    m.esp = kEspDevolucao;
    m.val = valorAnsi(Valor);
    m.pdv = FEcf;
    m.ope = FOper.cod;
    const bool ok = GravaNoBanco("DEVOLUCAO", [&](TEscritaVenda& w) { trn = w.Movimento(m); });
    if (!ok) return -1;
    SetTrn(trn);
    return 0;
}

int TEcf::TrocaCaixa(int caixa) {
    // The receipt text waiting for the end of a sale belongs to that sale's box: it waits
    // there while another box sells, and comes back with the box.
    if (FCaixa >= 1 && FCaixa <= 4) {
        FReciboCaixa[FCaixa].clear();
        if (FTrn != 0) FReciboCaixa[FCaixa].swap(FCupPOSPRT);
    }
    LimparCupomVenda();
    SetCaixa(caixa == 0 ? FCaixa : caixa);
    std::vector<std::string> recibo;
    recibo.swap(FReciboCaixa[FCaixa]);
    if (FTrn == 0) return FCaixa;
    // The box's open sale comes back from its records: header, totals and payments, then its
    // lines on the screen as when rung up.
    const bool cabecalho = RetomaVenda();
    std::vector<TLinhaGravada> linhas;
    try {
        linhas = Vendas().Linhas(FDHA, FTrn);
    } catch (const std::exception&) {
        Op().TfMessQPara("ERRO LENDO A VENDA DO CAIXA !!!", "VERIFIQUE O BANCO DE DADOS");
    }
    // Lines without their header: the totals come from the lines alone.
    if (!cabecalho) DefineTotais(TotaisDasLinhas(linhas));
    for (const auto& l : linhas) {
        const std::string q = l.qtd == double(int64_t(l.qtd)) ? FormatFloat("#########0", l.qtd)
                                                              : FormatFloat("#####0.000", l.qtd);
        Tela().CupVndVisivel(true);
        Tela().CupVndAdiciona(l.cod + " " + l.dsc);
        Tela().CupVndAdiciona(q + " " + l.und + " " + FormatFloat("###,##0.00", l.vnd) + " = " +
                              FormatFloat("###,##0.00", l.tot));
        Tela().CupVndAdiciona("");
    }
    FItensDisp = int(linhas.size());
    if (!recibo.empty()) {
        FCupPOSPRT = std::move(recibo);
    } else if (!linhas.empty() && ImpNow() == "NFISC" && RetemRecibo() &&
               FOnLine != ModoOnLine::SoRegistros && FOnLine != ModoOnLine::Reimpressao) {
        // A sale taken up after a restart: the receipt collected in memory was lost with the
        // process. It is written again from the records, so the customer gets it whole.
        if (nfAbreCupom(FCons.cpf, FCons.nom, FCons.ender) == 0) {
            for (const auto& l : linhas) {
                (void)nfLinhaItem(l.cod, l.dsc, l.und, l.vnd, l.qtd, l.tot);
                if (l.cancelada) (void)nfCancelaItemVendido(l.seq, l.tot);
            }
        }
    }
    return FCaixa;
}

int TEcf::RetomaCaixa() {
    const int trn = FaTrn[FCaixa];
    if (trn <= 0) return 0;
    // A sale closed before the process ended, whose conclusion was all that was missing, is
    // concluded now rather than offered again.
    try {
        if (Vendas().SituacaoDaVenda(FDHA, trn).value_or("") == "N") {
            FTrn = trn;
            FTrnFechada = trn;
            // A conclusion refused now was told to the operator; the sale stays open on the
            // box and the next start tries again.
            if (ConcluirVenda() != TResConclusao::Concluida) return trn;
            SetTrn(0);
            return 0;
        }
    } catch (const std::exception&) {
    }
    static_cast<void>(TrocaCaixa(FCaixa));  // the box itself
    return FTrn;
}
