#include "entities/tavri.model.entity.Cartoes.h"

#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.factory.h"

TResultSetPtr TModelEntityCartoes::Listar() {
    TFiltroSQL f;
    f.inteiro("CrtCod=?", FCodigo);
    FDataSet->Sentenca("select * from cdcrt000" + f.where() + " order by CrtDsc")
        .Parametros(f.valores())
        .Open();
    return FDataSet->EndDataSet();
}

bool TModelEntityCartoes::Salvar() {
    // The brand is stored too: the NFC-e card group reads CrtBan from this table.
    // A brand not given keeps the column's default (1).
    FDataSet
        ->Sentenca(
            "replace into cdcrt000 ( "
            "CrtCod,CrtD_C,CrtDsc,CrtMax,CrtTef,CrtAdmCod,CrtAdmDsc,CrtAdmCGC,CrtBan) "
            "values ( ?,?,?,?,?,?,?,?,coalesce(?,1))")
        .Parametros({FCodigo, TrimSQL(FD_C), TrimSQL(FDesc), FMax, TrimSQL(FTef), FAdmCod, TrimSQL(FAdmDsc),
                     TrimSQL(FAdmCGC), FBandeira > 0 ? Valor(FBandeira) : Valor()});
    return FDataSet->EndExecute();
}

std::shared_ptr<iModelEntityCartoes> TModelEntityFactory::Cartoes(iModelDataSetPtr ds) {
    return std::make_shared<TModelEntityCartoes>(std::move(ds));
}
