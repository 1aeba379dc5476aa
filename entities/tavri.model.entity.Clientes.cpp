/*
 * Reads customers from cdcli000, optionally filtered on CliCod through TFiltroSQL and ordered by
 * name. Writes one customer with replace into, trimming text and passing balance and limit through
 * ArredondaCasas with 3.
 */
#include "entities/tavri.model.entity.Clientes.h"

#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.Produtos.h"
#include "entities/tavri.model.entity.factory.h"

TResultSetPtr TModelEntityClientes::Listar() {
    TFiltroSQL f;
    // where() and valores() come from the same filter, so the clause and its bound values stay in
    // step.
    f.inteiro("CliCod=?", FCodigo);
    FDataSet->Sentenca("select * from cdcli000" + f.where() + " order by CliNom")
        .Parametros(f.valores())
        .Open();
    return FDataSet->EndDataSet();
}

bool TModelEntityClientes::Salvar() {
    FDataSet
        ->Sentenca(
            "replace into cdcli000 ( CliCod,CliNom,CliFan,CliCpf,CliEnd,CliBai,CliSal,CliLim) values "
            "( ?,?,?,?,?,?,?,?)")
        .Parametros({FCodigo, TrimSQL(FNom), TrimSQL(FFan), TrimSQL(FCpf), TrimSQL(FEnder), TrimSQL(FBai),
                     ArredondaCasas(FSaldo, 3), ArredondaCasas(FLimite, 3)});
    return FDataSet->EndExecute();
}

std::shared_ptr<iModelEntityClientes> TModelEntityFactory::Clientes(iModelDataSetPtr ds) {
    return std::make_shared<TModelEntityClientes>(std::move(ds));
}
