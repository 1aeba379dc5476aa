#pragma once
// The payment rows as EcfPagTeste keeps them for the screens' rules, written straight into
// cdpag000 through the data module. The terminal's own writer is the fiscal core's
// (TEcf::GravaPagamento, tested in tests/pagamento_ecf); this is the test stand-in's.
#include <string>

#include "common/Currency.h"
#include "common/DateTime.h"
#include "common/uStructs.h"
#include "store/uDM.h"

// One row of cdpag000. Fields left empty are not written (the table's defaults).
struct TLinhaPag {
    int PagTrn = 0;
    int PagSeq = 0;  // 0: the discount row of the sale screen, written without it
    int PagCup = 0;
    std::string PagDHA;
    std::string PagTip;  // empty: not written
    std::string PagEsp;
    Currency PagVal;
    Currency PagUsd;
    bool comUsd = true;  // PagUsd is written
    int PagPdv = 0;
    std::string PagOpe;
    int PagCli = 0;
    bool comConsumidor = true;  // PagCli, PagCpf, PagNom, PagEnd are written
    Currency PagTot;
    std::string PagCpf, PagNom, PagEnd;
    bool comDoc = false;  // PagBco and PagDoc are written
    int PagBco = 0;
    std::string PagDoc;
    std::string PagDtv;  // "yyyymmdd"; written when not empty
};

namespace linhas_pag_teste {
// Amounts as the screens show them ("###,##0.00"): two decimals.
inline double Dois(Currency v) { return v.Round2().ToDouble(); }
}  // namespace linhas_pag_teste

inline std::string AgoraDHT() { return FormatDateTime("yyyymmddhhnnss", Now()); }

// "select Max(PagSeq) ... where PagDHA=? and PagTrn=?" + 1; an empty result or an
// error counts as 0, so the first row gets 1.
inline int ProximaSeqPag(const std::string& dha, int trn) {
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

// Inserts the row; false when the statement failed (the data module wrote its error file).
inline bool GravaLinhaPag(const TLinhaPag& l) {
    std::string cols = "PagTrn";
    Valores v{l.PagTrn};
    auto col = [&](const char* nome, Valor valor) {
        cols += std::string(",") + nome;
        v.push_back(std::move(valor));
    };
    if (l.PagSeq > 0) col("PagSeq", l.PagSeq);
    col("PagCup", l.PagCup);
    col("PagDHA", l.PagDHA);
    if (!l.PagTip.empty()) col("PagTip", l.PagTip);
    col("PagDHT", AgoraDHT());
    col("PagEsp", l.PagEsp);
    col("PagVal", linhas_pag_teste::Dois(l.PagVal));
    if (l.comUsd) col("PagUsd", linhas_pag_teste::Dois(l.PagUsd));
    col("PagPdv", l.PagPdv);
    col("PagOpe", l.PagOpe);
    if (l.comConsumidor) col("PagCli", l.PagCli);
    col("PagTot", linhas_pag_teste::Dois(l.PagTot));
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
    for (size_t i = 0; i < v.size(); ++i) marcas += i ? ",?" : "?";
    try {
        return DM().Faz("insert into cdpag000 ( " + cols + ") values ( " + marcas + ")", v);
    } catch (const std::exception&) {
        return false;
    }
}
