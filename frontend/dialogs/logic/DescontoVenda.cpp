#include "frontend/dialogs/logic/DescontoVenda.h"

#include "common/Funcoes.h"

double TCalcDesconto::LimitaPercentual(double pct) {
    if (pct > 100) return 100;
    if (pct < 0) return 0;
    return pct;
}

TCalcDesconto::TPorPercentual TCalcDesconto::PorPercentual(double pct) const {
    TPorPercentual r;
    r.desconto = truncar(total_ * (LimitaPercentual(pct) / 100.0), 2);
    r.aPagar = truncar(total_ - r.desconto, 2);
    r.vDes = total_ - r.aPagar;
    return r;
}

Currency TCalcDesconto::AjustaAPagar(Currency aPagar) const {
    if (aPagar <= Currency() || aPagar > total_) return total_;
    return aPagar;
}
