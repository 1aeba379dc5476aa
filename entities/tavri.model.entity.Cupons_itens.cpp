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
        .Parametros({FPDV, FDHA, FTRN})
        .Open();
    auto rs = FDataSet->EndDataSet();
    if (rs->IsEmpty()) return 1;
    return int(rs->FieldByName("CupSeq").AsInteger()) + 1;
}

bool TModelEntityCupons::SalvarItem() {
    // The number and the line are taken under one write lock, so two connections
    // adding lines to the same transaction cannot take the same number.
    TTransacaoCupons t(*FDataSet);
    FItemSeq = ProximoSeq();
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
        .Parametros({FFilial,
                     FPDV,
                     FDHA,
                     FTRN,
                     FItemSeq,
                     static_cast<long long>(FItemCBA),
                     FItemCodInt,
                     FItemTipo,
                     ValorMascara(kMascaraQtde, FItemQtde),
                     FItemUnd,
                     FItemDsc,
                     ValorMascara(kMascaraValor, FItemTotal),
                     ValorMascara(kMascaraValor, FItemCusto),
                     ValorMascara(kMascaraValor, FItemVenda),
                     FItemEmb,
                     FItemBai,
                     FItemOri,
                     FItemNcm,
                     FItemCest,
                     ValorMascara(kMascaraImposto, FItemImpFed),
                     ValorMascara(kMascaraImposto, FItemImpEst),
                     ValorMascara(kMascaraImposto, FItemImpMun),
                     FItemCFOP,
                     FItemImpIcmImp,
                     FItemImpIcmCST,
                     ValorMascara(kMascaraImposto, FItemImpIcmBas),
                     ValorMascara(kMascaraImposto, FItemImpIcmAlq),
                     ValorMascara(kMascaraImposto, FItemImpIcmVal),
                     ValorMascara(kMascaraImposto, FItemImpIcmRed),
                     FItemImpPisCST,
                     ValorMascara(kMascaraImposto, FItemImpPisBas),
                     ValorMascara(kMascaraImposto, FItemImpPisAlq),
                     ValorMascara(kMascaraImposto, FItemImpPisVal),
                     FItemImpCofCST,
                     ValorMascara(kMascaraImposto, FItemImpCofBas),
                     ValorMascara(kMascaraImposto, FItemImpCofAlq),
                     ValorMascara(kMascaraImposto, FItemImpCofVal)});
    bool ok = FDataSet->EndExecute();
    if (ok) t.Confirma();
    return ok;
}

bool TModelEntityCupons::DevolverItem() {
    if (FPDV == 0 || FDHA.empty() || FTRN == 0 || FItemSeq == 0) return false;
    FDataSet
        ->Sentenca("update cdcup00d set CupDev=? where  CupPdv=? and  CupDHA=? and  CupTrn=? and  CupSeq=?")
        .Parametros({"S", FPDV, FDHA, FTRN, FItemSeq});
    if (!FDataSet->EndExecute()) return false;
    // A line that is not there was not cancelled: say so.
    return FDataSet->Alteradas() > 0;
}

TResultSetPtr TModelEntityCupons::ListarItens() {
    TFiltroSQL f;
    f.inteiro("d.CupPdv=?", FPDV)
        .texto("d.CupDHA=?", FDHA)
        .inteiro("d.CupTrn=?", FTRN)
        .inteiro("d.CupSeq=?", FItemSeq);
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

iModelEntityCupons& TModelEntityCupons::BuscarItem() {
    auto rs = ListarItens();
    if (rs->IsEmpty()) return *this;
    rs->First();
    FItemQtde = rs->FieldByName("CupQtd").AsFloat();
    FItemTotal = rs->FieldByName("CupTot").AsCurrency();
    FItemTipo = rs->FieldByName("CupTip").AsString();
    FItemImpMun = rs->FieldByName("CupImpMun").AsCurrency();
    FItemImpEst = rs->FieldByName("CupImpEst").AsCurrency();
    FItemImpFed = rs->FieldByName("CupImpFed").AsCurrency();
    return *this;
}
