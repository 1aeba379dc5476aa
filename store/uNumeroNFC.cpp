#include "store/uNumeroNFC.h"

#include "store/EDatabaseError.h"
#include "store/SQLiteConexao.h"
#include "store/TTransacao.h"
#include "store/uDM.h"

int NumeroNFCDaVenda(TDM& dm, const std::string& dha, int trn, const std::string& trf) {
    TSQLiteConexao& db = *dm.dbPDV;
    // The write lock is taken before the header is read (TTransacao begins "immediate"), so
    // two terminals (or a retry racing the first try) cannot both find it without a number.
    try {
        TTransacao t(db);
        auto rs = db.Consulta("select PagCup from cdcup00c where PagDHA=?   and PagTrn=?", {dha, trn});
        if (rs->IsEmpty()) throw EDatabaseError("venda " + std::to_string(trn) + " não encontrada");
        int n = int(rs->Field(0).AsInteger());
        if (n == 0) {
            n = dm.PegaProxNFC();
            db.Executa("update cdcup00c set  PagCup=?,PagTrf=? where PagDHA=?   and PagTrn=?",
                       {n, trf, dha, trn});
        }
        t.Confirma();
        return n;
    } catch (...) {
        // Rolled back by then; the system record in memory may hold a number not kept.
        dm.AtualizaSis();
        throw;
    }
}
