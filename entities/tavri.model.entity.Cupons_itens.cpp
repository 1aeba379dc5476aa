// Item lines of a transaction (cdcup00d): storing, cancelling, reading back.
#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.Cupons.h"

namespace {
// Masks of the stored decimals: quantities with three places, amounts with two,
// tax rates and tax amounts with two.
constexpr const char* kMascaraQtde = "#######0.000";
constexpr const char* kMascaraValor = "########0.00";
constexpr const char* kMascaraImposto = "######0.00";
}  // namespace

int TModelEntityCupons::ProximoSeq() {
    // Lines are never deleted, only flagged; max+1 therefore follows a cancelled
    // line too. A failed read raises: guessing 1 would give two lines the same
    // number, and cancelling one would cancel both.
    FDataSet->Sentenca("select max(CupSeq) as CupSeq from cdcup00d where CupPdv=? and CupDHA=? and CupTrn=?")
        .Parametros({FCab.PDV, FCab.DHA, FCab.TRN})
        .Open();
    auto rs = FDataSet->EndDataSet();
    if (rs->IsEmpty()) return 1;
    return int(rs->FieldByName("CupSeq").AsInteger()) + 1;
}

// Inserts FIte as a new line of the transaction keyed by FCab. FIte.ItemSeq is set here before the
// insert, so after a true return it holds the number of the stored line, which DevolverItem and
// BuscarItem take as key. Decimals go through ValorMascara with the masks above: quantities to
// three places, amounts and taxes to two.
bool TModelEntityCupons::SalvarItem() {
    // The number and the line are taken under one write lock, so two connections
    // adding lines to the same transaction cannot take the same number.
    TTransacaoCupons t(*FDataSet);
    FIte.ItemSeq = ProximoSeq();
    FDataSet
        ->Sentenca(
            "insert into cdcup00d ( "
            "CupFil,CupPdv,CupDHA,CupTrn,CupSeq,CupCod,CupInt,CupTip,CupQtd,CupUnd,CupDsc,CupTot,"
            "CupCst,CupVnd,CupEmb,CupBai,CupOri,CupNCM,CupCest,CupImpFed,CupImpEst,CupImpMun,CupCFOP,CupSit,"
            "CupIcmCST,"
            "CupIcmBas,CupIcmAlq,CupIcmVal,CupIcmRed,CupPisCST,CupPisBas,CupPisAlq,CupPisVal,CupCofCST,"
            "CupCofBas,"
            "CupCofAlq,CupCofVal) "
            "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
        .Parametros({FCab.Filial,
                     FCab.PDV,
                     FCab.DHA,
                     FCab.TRN,
                     FIte.ItemSeq,
                     static_cast<long long>(FIte.Cba),
                     FIte.CodInt,
                     FIte.ItemTipo,
                     ValorMascara(kMascaraQtde, FIte.Qtde),
                     FIte.Und,
                     FIte.Descr,
                     ValorMascara(kMascaraValor, FIte.IteTotal),
                     ValorMascara(kMascaraValor, FIte.IteCst),
                     ValorMascara(kMascaraValor, FIte.IteVnd),
                     FIte.Emb,
                     FIte.Bai,
                     FIte.Ori,
                     FIte.Ncm,
                     FIte.Cest,
                     ValorMascara(kMascaraImposto, FIte.ImpFed),
                     ValorMascara(kMascaraImposto, FIte.ImpEst),
                     ValorMascara(kMascaraImposto, FIte.ImpMun),
                     FIte.CFOP,
                     FIte.ImpIcmImp,
                     FIte.ImpIcmCST,
                     ValorMascara(kMascaraImposto, FIte.ImpIcmBas),
                     ValorMascara(kMascaraImposto, FIte.ImpIcmAlq),
                     ValorMascara(kMascaraImposto, FIte.ImpIcmVal),
                     ValorMascara(kMascaraImposto, FIte.ImpIcmRed),
                     FIte.ImpPisCST,
                     ValorMascara(kMascaraImposto, FIte.ImpPisBas),
                     ValorMascara(kMascaraImposto, FIte.ImpPisAlq),
                     ValorMascara(kMascaraImposto, FIte.ImpPisVal),
                     FIte.ImpCofCST,
                     ValorMascara(kMascaraImposto, FIte.ImpCofBas),
                     ValorMascara(kMascaraImposto, FIte.ImpCofAlq),
                     ValorMascara(kMascaraImposto, FIte.ImpCofVal)});
    bool ok = FDataSet->EndExecute();
    // Confirma is reached only after a successful insert; a failed insert returns false without
    // it.
    if (ok) t.Confirma();
    return ok;
}

// Marks one line cancelled by setting CupDev to "S", the flag LeItem reads into Cancelado. The row
// stays, which is why ProximoSeq never reuses its number. Every key part must be set, or nothing
// runs and false is returned, so an unset line number cannot touch other lines.
bool TModelEntityCupons::DevolverItem() {
    if (FCab.PDV == 0 || FCab.DHA.empty() || FCab.TRN == 0 || FIte.ItemSeq == 0) return false;
    FDataSet
        ->Sentenca("update cdcup00d set CupDev=? where  CupPdv=? and  CupDHA=? and  CupTrn=? and  CupSeq=?")
        .Parametros({"S", FCab.PDV, FCab.DHA, FCab.TRN, FIte.ItemSeq});
    if (!FDataSet->EndExecute()) return false;
    // A line that is not there was not cancelled: say so.
    return FDataSet->Alteradas() > 0;
}

// Lists the lines of cdcup00d that match the key in FCab and FIte.ItemSeq, ordered by transaction
// then line, so the first row is the lowest matching line. LeItem reads only that first row.
TResultSetPtr TModelEntityCupons::ListarItens() {
    TFiltroSQL f;
    f.inteiro("d.CupPdv=?", FCab.PDV)
        .texto("d.CupDHA=?", FCab.DHA)
        .inteiro("d.CupTrn=?", FCab.TRN)
        .inteiro("d.CupSeq=?", FIte.ItemSeq);
    FDataSet
        ->Sentenca(
            "select "
            "d.CupFil,d.CupPdv,d.CupDHA,d.CupTrn,d.CupSeq,d.CupCod,d.CupInt,d.CupDsc,d.CupOri,d.CupNCM,d."
            "CupCest,"
            "d.CupTip,d.CupQtd,d.CupUnd,d.CupEmb,d.CupBai,d.CupDes,d.CupTot,d.CupCst,d.CupVnd,d.CupImpFed,d."
            "CupImpEst,"
            "d.CupImpMun,d.CupImpTot,d.CupCFOP,d.CupSit,d.CupIcmCST,d.CupIcmBas,d.CupIcmAlq,d.CupIcmVal,d."
            "CupIcmRed,"
            "d.CupPisCST,d.CupPisBas,d.CupPisAlq,d.CupPisVal,d.CupCofCST,d.CupCofBas,d.CupCofAlq,d.CupCofVal,"
            "d.CupDesRat,d.CupTrnCnc,d.CupMot,CupAut,d.CupDev,CupTrf from cdcup00d d" +
            f.where() + " order by d.CupTrn,d.CupSeq")
        .Parametros(f.valores())
        .Open();
    return FDataSet->EndDataSet();
}

// Loads the line keyed by the current FCab and FIte.ItemSeq into FIte and returns the entity for
// chaining. Whether a line was found is not reported; when none is, FIte keeps its earlier values.
iModelEntityCupons& TModelEntityCupons::BuscarItem() {
    LeItem();
    return *this;
}

std::optional<TCupomItem> TModelEntityCupons::BuscarItem(const TChaveCupom& venda, int seq) {
    // Without a line number the filter would take the transaction's first line.
    if (seq <= 0 || venda.PDV == 0 || venda.DHA.empty() || venda.TRN == 0) return std::nullopt;
    // LeItem filters on FCab and FIte.ItemSeq, so the key must be in the entity before it runs.
    Recebe(venda, seq);
    if (!LeItem()) return std::nullopt;
    // Returns a copy of FIte, so later reads do not change what the caller holds.
    return FIte;
}

// Reads the first row of ListarItens into FIte: quantity, total, type, the three tax amounts and
// the cancelled flag. The other FIte fields are left as they were. Returns false when there is no
// row, leaving FIte untouched.
bool TModelEntityCupons::LeItem() {
    auto rs = ListarItens();
    if (rs->IsEmpty()) return false;
    rs->First();
    FIte.Qtde = rs->FieldByName("CupQtd").AsFloat();
    FIte.IteTotal = rs->FieldByName("CupTot").AsCurrency();
    FIte.ItemTipo = rs->FieldByName("CupTip").AsString();
    FIte.ImpMun = rs->FieldByName("CupImpMun").AsCurrency();
    FIte.ImpEst = rs->FieldByName("CupImpEst").AsCurrency();
    FIte.ImpFed = rs->FieldByName("CupImpFed").AsCurrency();
    FIte.Cancelado = rs->FieldByName("CupDev").AsString() == "S";
    return true;
}
