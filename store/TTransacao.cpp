#include "store/TTransacao.h"

#include <atomic>

#include "store/EDatabaseError.h"
#include "store/SQLiteConexao.h"

namespace {
// Savepoint names unique in the process: nested transactions on one connection each
// release or roll back their own.
std::string nomePonto() {
    static std::atomic<unsigned> n{0};
    return "tr" + std::to_string(++n);
}
}  // namespace

TTransacao::TTransacao(TSQLiteConexao& db) : FDb(db), FAninhada(db.EmTransacao()) {
    if (FAninhada) {
        FPonto = nomePonto();
        FDb.Executa("savepoint " + FPonto);
    } else {
        FDb.Executa("begin immediate transaction");
    }
}

TTransacao::~TTransacao() {
    if (!FAberta) return;
    try {
        if (FAninhada)
            FDb.Executa("rollback transaction to savepoint " + FPonto + "; release savepoint " + FPonto);
        else if (FDb.EmTransacao())
            FDb.Executa("rollback transaction");
    } catch (...) {
        // A rollback that fails leaves SQLite to roll back when the connection closes.
    }
}

void TTransacao::Confirma() {
    FDb.Executa(FAninhada ? "release savepoint " + FPonto : std::string("commit transaction"));
    FAberta = false;
}

namespace {
int avanca(TSQLiteConexao& db, const char* sql) {
    auto rs = db.Consulta(sql);
    if (rs->IsEmpty()) throw EDatabaseError("cdsis000 sem registro");
    return int(rs->Field(0).AsInteger());
}
}  // namespace

int ProximaTransacao(TSQLiteConexao& db) {
    return avanca(db, "update cdsis000 set SisTrn=coalesce(SisTrn,0)+1 returning SisTrn");
}
int ProximoDav(TSQLiteConexao& db) {
    return avanca(db, "update cdsis000 set SisDav=coalesce(SisDav,0)+1 returning SisDav");
}
int ProximoNFC(TSQLiteConexao& db) {
    return avanca(db, "update cdsis000 set SisNFC=coalesce(SisNFC,0)+1 returning SisNFC");
}
