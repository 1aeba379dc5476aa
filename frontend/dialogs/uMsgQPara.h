#pragma once
// The two-line message: large centred lines; Escape closes it, and after
// tempo(n) it also closes by itself n seconds later.
#include "frontend/dialogs/uDlgBase.h"

class QLabel;
class QTimer;

class TfMessQPara : public TDlgBase {
  public:
    explicit TfMessQPara(QWidget* pai = nullptr);

    QLabel* labLin1 = nullptr;
    QLabel* labLin2 = nullptr;
    void tempo(int segundos);

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;

  private:
    QTimer* timer_ = nullptr;
};
