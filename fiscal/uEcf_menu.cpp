// The rows the operation menu changes: the boxes left open at a multi-box cash closing. Each runs in one
// transaction (TEcf::Grava); a refusal keeps nothing, is logged and answered for the menu to show.
#include "fiscal/uEcf.h"

TEcf::TResGravaMenu TEcf::DevolveCaixasAbertos() {
    const std::string erro = Grava([&](TEscritaVenda& w) { w.DevolveCaixasAbertos(FDHA); });
    if (erro.empty()) return TResGravaMenu::Gravado;
    GravaLog("fechamento: caixas abertos não devolvidos: " + erro);
    return TResGravaMenu::NaoGravado;
}
