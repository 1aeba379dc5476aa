#include "frontend/dialogs/logic/SenhaOperador.h"

#include "store/uDM.h"

TIdentificador IdentificaPeloCadastro() {
    return [](const std::string& senha) -> std::optional<TIdOper> { return DM().IdentificaUsuario(senha); };
}

std::string TrimBrancos(const std::string& s) {
    const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t i = 0, f = s.size();
    while (i < f && branco(s[i])) ++i;
    while (f > i && branco(s[f - 1])) --f;
    return s.substr(i, f - i);
}

void TSenhaResponsavel::Reinicia() {
    tentativas_ = 0;
    aut_ = {};
}

TRespSenha TSenhaResponsavel::Confere(const std::string& digitada) {
    const std::string senha = TrimBrancos(digitada);
    if (senha.empty()) return TRespSenha::Vazio;
    if (auto quem = id_(senha)) {
        aut_ = *quem;
        return TRespSenha::Aceito;
    }
    ++tentativas_;
    return tentativas_ >= kMaxTentativas ? TRespSenha::Desconsiderada : TRespSenha::Invalido;
}
