#include "frontend/dialogs/uQuant.h"

#include "frontend/dialogs/logic/RegrasDialogos.h"

TfQuant::TfQuant(QWidget* pai) : TDlgValor("", "QUANT.:", 3, pai) {
    setObjectName("TfQuant");
    edtQtd = campo_;
    edtQtd->setObjectName("edtQtd");
}

void TfQuant::noEnter() { edtQtd->DefineValor(RegrasDialogos::QuantidadeNoEnter(edtQtd->Valor())); }
