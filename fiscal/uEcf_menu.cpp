// The rows the operation menu changes: the boxes left open at a multi-box cash closing. Each runs in one
// transaction (TEcf::Grava); a refusal keeps nothing, is logged and answered for the menu to show.
#include "fiscal/uEcf.h"
#include "store/SQLiteConexao.h"

TEcf::TResGravaMenu TEcf::DevolveCaixasAbertos() {
    const std::string erro = Grava([&](TSQLiteConexao& db) {
        auto abertas = db.Consulta("select distinct CupCai,CupTrn from cdcup000");
        std::vector<int> trns;
        for (; !abertas->Eof(); abertas->Next())
            trns.push_back(int(abertas->FieldByName("CupTrn").AsInteger()));
        for (int t : trns)
            db.Executa("update cdcup00c set PagTrf=?,PagDev=? where PagDHA=? and PagTrn=?",
                       {"N", "S", FDHA, t});
        db.Executa("delete from cdcup000");
    });
    if (erro.empty()) return TResGravaMenu::Gravado;
    GravaLog("fechamento: caixas abertos não devolvidos: " + erro);
    return TResGravaMenu::NaoGravado;
}
