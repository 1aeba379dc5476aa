#include "store/uNumeroNFC.h"

#include "store/EDatabaseError.h"
#include "store/SQLiteConexao.h"
#include "store/TTransacao.h"

int NumeroNFCDaVenda(TSQLiteConexao& db, const std::string& dha, int trn, const std::string& trf) {
    // The write lock is taken before the header is read (TTransacao begins "immediate"), so
    // two terminals (or a retry racing the first try) cannot both find it without a number.
    TTransacao t(db);
    auto rs = db.Consulta("select PagCup from cdcup00c where PagDHA=?   and PagTrn=?", {dha, trn});
    if (rs->IsEmpty()) throw EDatabaseError("venda " + std::to_string(trn) + " não encontrada");
    int n = int(rs->Field(0).AsInteger());
    if (n == 0) {
        n = ProximoNFC(db);
        db.Executa("update cdcup00c set  PagCup=?,PagTrf=? where PagDHA=?   and PagTrn=?",
                   {n, trf, dha, trn});
    }
    t.Confirma();
    return n;
}
