#pragma once
// One payment row of the open sale (cdpag000) as a screen hands it to the fiscal core,
// which fills in the rest: transaction, sequence, coupon, stamps, kind, terminal,
// operator, the consumer, the sale total and the part used.
//
// Declared once here, for TEcf and for the payment screens' port (IEcfPag).
#include <string>

#include "common/Currency.h"

struct TPagVenda {
    std::string esp;  // payment kind code
    Currency val;
    int bco = 0;      // card brand or bank ("CRT", "DEB", "CRE", "CHQ")
    std::string doc;  // instalments + authentication, or cheque number (same kinds)
    std::string dtv;  // cheque date "yyyymmdd" ("CHQ")
    int seq = 0;      // the sequence already given to its card row ("TEF"); 0: the next one
};
