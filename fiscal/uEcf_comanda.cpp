// The link between comandas imported into a sale and that sale (tmcom000). The
// external transfer program reads it to close the orders behind the comandas;
// cancelling the sale empties it (uEcf_cancela.cpp, the operation menu).
#include "fiscal/uEcf.h"
#include "store/SQLiteConexao.h"

TResLigaComanda TEcf::LigaComanda(int num, int com) {
    if (FTrn == 0 || FDHA.empty()) return TResLigaComanda::SemVenda;
    // The values are bound: the comanda's numbers come from the back office.
    const bool ok = GravaVenda("VÍNCULO DA COMANDA", [&](TSQLiteConexao& db) {
        db.Executa("replace into tmcom000 ( ComNum,ComCom,ComPdv,CupDHA,CupTrn) values ( ?,?,?,?,?)",
                   {num, com, FEcf, FDHA, FTrn});
    });
    return ok ? TResLigaComanda::Ligada : TResLigaComanda::NaoGravada;
}
