#include "backoffice/tavri.model.servicos.comandas.h"

bool TModelServicoComandas::Consulta() {
    FPedido = 0;
    FEmUso = 0;
    FData.clear();
    FLinhas.Clear();
    bool ok = Chama(
        "ComandaPDV", "S", 30000,
        [&](rest::TDWParams& p) {
            p.ParamByName("Token").SetString(FToken);
            p.ParamByName("Filial").SetInteger(FFilial);
            p.ParamByName("Comanda").SetInteger(FComanda);
        },
        [&](rest::TDWParams& p) {
            FPedido = p.ParamByName("Pedido").AsInteger();
            FData = p.ParamByName("Data").AsString();
            // Older back offices do not send it: absent means free.
            const rest::TJSONParam& emUso = p.ParamByName("EmUso");
            FEmUso = emUso.Recebido() && !emUso.IsNull() && !emUso.AsString().empty() ? emUso.AsInteger() : 0;
            FLinhas = std::move(p.ParamByName("lista").Tabela());
        });
    return ok;
}
