#pragma once
// One NFC-e (NF-e model 65, layout 4.00) as the fiscal core fills it from the sale
// records, before it becomes XML. Amounts are Currency (ten-thousandths) and are
// written with two places; quantities with four; rates with two to four.
//
// The totals of the note are not filled here: the builder (NFCeXml.h) sums them from
// the items and payments, so a note can never carry totals that disagree with its lines.
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/DateTime.h"
#include "common/uStructs.h"

namespace nfe {

// A note that cannot be composed: `campo` names the record field at fault (the message
// names it too, for the operator).
struct ECampo : std::runtime_error {
    ECampo(std::string c, const std::string& msg) : std::runtime_error(msg), campo(std::move(c)) {}
    std::string campo;
};

enum class TEmissao { Normal = 1, Offline = 9 };

struct TIdeNFCe {
    int serie = 1;
    int nNF = 0;
    int cNF = 0;          // 8 digits, random, never equal to nNF
    TDateTime dhEmi = 0;  // legal time of the emitter's place (common/HoraLegal.h)
    std::string fuso;     // its offset from UTC, as written after dhEmi and dhCont ("-03:00")
    TEmissao tpEmis = TEmissao::Normal;
    int tpAmb = 2;  // 1 production, 2 homologation
    std::string natOp = "VENDA";
    std::string verProc;
    TDateTime dhCont = 0;  // offline contingency: when it began
    std::string xJust;     // offline contingency: why
};

struct TItemNFCe {
    std::string cProd, cEAN, xProd, NCM, CEST, CFOP, uCom;
    double qCom = 0;
    Currency vUnCom;
    Currency vProd;
    Currency vDesc;   // discount of the line (its own and its share of the sale's)
    Currency vOutro;  // surcharge of the line (its share of the sale's)
    // ICMS: CST (regime 2/3) or CSOSN (regime 1), origin, base, rate, value, base reduction.
    std::string orig = "0";
    std::string CST;
    Currency vBC;
    double pICMS = 0;
    Currency vICMS;
    double pRedBC = 0;  // 0 = no reduction
    // PIS and COFINS.
    std::string pisCST = "49";
    Currency pisBC;
    double pPIS = 0;
    Currency vPIS;
    std::string cofCST = "49";
    Currency cofBC;
    double pCOFINS = 0;
    Currency vCOFINS;
    Currency vTotTrib;  // approximate taxes of the line
};

struct TPagNFCe {
    std::string tPag;  // "01" cash, "02" cheque, "03" credit, "04" debit, "05" store credit, "10" food
                       // voucher, "99" other
    std::string xPag;  // description, with "99"
    Currency vPag;
    bool cartao = false;  // the card group goes with the payment
    int tpIntegra = 2;    // 1 integrated (TEF), 2 stand-alone machine
    std::string cnpjCredenciadora;
    std::string tBand;  // two digits
    std::string cAut;
};

struct TNFCe {
    TIdeNFCe ide;
    TCli emitente;        // CNPJ, IE, names, address, town (codIBGE, nom, UF), CRT, CNAE, IM
    std::string destDoc;  // CPF (11) or CNPJ (14) digits; empty = consumer not identified
    std::string destNome;
    std::vector<std::string> autXML;  // CNPJs allowed to fetch the note
    std::vector<TItemNFCe> itens;
    std::vector<TPagNFCe> pags;
    Currency vTroco;
    std::string infCpl;
};

}  // namespace nfe
