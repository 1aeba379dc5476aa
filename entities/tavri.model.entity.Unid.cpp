/*
 * Lists and writes units of cdund000 through the entity's dataset, and defines the factory's Unid
 * entry.
 */
#include "entities/tavri.model.entity.Unid.h"

#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.factory.h"

TResultSetPtr TModelEntityUnid::Listar() {
    // The units live in cdund000 (the item database has no tbtip003).
    TFiltroSQL f;
    f.texto("UndCod=?", FCodigo);
    FDataSet->Sentenca("select * from cdund000" + f.where() + " order by UndDsc")
        .Parametros(f.valores())
        .Open();
    return FDataSet->EndDataSet();
}

bool TModelEntityUnid::Salvar() {
    // A replace overwrites any row with the same key; only the description is trimmed before it is
    // stored.
    FDataSet->Sentenca("replace into cdund000 ( UndCod,UndDsc,UndTip) values ( ?,?,?)")
        .Parametros({FCodigo, TrimSQL(FDesc), FTipo});
    return FDataSet->EndExecute();
}

std::shared_ptr<iModelEntityUnid> TModelEntityFactory::Unid(iModelDataSetPtr ds) {
    return std::make_shared<TModelEntityUnid>(std::move(ds));
}
