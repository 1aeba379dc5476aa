#include "backoffice/tavri.model.servicos.login.h"

bool TModelServicoLogin::LoginIOT() {
    FToken.clear();
    Chama(
        "LoginIOT", "S", 30000,
        [&](rest::TDWParams& p) {
            p.ParamByName("Sistema").SetString(FSistema);
            p.ParamByName("Identif").SetString(FIdentif);
        },
        [&](rest::TDWParams& p) { FToken = p.ParamByName("Token").AsString(); });
    return !FToken.empty();
}

bool TModelServicoLogin::Logout() {
    return Chama(
        "Logout", "S", 30000, [&](rest::TDWParams& p) { p.ParamByName("Token").SetString(FToken); }, nullptr);
}
