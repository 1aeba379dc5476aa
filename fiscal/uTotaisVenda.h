#pragma once
// The running totals of a sale, and the one rule by which a line adds to them.
//
// A sale's totals are built in several moments: live, line by line as it is rung up
// (vender), taken off again (a line the store refused, a cancelled line), and rebuilt
// from the records (a sale taken up after a restart, a cash box made current again).
// They must agree to the cent whichever way the sale came, so every one of those
// moments goes through ParcelaDaLinha.
//
// A line counts at the precision the sale's records keep it: its total to the cent
// (truncated, as devices are sent it), its quantity to three places, its approximate tax
// rates to two. A line rung up live and the same line read back therefore add the same.
#include <string>
#include <vector>

#include "common/Currency.h"

// What one line adds to (or takes from) the totals.
struct TParcelaVenda {
    Currency tot;            // line total, to the cent
    int itens = 0;           // 1 for a weighed line ("P") or a fraction, else the whole units
    Currency fed, est, mun;  // approximate taxes: the line total times each rate
};

// The running totals of one sale.
struct TTotaisVenda {
    Currency cup;  // the items' total
    int itens = 0;
    Currency fed, est, mun;

    void Soma(const TParcelaVenda& p);
    void Subtrai(const TParcelaVenda& p);
    friend bool operator==(const TTotaisVenda&, const TTotaisVenda&) = default;
};

// The rule. `pctFed` etc. are percentages of the line total.
TParcelaVenda ParcelaDaLinha(Currency tot, double qtd, const std::string& tip, double pctFed, double pctEst,
                             double pctMun);

// What a line and a sale may hold. The quantity: the fiscal printer's quantity field has
// four integer places and three decimals (the receipt's and the documents' columns hold
// more). The line total: the receipt's item column ("######0.00" in 10) and the screen's
// line figure. The sale total: the screen's total figure, the cash closing's columns and
// every document's total field. A line past any of them is refused, never clipped.
inline constexpr double kQtdMaxima = 9999.999;
inline constexpr Currency kTotalLinhaMaximo = Currency::FromCents(9999999);   // 99.999,99
inline constexpr Currency kTotalVendaMaximo = Currency::FromCents(99999999);  // 999.999,99

// Why a line of `qtd` and `tot` cannot go on a sale whose items add up to `totalVenda`:
// the two lines the operator is shown; both empty when it can.
struct TLimiteLinha {
    std::string linha1, linha2;
    bool Excedido() const { return !linha1.empty(); }
};
TLimiteLinha LimiteDaLinha(double qtd, Currency tot, Currency totalVenda);
// The same for a quantity alone (the multiplier typed before the code).
TLimiteLinha LimiteDaQuantidade(double qtd);

// The totals stored for a line (cdcup00d.CupTot), so that the records hold what the
// totals counted.
Currency TotalGravavel(Currency tot);

// One stored line of a sale, as the screen lists it when the sale comes back.
// (fiscal/uRepositorioVenda.h reads them.)
struct TLinhaGravada {
    int seq = 0;  // CupSeq
    std::string cod, dsc, und;
    std::string tip, sit;  // CupTip, CupSit
    double qtd = 0;
    Currency vnd, tot;
    double pctFed = 0, pctEst = 0, pctMun = 0;  // the stored rates, percent of the line total
    std::string dev;                            // CupDev
    bool cancelada = false;                     // CupDev "S": listed, not counted
    TParcelaVenda parcela;
};
// The totals of those lines (the cancelled ones left out).
TTotaisVenda TotaisDasLinhas(const std::vector<TLinhaGravada>& linhas);
