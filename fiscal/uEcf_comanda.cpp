// The link between comandas imported into a sale and that sale (tmcom000). The
// external transfer program reads it to close the orders behind the comandas;
// cancelling a sale takes its own links off (uEcf_cancela.cpp, the operation menu), never
// those of the other sales, which may still wait for the transfer.
#include "fiscal/uEcf.h"

// One comanda goes into a sale once: importing it again would ring its lines up twice.
bool TEcf::ComandaNaVenda(int com) {
    if (FTrn == 0 || FDHA.empty()) return false;
    try {
        return Vendas().ComandaLigada(com, FEcf, FDHA, FTrn);
    } catch (const std::exception&) {
        return false;
    }
}

TResLigaComanda TEcf::LigaComanda(int num, int com) {
    if (FTrn == 0 || FDHA.empty()) return TResLigaComanda::SemVenda;
    bool jaLigada = false;
    // The values are bound: the comanda's numbers come from the back office.
    const bool ok = GravaVenda("VÍNCULO DA COMANDA", [&](TEscritaVenda& w) {
        jaLigada = w.ComandaLigada(com, FEcf, FDHA, FTrn);
        if (jaLigada) return;
        w.LigaComanda(num, com, FEcf, FDHA, FTrn);
    });
    if (jaLigada) return TResLigaComanda::JaLigada;
    return ok ? TResLigaComanda::Ligada : TResLigaComanda::NaoGravada;
}

void TEcf::DesligaComandasDe(TEscritaVenda& w, const std::string& dha, int trn) {
    w.DesligaComandas(FEcf, dha, trn);
}

bool TEcf::DesligaComandas() {
    if (FTrn == 0 || FDHA.empty()) return true;
    return GravaVenda("VÍNCULO DA COMANDA", [&](TEscritaVenda& w) { DesligaComandasDe(w, FDHA, FTrn); });
}
