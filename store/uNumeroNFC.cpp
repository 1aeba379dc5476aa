#include "store/uNumeroNFC.h"

#include "store/EDatabaseError.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"

int NumeroNFCDaVenda(TDM& dm, const std::string& dha, int trn, const std::string& trf) {
    TSQLiteConexao& db = *dm.dbPDV;
    // "immediate": the write lock is taken before the header is read, so two terminals
    // (or a retry racing the first try) cannot both find it without a number.
    db.Executa("begin immediate transaction");
    try {
        auto rs = db.Consulta("select PagCup from cdcup00c where PagDHA=?   and PagTrn=?", {dha, trn});
        if (rs->IsEmpty()) throw EDatabaseError("venda " + std::to_string(trn) + " não encontrada");
        int n = int(rs->Field(0).AsInteger());
        if (n == 0) {
            n = dm.PegaProxNFC();
            db.Executa("update cdcup00c set  PagCup=?,PagTrf=? where PagDHA=?   and PagTrn=?", {n, trf, dha, trn});
        }
        db.Executa("commit transaction");
        return n;
    } catch (...) {
        try {
            db.Executa("rollback transaction");
        } catch (...) {
        }
        dm.AtualizaSis();
        throw;
    }
}
