#pragma once
// The discount on a sale total, by percentage or by the amount left to pay.
// All in money, cut to cents the way the fiscal devices are sent amounts.
#include "common/Currency.h"

class TCalcDesconto {
  public:
    explicit TCalcDesconto(Currency total = {}) : total_(total) {}
    Currency total() const { return total_; }

    // The percentage field holds no more than 100 (and no less than 0).
    static double LimitaPercentual(double pct);

    struct TPorPercentual {
        Currency desconto;  // trunc2(pct x total / 100)
        Currency aPagar;    // trunc2(total - desconto)
        Currency vDes;      // total - aPagar
    };
    // Enter in the percentage field. The percentage is first held to 0..100, so
    // the amount to pay shown next is never negative.
    TPorPercentual PorPercentual(double pct) const;

    // Enter in the amount-to-pay field: 0 or less, or more than the total, means
    // the whole total (no discount). Answers the amount kept; vDes = total - it.
    Currency AjustaAPagar(Currency aPagar) const;
    Currency VDes(Currency aPagar) const { return total_ - AjustaAPagar(aPagar); }

  private:
    Currency total_;
};
