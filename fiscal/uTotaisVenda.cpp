#include "fiscal/uTotaisVenda.h"

#include <cmath>

#include "common/FormatFloat.h"
#include "store/SQLiteConexao.h"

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

std::vector<TLinhaGravada> LinhasGravadas(TSQLiteConexao& db, const std::string& dha, int trn) {
    std::vector<TLinhaGravada> r;
    auto rs = db.Consulta(
        "select CupSeq,CupCod,CupDsc,CupQtd,CupUnd,CupVnd,CupTot,CupTip,CupImpFed,CupImpEst,CupImpMun,CupDev "
        "from cdcup00d where CupDHA=? and CupTrn=? order by CupSeq",
        {dha, trn});
    for (rs->First(); !rs->Eof(); rs->Next()) {
        TLinhaGravada l;
        l.seq = int(rs->FieldByName("CupSeq").AsInteger());
        l.cod = rs->FieldByName("CupCod").AsString();
        l.dsc = rs->FieldByName("CupDsc").AsString();
        l.und = rs->FieldByName("CupUnd").AsString();
        l.qtd = rs->FieldByName("CupQtd").AsFloat();
        l.vnd = rs->FieldByName("CupVnd").AsCurrency().Round2();
        l.tot = rs->FieldByName("CupTot").AsCurrency().Round2();
        l.cancelada = rs->FieldByName("CupDev").AsString() == "S";
        l.parcela = ParcelaDaLinha(
            l.tot, l.qtd, rs->FieldByName("CupTip").AsString(), rs->FieldByName("CupImpFed").AsFloat(),
            rs->FieldByName("CupImpEst").AsFloat(), rs->FieldByName("CupImpMun").AsFloat());
        r.push_back(std::move(l));
    }
    return r;
}

TTotaisVenda TotaisDasLinhas(const std::vector<TLinhaGravada>& linhas) {
    TTotaisVenda t;
    for (const auto& l : linhas)
        if (!l.cancelada) t.Soma(l.parcela);
    return t;
}
