/*
 * Runs the ICMS entity's list and save against cdicm000, using the fields set through Parametros.
 * It also lets the entity factory build one over a given data set.
 */
#include "entities/tavri.model.entity.Icms.h"

#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.Produtos.h"
#include "entities/tavri.model.entity.factory.h"

TResultSetPtr TModelEntityIcms::Listar() {
    TFiltroSQL f;
    f.inteiro("IcmCod=?", FCodigo);
    FDataSet->Sentenca("select * from cdicm000" + f.where() + " order by IcmCod")
        .Parametros(f.valores())
        .Open();
    return FDataSet->EndDataSet();
}

bool TModelEntityIcms::Salvar() {
    // replace into overwrites any row with the same IcmCod. Base and rate are rounded to two
    // places, so 17.999 is stored as 18.
    FDataSet->Sentenca("replace into cdicm000 ( IcmCod,IcmDsc,IcmBas,IcmAlq,IcmImp) values ( ?,?,?,?,?)")
        .Parametros({FCodigo, TrimSQL(FDesc), ArredondaCasas(FBase, 2), ArredondaCasas(FALiq, 2), FImp});
    return FDataSet->EndExecute();
}

std::shared_ptr<iModelEntityIcms> TModelEntityFactory::Icms(iModelDataSetPtr ds) {
    return std::make_shared<TModelEntityIcms>(std::move(ds));
}
