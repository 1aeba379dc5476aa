// The link between comandas imported into a sale and that sale (tmcom000). The
// external transfer program reads it to close the orders behind the comandas;
// cancelling a sale takes its own links off (uEcf_cancela.cpp, the operation menu), never
// those of the other sales, which may still wait for the transfer.
#include "fiscal/uEcf.h"
#include "store/SQLiteConexao.h"

namespace {
// One comanda goes into a sale once: importing it again would ring its lines up twice.
bool ligada(TSQLiteConexao& db, int com, int pdv, const std::string& dha, int trn) {
    auto r = db.Consulta(
        "select count(*) as n from tmcom000 where ComCom=? and ComPdv=? and CupDHA=? and CupTrn=?",
        {com, pdv, dha, trn});
    return r->FieldByName("n").AsInteger() > 0;
}
}  // namespace

bool TEcf::ComandaNaVenda(int com) {
    if (FTrn == 0 || FDHA.empty()) return false;
    try {
        const TSQLiteConexaoPtr conexao = Banco();
        return ligada(*conexao, com, FEcf, FDHA, FTrn);
    } catch (const std::exception&) {
        return false;
    }
}

TResLigaComanda TEcf::LigaComanda(int num, int com) {
    if (FTrn == 0 || FDHA.empty()) return TResLigaComanda::SemVenda;
    bool jaLigada = false;
    // The values are bound: the comanda's numbers come from the back office.
    const bool ok = GravaVenda("VÍNCULO DA COMANDA", [&](TSQLiteConexao& db) {
        jaLigada = ligada(db, com, FEcf, FDHA, FTrn);
        if (jaLigada) return;
        db.Executa("insert into tmcom000 ( ComNum,ComCom,ComPdv,CupDHA,CupTrn) values ( ?,?,?,?,?)",
                   {num, com, FEcf, FDHA, FTrn});
    });
    if (jaLigada) return TResLigaComanda::JaLigada;
    return ok ? TResLigaComanda::Ligada : TResLigaComanda::NaoGravada;
}

void TEcf::DesligaComandasDe(TSQLiteConexao& db, const std::string& dha, int trn) {
    db.Executa("delete from tmcom000 where ComPdv=? and CupDHA=? and CupTrn=?", {FEcf, dha, trn});
}

bool TEcf::DesligaComandas() {
    if (FTrn == 0 || FDHA.empty()) return true;
    return GravaVenda("VÍNCULO DA COMANDA", [&](TSQLiteConexao& db) { DesligaComandasDe(db, FDHA, FTrn); });
}
