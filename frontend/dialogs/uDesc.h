#pragma once
// Discount on the sale total: by percentage, or by typing the amount to pay.
#include "common/Currency.h"
#include "frontend/dialogs/logic/DescontoVenda.h"
#include "frontend/dialogs/uDlgBase.h"

class QLabel;

class TFDesc : public TDlgBase {
  public:
    explicit TFDesc(QWidget* pai = nullptr);

    Currency vTot;  // the sale total, set by the caller
    Currency vDes;  // the discount amount, 0 when abandoned

    QLabel* labTot = nullptr;
    TEdtNum* edtPrc = nullptr;  // percentage, three places
    QLabel* labPrc = nullptr;   // the discount amount
    TEdtNum* edtDes = nullptr;  // the amount to pay after the discount

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void saiuDe(QObject* campo) override;
    void aoMostrar() override;
};
