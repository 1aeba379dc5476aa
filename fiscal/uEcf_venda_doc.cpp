// The NFC-e of a stored sale. Its composition, signing and sending are the work of the
// NFC-e unit; until it is part of this terminal the device answers "not available"
// (fiscal/IDispositivos.h) and no sale is taken for issued. The SAT CF-e is uEcf_sat.cpp.
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"

int TEcf::MontarNFC(int, int) {
    if (!NFC || !NFC->Disponivel()) {
        Operador().TfMessQPara("NFC-e", "não disponível neste terminal");
        return -1;
    }
    Operador().TfMessQPara("NFC-e", "emissão da NFC-e não disponível neste terminal");
    return -1;
}
