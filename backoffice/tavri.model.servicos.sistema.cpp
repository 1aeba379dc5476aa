#include "backoffice/tavri.model.servicos.sistema.h"

bool TModelServicoSistema::Servidor() {
    FSrvDH.clear();
    FSrvVersao.clear();
    // The only call made with the encoding flag "N".
    return Chama("Servidor", "N", 10000, nullptr, [&](rest::TDWParams& p) {
        FSrvDH = p.ParamByName("DataHora").AsString();
        FSrvVersao = p.ParamByName("Versao").AsString();
    });
}
