/*
 * Numbers and inserts the payment rows of cdpag000. ProximaSeqPag gives the next sequence of a
 * cash session and transaction, and GravaLinhaPag builds an insert that names only the columns the
 * row asks for, binding every value.
 */
#include "frontend/pagamento/core/uPagLinhas.h"

#include "common/DateTime.h"
#include "store/uDM.h"

namespace {
// Amounts as the screens show them ("###,##0.00"): two decimals.
double Dois(Currency v) { return v.Round2().ToDouble(); }
}  // namespace

std::string AgoraDHT() { return FormatDateTime("yyyymmddhhnnss", Now()); }

int ProximaSeqPag(const std::string& dha, int trn) {
    int seq = 0;
    try {
        if (DM().FazConsult("select Max(PagSeq) as PagSeq from cdpag000  where PagDHA=? and PagTrn=?",
                            {dha, trn}) &&
            !DM().qrConsult.Eof())
            seq = int(DM().qrConsult.FieldByName("PagSeq").AsInteger());
    } catch (const std::exception&) {
        seq = 0;
    }
    return seq + 1;
}

bool GravaLinhaPag(const TLinhaPag& l) {
    std::string cols = "PagTrn";
    Valores v{l.PagTrn};
    // Appends a column name and its value together, so cols and v keep the same length and order;
    // PagTrn is always the first of both.
    auto col = [&](const char* nome, Valor valor) {
        cols += std::string(",") + nome;
        v.push_back(std::move(valor));
    };
    if (l.PagSeq > 0) col("PagSeq", l.PagSeq);
    col("PagCup", l.PagCup);
    col("PagDHA", l.PagDHA);
    if (!l.PagTip.empty()) col("PagTip", l.PagTip);
    // PagDHT is the moment of the insert, not a field of the row.
    col("PagDHT", AgoraDHT());
    col("PagEsp", l.PagEsp);
    col("PagVal", Dois(l.PagVal));
    if (l.comUsd) col("PagUsd", Dois(l.PagUsd));
    col("PagPdv", l.PagPdv);
    col("PagOpe", l.PagOpe);
    if (l.comConsumidor) col("PagCli", l.PagCli);
    col("PagTot", Dois(l.PagTot));
    if (l.comConsumidor) {
        col("PagCpf", l.PagCpf);
        col("PagNom", l.PagNom);
        col("PagEnd", l.PagEnd);
    }
    if (l.comDoc) {
        col("PagBco", l.PagBco);
        col("PagDoc", l.PagDoc);
    }
    if (!l.PagDtv.empty()) col("PagDtv", l.PagDtv);
    std::string marcas;
    // One mark per bound value. With PagSeq set, comUsd on, PagTip and PagDtv empty and no
    // consumer or document, the 11 values give 11 marks, the first without a comma.
    for (size_t i = 0; i < v.size(); ++i) marcas += i ? ",?" : "?";
    try {
        return DM().Faz("insert into cdpag000 ( " + cols + ") values ( " + marcas + ")", v);
    } catch (const std::exception&) {
        return false;
    }
}
