// The SAT CF-e of a stored sale (the NFC-e is uEcf_nfce.cpp). Their composition,
// signing and sending are the work of the SAT and NFC-e units; until those are part of
// this terminal the devices answer "not available" (fiscal/IDispositivos.h) and no sale
// is taken for issued.
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"

int TEcf::MontarSAT(int, int) {
    if (!SAT || !SAT->Disponivel()) {
        Operador().TfMessQPara("SAT", "não disponível neste terminal");
        return -1;
    }
    Operador().TfMessQPara("SAT", "emissão do CF-e não disponível neste terminal");
    return -1;
}
