/*
 * Lists and saves cancellation and discount reasons in cdmot000 from the fields set through
 * Parametros, and writes those fields as JSON.
 */
#include "entities/tavri.model.entity.Motivos.h"

#include <nlohmann/json.hpp>

#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.factory.h"

TResultSetPtr TModelEntityMotivos::Listar() {
    TFiltroSQL f;
    // Each flag set to "S" adds its own condition. With both set, only reasons of both kinds are
    // listed; with neither, every reason is.
    if (FCancel == "S") f.sempre("MotCnc=?", "S");
    if (FDesconto == "S") f.sempre("MotDes=?", "S");
    FDataSet->Sentenca("select * from cdmot000" + f.where() + " order by MotDsc")
        .Parametros(f.valores())
        .Open();
    return FDataSet->EndDataSet();
}

bool TModelEntityMotivos::Salvar() {
    FDataSet->Sentenca("replace into cdmot000 ( MotCod,MotDsc,MotCnc,MotDes) values ( ?,?,?,?)")
        .Parametros({FCodigo, TrimSQL(FDescricao), TrimSQL(FCancel), TrimSQL(FDesconto)});
    return FDataSet->EndExecute();
}

std::string TModelEntityMotivos::ToJSON() {
    nlohmann::ordered_json j;
    j["MotCod"] = FCodigo;
    j["MotDsc"] = FDescricao;
    j["MotCnc"] = FCancel;
    j["MotDes"] = FDesconto;
    // Texts from the back office may carry Windows-1252 bytes: replaced, not thrown on.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::shared_ptr<iModelEntityMotivos> TModelEntityFactory::Motivos(iModelDataSetPtr ds) {
    return std::make_shared<TModelEntityMotivos>(std::move(ds));
}
