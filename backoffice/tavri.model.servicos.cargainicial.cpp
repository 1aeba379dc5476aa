#include "backoffice/tavri.model.servicos.cargainicial.h"

namespace {
// Rows reach the receiver only once the server's "Result" (which must come
// before the data) said "OK"; a refusal ends the reading there.
rest::TAntesDosDados Portao(rest::TDWParams& p) {
    auto* r = p.ItemsString("Result");
    if (!r || !r->Recebido()) return rest::TAntesDosDados::Erro;
    return UnquotedStr(r->AsString()) == "OK" ? rest::TAntesDosDados::Segue : rest::TAntesDosDados::Para;
}
}  // namespace

bool TModelServicoCargaInicial::Carga(const std::string& evento, rest::IDataSetSink* sink) {
    FLista.Clear();
    return Chama(
        evento, "S", 90000,
        [&](rest::TDWParams& p) {
            p.ParamByName("Token").SetString(FToken);
            if (sink) p.ParamByName("lista").SetSink(sink);
            p.AntesDosDados = [&p] { return Portao(p); };
        },
        [&](rest::TDWParams& p) {
            if (!sink) FLista = std::move(p.ParamByName("lista").Tabela());
        });
}

bool TModelServicoCargaInicial::CargaInicialPDVJa() {
    return Chama(
        "ProdutosCargaInicialPDVJA", "S", 30000,
        [&](rest::TDWParams& p) { p.ParamByName("Token").SetString(FToken); }, nullptr);
}
