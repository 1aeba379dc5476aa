#pragma once
// The payment rows both payment screens write in cdpag000, through the data module
// (the card-route row of cdtef000 is the fiscal core's, TEcf::GravaTef). Every value is bound; amounts are
// kept to two decimals as the displayed mask "###,##0.00" leaves them.
#include <string>

#include "common/Currency.h"
#include "common/uStructs.h"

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

// "select Max(PagSeq) ... where PagDHA=? and PagTrn=?" + 1; an empty result or an
// error counts as 0, so the first row gets 1.
int ProximaSeqPag(const std::string& dha, int trn);
// Inserts the row; false when the statement failed (the data module wrote its error
// file). A failed row does not stop the payment: the row is missing.
bool GravaLinhaPag(const TLinhaPag& l);
// "yyyymmddhhnnss" of now.
std::string AgoraDHT();
