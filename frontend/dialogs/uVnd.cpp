#include "frontend/dialogs/uVnd.h"

#include "frontend/dialogs/logic/RegrasDialogos.h"

TFPegVnd::TFPegVnd(QWidget* pai) : TDlgValor("Captura Preço de Venda", "VENDA :", 2, pai) {
    setObjectName("TFPegVnd");
    edtVnd = campo_;
    edtVnd->setObjectName("edtVnd");
}

void TFPegVnd::noEnter() { edtVnd->DefineValor(RegrasDialogos::ValorNoEnter(edtVnd->ValorCur())); }
