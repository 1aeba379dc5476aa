#pragma once
// A notice that stays on top without blocking: title and two lines beside the
// exclamation picture, near the top right corner of the screen.
#include "frontend/dialogs/uDlgBase.h"

class QLabel;

class TfMessNPara : public TDlgBase {
  public:
    explicit TfMessNPara(QWidget* pai = nullptr);

    QLabel* imgExc = nullptr;
    QLabel* labTit = nullptr;
    QLabel* labLi1 = nullptr;
    QLabel* labLi2 = nullptr;

    // Sets the lines, shows the notice and lets the screen repaint.
    void configura(const QString& titulo, const QString& linha1, const QString& linha2);
    void fechar();

  protected:
    QPoint posicao() const override;
};
