#include "frontend/dialogs/uTotal.h"

#include "frontend/dialogs/logic/RegrasDialogos.h"

TFTotal::TFTotal(QWidget* pai) : TDlgValor("Capturando Total do ítem", "TOTAL :", 2, pai) {
    setObjectName("TFTotal");
    edtTot = campo_;
    edtTot->setObjectName("edtTot");
}

void TFTotal::noEnter() { edtTot->DefineValor(RegrasDialogos::ValorNoEnter(edtTot->ValorCur())); }
