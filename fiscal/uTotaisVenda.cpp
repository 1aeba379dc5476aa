#include "fiscal/uTotaisVenda.h"

#include <cmath>

#include "common/FormatFloat.h"

namespace {

// The places the records keep (the masks of the sale-line writer).
double arredonda(double v, double escala) { return std::round(v * escala) / escala; }

}  // namespace

TLimiteLinha LimiteDaQuantidade(double qtd) {
    if (std::fabs(qtd) <= kQtdMaxima) return {};
    return {"QUANTIDADE ACIMA DO LIMITE", "MÁXIMO " + FormatFloat("#,##0.000", kQtdMaxima)};
}

TLimiteLinha LimiteDaLinha(double qtd, Currency tot, Currency totalVenda) {
    if (auto q = LimiteDaQuantidade(qtd); q.Excedido()) return q;
    if (tot.Abs() > kTotalLinhaMaximo)
        return {"TOTAL DO ÍTEM ACIMA DO LIMITE", "MÁXIMO R$ " + FormatFloat("###,##0.00", kTotalLinhaMaximo)};
    if ((totalVenda + tot).Abs() > kTotalVendaMaximo)
        return {"TOTAL DA VENDA ACIMA DO LIMITE",
                "MÁXIMO R$ " + FormatFloat("###,##0.00", kTotalVendaMaximo)};
    return {};
}

void TTotaisVenda::Soma(const TParcelaVenda& p) {
    cup += p.tot;
    itens += p.itens;
    fed += p.fed;
    est += p.est;
    mun += p.mun;
}

void TTotaisVenda::Subtrai(const TParcelaVenda& p) {
    cup -= p.tot;
    itens -= p.itens;
    if (itens < 0) itens = 0;
    fed -= p.fed;
    est -= p.est;
    mun -= p.mun;
}

Currency TotalGravavel(Currency tot) { return tot.Trunc2(); }

TParcelaVenda ParcelaDaLinha(Currency tot, double qtd, const std::string& tip, double pctFed, double pctEst,
                             double pctMun) {
    TParcelaVenda p;
    p.tot = TotalGravavel(tot);
    const double q = arredonda(qtd, 1000);
    // A weighed line or a fraction counts once; otherwise its whole units.
    p.itens = (tip == "P" || q < 1) ? 1 : int(std::trunc(q));
    p.fed = p.tot * (arredonda(pctFed, 100) / 100.0);
    p.est = p.tot * (arredonda(pctEst, 100) / 100.0);
    p.mun = p.tot * (arredonda(pctMun, 100) / 100.0);
    return p;
}

TTotaisVenda TotaisDasLinhas(const std::vector<TLinhaGravada>& linhas) {
    TTotaisVenda t;
    for (const auto& l : linhas)
        if (!l.cancelada) t.Soma(l.parcela);
    return t;
}
