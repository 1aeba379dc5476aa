/*
 * Implements the sale-record entity on top of a dataset. It opens a transaction, stores the fiscal
 * XML, reads a header back, lists and counts transactions, and exports the header as JSON. Every
 * operation works on the header FCab and the line FIte that the setters or Recebe filled in. Each
 * builds SQL with ? placeholders, binds values through Parametros, and runs it with Open or
 * EndExecute on FDataSet. Writes that touch several tables run inside a TTransacaoCupons that is
 * confirmed only after the last statement succeeds. Listar and ContarTransacao share one clause
 * builder, so they select the same rows.
 */
#include "entities/tavri.model.entity.Cupons.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "common/DateTime.h"
#include "common/FormatFloat.h"
#include "entities/tavri.model.entity.factory.h"

// ---------------------------------------------------------------------------
// Helpers

namespace {
// Reads back text that FormatFloat produced with a point separator; for example "12.50" becomes
// 12.5. When from_chars cannot parse the text, d keeps its initial 0, so bad text yields 0 instead
// of throwing.
double leDecimal(const std::string& s) {
    double d = 0;
    // from_chars ignores the process locale (Qt sets a decimal-comma one).
    std::from_chars(s.data(), s.data() + s.size(), d);
    return d;
}

// The current local time in the same yyyymmddhhnnss layout that the substr offsets in Listar and
// the cancel filter slice apart.
std::string agoraAnsi() { return FormatDateTime("yyyymmddhhnnss", Now()); }
}  // namespace

// Rounds by formatting with the mask and parsing the text back, so the number bound has exactly
// the mask's decimal places. For example, "#######0.000" applied to 1.23456 gives "1.235", which
// becomes 1.235.
double ValorMascara(const char* mascara, double v) {
    return leDecimal(FormatFloat(mascara, v, FormatoPonto()));
}
// The same round trip for a Currency amount, returned as a plain double so it can be bound as a
// number.
double ValorMascara(const char* mascara, Currency v) {
    return leDecimal(FormatFloat(mascara, v, FormatoPonto()));
}

// ---------------------------------------------------------------------------
// Opening a transaction

int TModelEntityCupons::ProximaTransacao() {
    // Any std::exception from the shared counter becomes 0, and AbrirCupom treats 0 as failure
    // through its trn <= 0 checks.
    try {
        return ::ProximaTransacao(*FDataSet->Conexao());  // store/TTransacao.h: the one source
    } catch (const std::exception&) {
        return 0;
    }
}

// Results: the new number on success; 0 or below when no number could be taken; -1 when the old
// drawer pointer could not be deleted; -2 when the new pointer could not be inserted; -3 when the
// header insert failed. On every failure path t is left unconfirmed.
int TModelEntityCupons::AbrirCupom() {
    // Number, drawer pointer and header go in together: a failure or a crash
    // part way leaves the counter, the pointer and the headers as they were.
    // Once committed, a number is never given back (nothing lowers SisTrn).
    TTransacaoCupons t(*FDataSet);
    int trn = ProximaTransacao();
    // A non-positive number is returned unchanged, and t, being unconfirmed, undoes whatever ran
    // before it.
    if (trn <= 0) return trn;
    // The header's key replaces on conflict: a counter behind the stored
    // headers (a session resumed from a stale number) would silently overwrite
    // a recorded sale. Numbers in use are skipped instead.
    for (;;) {
        // Looks for a header already stored under this stamp and number. For example, if headers 4
        // and 5 exist under DHA and the counter yields 4, then 5, then 6, the loop stops at 6.
        FDataSet->Sentenca("select count(*) as n from cdcup00c where PagDHA=? and PagTrn=?")
            .Parametros({FCab.DHA, trn})
            .Open();
        // A count of zero means the number is free. Each retry takes a fresh number from the
        // counter, so skipped numbers are consumed, never reused.
        if (FDataSet->EndDataSet()->FieldByName("n").AsInteger() == 0) break;
        trn = ProximaTransacao();
        if (trn <= 0) return trn;
    }
    // Each passo call reaches AoPasso only when one is set, and always before the commit, so an
    // observer sees the work still uncommitted.
    passo(NumeroTomado);

    // Only a sale ("V") moves the drawer pointer. Other types write just the header, so
    // TransacaoDoCaixa keeps pointing at the last sale.
    if (FCab.Tipo == "V") {
        // Deleting every row for this drawer before inserting leaves exactly one pointer row for
        // it, naming trn, whatever the table held before.
        if (!FDataSet->Sentenca("delete from cdcup000 where CupCai=?").Parametros({FCab.Caixa}).EndExecute())
            return -1;
        passo(PonteiroApagado);
        if (!FDataSet->Sentenca("insert into cdcup000 ( CupTrn,CupCai) values ( ?,?)")
                 .Parametros({trn, FCab.Caixa})
                 .EndExecute())
            return -2;
        passo(PonteiroGravado);
    }

    // Fourteen values are bound in column order. An empty DHT is replaced by the current time, so
    // every header gets an opening time that Listar can slice into PagHor.
    FDataSet
        ->Sentenca(
            "insert into cdcup00c ( "
            "PagTrn,PagCup,PagDav,PagCli,PagCpf,PagNom,PagEnd,PagDHA,PagDHT,PagPdv,PagOpe,PagTip,"
            "PagVen,PagDev) values ( ?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
        .Parametros({trn, FCab.CUP, FCab.DAV, FCab.Cliente.Codigo, FCab.Cliente.CNPF, FCab.Cliente.Nome,
                     FCab.Cliente.Ender, FCab.DHA, FCab.DHT.empty() ? agoraAnsi() : FCab.DHT, FCab.PDV,
                     FCab.Operador, FCab.Tipo, FCab.Vendedor, FCab.Cancel});
    if (!FDataSet->EndExecute()) return -3;
    passo(CabecalhoGravado);

    // Counter, pointer and header are committed together; only from here on does trn count as
    // used.
    t.Confirma();
    return trn;
}

// ---------------------------------------------------------------------------
// Fiscal XML

bool TModelEntityCupons::SalvarXML() {
    // One XML row per terminal, stamp and transaction. cdcup00x has no key, so
    // the old row is deleted first; the row and the header change together.
    TTransacaoCupons t(*FDataSet);
    // Matching on terminal, stamp and number removes any earlier XML of this transaction, so
    // calling SalvarXML twice still leaves one row.
    FDataSet->Sentenca("delete from cdcup00x where CupPdv=? and CupDHA=? and CupTrn=?")
        .Parametros({FCab.PDV, FCab.DHA, FCab.TRN});
    if (!FDataSet->EndExecute()) return false;
    FDataSet
        ->Sentenca(
            "insert into cdcup00x ( CupFil,CupPdv,CupDHA,CupTrn,CupCup,CupSer,CupXML,CupChv,CupSes,CupDHI) "
            "values ( "
            "?,?,?,?,?,?,?,?,?,?)")
        .Parametros({FCab.Filial, FCab.PDV, FCab.DHA, FCab.TRN, FCab.CUP, FCab.SerieSAT, FCab.XML, FCab.Chave,
                     FCab.Sessao, FCab.DHI});
    if (!FDataSet->EndExecute()) return false;
    // Copies the fiscal number and status into the header under the same key. The result of this
    // last statement decides both the commit and the value returned.
    FDataSet->Sentenca("update cdcup00c set PagCup=?,PagSta=? where PagPdv=?   and PagDHA=?   and PagTrn=?")
        .Parametros({FCab.CUP, FCab.Status, FCab.PDV, FCab.DHA, FCab.TRN});
    bool ok = FDataSet->EndExecute();
    if (ok) t.Confirma();
    return ok;
}

// ---------------------------------------------------------------------------
// Reading a transaction

iModelEntityCupons& TModelEntityCupons::Buscar() {
    // LeCabecalho's found/not-found result is discarded here; the chain continues either way.
    LeCabecalho();
    return *this;
}

// Starts from a blank header that carries only dha and trn, so values from earlier calls cannot
// mix into the result. Returns a copy of the header read.
std::optional<TCupomCabecalho> TModelEntityCupons::Buscar(const std::string& dha, int trn) {
    TCupomCabecalho c;
    c.DHA = dha;
    c.TRN = trn;
    Recebe(c);
    if (!LeCabecalho()) return std::nullopt;
    return FCab;
}

// Looks up by stamp and number only, not by terminal. A query error is rethrown as runtime_error
// with a prefixed message. An empty result returns false before any field changes. Fields with no
// column in the select, such as Caixa, DHI, XML, Chave and the filters, keep their current values.
bool TModelEntityCupons::LeCabecalho() {
    TResultSetPtr rs;
    try {
        FDataSet
            ->Sentenca(
                "select "
                "c.PagFil,c.PagPDV,c.PagDHA,c.PagTrn,c.PagTip,c.PagDav,c.PagCup,c.PagDHT,c.PagTrnCnc,c."
                "PagOpe,"
                "c.PagVen,c.PagAut,c.PagCli,c.PagCpf,c.PagNom,c.PagEnd,c.PagDoc,c.PagSld,c.PagLim,c.PagTrf,c."
                "PagDev,"
                "c.PagMot,c.PagSta,c.PagAut,c.PagSes,c.PagSer,c.PagSub,c.PagDes,c.PagAcr,c.PagTot from "
                "cdcup00c c "
                "where PagDHA=?   and PagTrn=?")
            .Parametros({FCab.DHA, FCab.TRN})
            .Open();
        rs = FDataSet->EndDataSet();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Erro na Busca de cupom : ") + e.what());
    }
    if (rs->IsEmpty()) return false;
    rs->First();
    // Column accessors by name; num narrows the integer value to int.
    auto txt = [&](const char* c) { return rs->FieldByName(c).AsString(); };
    auto num = [&](const char* c) { return int(rs->FieldByName(c).AsInteger()); };
    auto din = [&](const char* c) { return rs->FieldByName(c).AsCurrency(); };
    FCab.Filial = num("PagFil");
    FCab.PDV = num("PagPdv");
    FCab.DHA = txt("PagDHA");
    FCab.DHT = txt("PagDHT");
    FCab.TRN = num("PagTrn");
    FCab.TrnCnc = num("PagTrnCnc");
    FCab.Tipo = txt("PagTip");
    FCab.CUP = num("PagCup");
    FCab.DAV = num("PagDav");
    FCab.TRF = txt("PagTrf");
    FCab.Cancel = txt("PagDev");
    FCab.Status = txt("PagSta");
    FCab.Sessao = num("PagSes");
    FCab.SerieSAT = txt("PagSer");
    FCab.Operador = txt("PagOpe");
    FCab.Vendedor = txt("PagVen");
    FCab.SubTotal = din("PagSub");
    FCab.Desconto = din("PagDes");
    FCab.Acresc = din("PagAcr");
    FCab.Total = din("PagTot");
    FCab.Motivo = num("PagMot");
    FCab.Cliente.Codigo = num("PagCli");
    FCab.Cliente.CNPF = txt("PagCpf");
    FCab.Cliente.Doc = txt("PagDoc");
    FCab.Cliente.Nome = txt("PagNom");
    FCab.Cliente.Ender = txt("PagEnd");
    FCab.Cliente.Limite = din("PagLim");
    FCab.Cliente.Saldo = din("PagSld");
    return true;
}

// A drawer number of 0 or below returns 0 without querying.
int TModelEntityCupons::TransacaoDoCaixa() {
    if (FCab.Caixa <= 0) return 0;
    FDataSet->Sentenca("select CupTrn from cdcup000 where CupCai=?").Parametros({FCab.Caixa}).Open();
    auto rs = FDataSet->EndDataSet();
    if (rs->IsEmpty()) return 0;
    int n = 0;
    // CupTrn is read as text and converted, so a value that is not a whole number also gives 0.
    return TryStrToInt(rs->FieldByName("CupTrn").AsString(), n) ? n : 0;
}

// ---------------------------------------------------------------------------
// Listing and counting

void TModelEntityCupons::FazCondicaoTransacao(std::string& condicao, std::string& ordem,
                                              Valores& valores) const {
    // Each clause that takes a value pushes that value in the same order as its ?, which keeps
    // condicao and valores aligned. An empty DHA adds no session filter.
    std::vector<std::string> c;
    if (!FCab.DHA.empty()) {
        c.push_back("c.PagDHA=?");
        valores.push_back(FCab.DHA);
    }
    // With no Operacao, the filters are the number, the transfer, open/closed state or the cancel
    // flag. With "CNC" or "RMP", eligibility rules apply instead. Any other Operacao leaves only
    // the DHA clause.
    if (FCab.Operacao.empty()) {
        if (FCab.TRN != 0) {
            c.push_back("c.PagTrn=?");
            valores.push_back(FCab.TRN);
        }
        if (!FCab.TRF.empty()) {
            c.push_back("c.PagTrf=?");
            valores.push_back(FCab.TRF);
        }
        // "S" keeps headers whose PagDev is anything but "-", and "N" keeps only "-". Any other
        // non-empty value adds nothing and also suppresses the Cancel filter.
        if (!FCab.Encerrados.empty()) {
            if (FCab.Encerrados == "S")
                c.push_back("c.PagDev<>'-'");
            else if (FCab.Encerrados == "N")
                c.push_back("c.PagDev='-'");
        } else if (!FCab.Cancel.empty()) {
            c.push_back("c.PagDev=?");
            valores.push_back(FCab.Cancel);
        }
    } else if (FCab.Operacao == "CNC" || FCab.Operacao == "RMP") {
        // Candidates must not be cancelled (PagDev "N"), must have a blank, "O" or "F" status, and
        // must have a positive total.
        c.push_back("(c.PagDev='N' and (c.PagSta='' or  c.PagSta='O' or  c.PagSta='F'))");
        c.push_back("c.PagTot>0.00");
        // Sales only: a withdrawal, an addition or a receivable is no sale to
        // cancel or reprint.
        c.push_back("c.PagTip='V'");
        // For SAT or NFC, a transaction with a fiscal number qualifies only within 30 whole
        // minutes of issue; one without a number always qualifies. Both times are converted to
        // seconds after the stored stamp is reshaped to "yyyy-mm-dd hh:nn:ss". For example, issued
        // at 10:00:00 and now 10:29:59 gives 1799/60 = 29, so it is allowed. At 10:30:00 the
        // result is 30, so it is refused.
        if (FCab.Operacao == "CNC" && (FCab.DspFiscal == "SAT" || FCab.DspFiscal == "NFC")) {
            // Whole minutes since the document was issued (its XML's CupDHI, or the
            // opening time when there is no XML), on the workstation's local clock.
            const std::string dh = "coalesce(x.CupDHI,c.PagDHT)";
            c.push_back("((c.PagCup<>0 and (((StrFTime(\"%s\",?) - StrFTime(\"%s\",substr(" + dh +
                        ",01,4) || \"-\" || substr(" + dh + ",05,2) || \"-\" || substr(" + dh +
                        ",07,2) || \" \" ||substr(" + dh + ",09,2) || \":\" || substr(" + dh +
                        ",11,2) || \":\" || substr(" + dh + ",13,2)))/60)<30)) or (c.PagCup=0))");
            // The current time is formatted in the same layout, so both sides are read on the same
            // local clock.
            valores.push_back(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()));
        } else if (FCab.Operacao == "CNC" && FCab.DspFiscal == "ECF") {
            // On ECF, only the session's highest fiscal number, or a transaction with no fiscal
            // number, may be cancelled.
            c.push_back("((c.PagCup in (select Max(PagCup) from cdcup00c where PagDHA=?)) or (c.PagCup=0))");
            valores.push_back(FCab.DHA);
        } else if (FCab.Operacao == "RMP" && FCab.DspFiscal == "ECF") {
            // On ECF, a reprint is offered only when there is no fiscal number. RMP with SAT or
            // NFC adds no further clause.
            c.push_back("(c.PagCup=0)");
        }
    }
    condicao.clear();
    // For example, three clauses a, b and c give "a and b and c". No clauses give an empty string,
    // which callers turn into no where clause.
    for (size_t i = 0; i < c.size(); ++i) condicao += (i ? " and " : "") + c[i];
    // Always newest first; Listar's fallback to c.PagTrn applies only when ordem comes back empty.
    ordem = "c.PagTrn desc";
}

TResultSetPtr TModelEntityCupons::Listar() {
    std::string condicao, ordem;
    Valores valores;
    FazCondicaoTransacao(condicao, ordem, valores);
    // PagHor slices hh:nn:ss out of PagDHT. The left join keeps transactions that have no XML row
    // and supplies x.CupDHI for the cancel clause.
    std::string sql =
        "select c.PagTrn,c.PagDHA,c.PagDHT,substr(PagDHT,09,2) || \":\" || substr(PagDHT,11,2) || \":\" || "
        "substr(PagDHT,13,2) as "
        "PagHor,c.PagCup,c.PagCli,c.PagCpf,c.PagNom,c.PagTrf,c.PagSub,c.PagDes,c.PagAcr,"
        "c.PagTot,c.PagDev,c.PagTip,c.PagSta,c.PagTrnCnc,c.PagAut from cdcup00c c left outer join cdcup00x x "
        "on "
        "(x.CupDHA=c.PagDHA and x.CupTrn=c.PagTrn)";
    if (!condicao.empty()) sql += " where " + condicao;
    sql += " order by " + (ordem.empty() ? std::string("c.PagTrn") : ordem);
    // valores is moved in; its order must match the ? placeholders in condicao.
    FDataSet->Sentenca(sql).Parametros(std::move(valores)).Open();
    return FDataSet->EndDataSet();
}

// Same join and clauses as Listar, so the count equals Listar's row count. Any exception,
// including a failed query, yields 0.
int TModelEntityCupons::ContarTransacao() {
    try {
        std::string condicao, ordem;
        Valores valores;
        FazCondicaoTransacao(condicao, ordem, valores);
        std::string sql =
            "select count(*) as numTransacao from cdcup00c c left outer join cdcup00x x on "
            "(x.CupDHA=c.PagDHA and x.CupTrn=c.PagTrn)";
        if (!condicao.empty()) sql += " where " + condicao;
        FDataSet->Sentenca(sql).Parametros(std::move(valores)).Open();
        auto rs = FDataSet->EndDataSet();
        if (rs->IsEmpty()) return 0;
        return int(rs->FieldByName("numTransacao").AsInteger());
    } catch (const std::exception&) {
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Export

std::string TModelEntityCupons::ToJSON() {
    // ordered_json keeps keys in insertion order. Currency amounts are exported as doubles, and
    // customer fields are flattened under a Cliente prefix.
    nlohmann::ordered_json j;
    j["TipoCupom"] = FCab.Tipo;
    j["FILIAL"] = FCab.Filial;
    j["DHA"] = FCab.DHA;
    j["DHT"] = FCab.DHT;
    j["DHI"] = FCab.DHI;
    j["TRN"] = FCab.TRN;
    j["TRNCNC"] = FCab.TrnCnc;
    j["PDV"] = FCab.PDV;
    j["CUPOM"] = FCab.CUP;
    j["DAV"] = FCab.DAV;
    j["STA"] = FCab.Status;
    j["SESSAO"] = FCab.Sessao;
    j["SERIE"] = FCab.SerieSAT;
    j["Operador"] = FCab.Operador;
    j["Vendedor"] = FCab.Vendedor;
    j["SubTotal"] = FCab.SubTotal.ToDouble();
    j["Desconto"] = FCab.Desconto.ToDouble();
    j["Acresc"] = FCab.Acresc.ToDouble();
    j["Total"] = FCab.Total.ToDouble();
    j["Cancelado"] = FCab.Cancel;
    j["Motivo"] = FCab.Motivo;
    j["Transfer"] = FCab.TRF;
    j["ClienteCodigo"] = FCab.Cliente.Codigo;
    j["ClienteCNPF"] = FCab.Cliente.CNPF;
    j["ClienteDoc"] = FCab.Cliente.Doc;
    j["ClienteNome"] = FCab.Cliente.Nome;
    j["ClienteEnder"] = FCab.Cliente.Ender;
    j["ClienteLimite"] = FCab.Cliente.Limite.ToDouble();
    j["ClienteSaldo"] = FCab.Cliente.Saldo.ToDouble();
    // A stray byte that is not UTF-8 must not make the export throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The entity takes shared ownership of the dataset it is given.
std::shared_ptr<iModelEntityCupons> TModelEntityFactory::Cupons(iModelDataSetPtr ds) {
    return std::make_shared<TModelEntityCupons>(std::move(ds));
}
