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

std::string campoSis(TSQLiteConexao& db, const std::string& campo) {
    auto rs = db.Consulta("select " + campo + " from cdsis000");
    if (rs->IsEmpty()) return {};
    return rs->Field(0).AsString();
}

}  // namespace

bool TEcf::GravaNoBanco(const std::string& oque, const std::function<void(TSQLiteConexao&)>& passos) {
    const std::string erro = Grava(passos);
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
            TSQLiteConexaoPtr db = Banco();
            stamp = campoSis(*db, "SisDHA");
        } catch (const std::exception&) {
            Op().TfMessQPara("ERRO LENDO O CAIXA ABERTO !!!", "VERIFIQUE O BANCO DE DADOS");
            return -1;
        }
    } else {
        stamp = agora(Agora());
        const std::string oque = abrindo ? "ABERTURA DE CAIXA" : "FECHAMENTO DE CAIXA";
        const bool ok = GravaNoBanco(oque, [&](TSQLiteConexao& db) {
            const std::string now = agora(Agora());
            int trn = 0;
            if (abrindo) {
                if (Valor != kRetomaTurno) {
                    db.Executa(
                        "insert into cdpag000 ( "
                        "PagTrn,PagCup,PagDav,PagDHA,PagDHT,PagEsp,PagVal,PagPdv,PagOpe) "
                        "values ( ?,0,0,?,?,?,?,?,?)",
                        {kTrnAbertura, stamp, now, kEspAbertura, valorAnsi(Valor), FEcf, codigo});
                    if (FFecPrc == "S")
                        db.Executa("insert into cdatv000 ( AtvOpe,AtvNom,AtvDHA) values (?,?,?)",
                                   {cod, nom, stamp});
                    trn = 0;
                } else {
                    // Resuming: the shift's own stamp and the transaction saved when it was
                    // suspended. An operator without a suspended shift takes an empty stamp.
                    auto rs =
                        db.Consulta("select AtvOpe,AtvDHA,AtvTrn from cdatv000 where AtvOpe=?", {codigo});
                    stamp.clear();
                    if (!rs->IsEmpty()) {
                        stamp = rs->FieldByName("AtvDHA").AsString();
                        trn = int(rs->FieldByName("AtvTrn").AsInteger());
                    }
                }
                // One day record per date. A resumed shift without a stamp has no date.
                const std::string data = stamp.substr(0, 8);
                if (!data.empty()) {
                    auto rez = db.Consulta("select RezDat from cdrez000 where RezDat=?", {data});
                    if (rez->IsEmpty())
                        db.Executa("insert into cdrez000 ( RezFil,RezDat) values ( ?,?)", {FFil, data});
                }
                db.Executa("update cdsis000 set SisDHA=?,SisUsu=?,SisTrn=?", {stamp, cod, trn});
            } else {
                const std::string usu = StrAllTrim(campoSis(db, "SisUsu"));
                if (Valor != kRetomaTurno) {
                    db.Executa(
                        "insert into cdpag000 ( "
                        "PagTrn,PagCup,PagDav,PagDHA,PagDHT,PagEsp,PagVal,PagPdv,PagOpe) "
                        "values ( ?,0,0,?,?,?,?,?,?)",
                        {kTrnFechamento, FDHA, now, kEspFechamento, valorAnsi(Valor), FEcf, usu});
                    db.Executa("delete from cdatv000 where AtvOpe=?", {usu});
                } else {
                    // Suspending for a partial closing: the shift keeps its last transaction.
                    db.Executa("update cdatv000 set  AtvTrn=(select SisTrn from cdsis000) where AtvOpe=?",
                               {usu});
                }
                db.Executa("update cdsis000 set SisDHA=?,SisUsu=?,SisTrn=0", {"", ""});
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
    const bool ok = GravaNoBanco(sangria ? "SANGRIA" : "SUPRIMENTO", [&](TSQLiteConexao& db) {
        trn = ProximaTransacao(db);
        const std::string now = agora(Agora());
        const std::string valor = Val2Ansi(Valor);
        db.Executa(
            "insert into cdcup00c ( PagTrn,PagCup,PagDav,PagDHA,PagDHT,PagPdv,PagOpe,PagTip,PagVen,PagTot) "
            "values ( ?,0,0,?,?,?,?,?,?,?)",
            {trn, FDHA, now, FEcf, FOper.cod, sangria ? "S" : "U", aut.cod, valor});
        db.Executa(
            "insert into cdpag000 ( "
            "PagTrn,PagCup,PagDav,PagDHA,PagDHT,PagEsp,PagNom,PagVal,PagPdv,PagOpe,PagTot) "
            "values ( ?,0,0,?,?,?,?,?,?,?,?)",
            {trn, FDHA, now, sangria ? kEspSangria : kEspSuprimento, mot, valor, FEcf, aut.cod, valor});
    });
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
    const bool ok = GravaNoBanco("DEVOLUCAO", [&](TSQLiteConexao& db) {
        trn = ProximaTransacao(db);
        db.Executa(
            "insert into cdpag000 ( PagTrn,PagCup,PagDav,PagDHA,PagDHT,PagEsp,PagVal,PagPdv,PagOpe) "
            "values ( ?,0,0,?,?,?,?,?,?)",
            {trn, FDHA, agora(Agora()), kEspDevolucao, valorAnsi(Valor), FEcf, FOper.cod});
    });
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
        TSQLiteConexaoPtr db = Banco();
        linhas = LinhasGravadas(*db, FDHA, FTrn);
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
        auto cab = Banco()->Consulta("select PagDev from cdcup00c where PagDHA=? and PagTrn=?", {FDHA, trn});
        if (!cab->IsEmpty() && cab->FieldByName("PagDev").AsString() == "N") {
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
