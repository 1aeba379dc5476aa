#pragma once
// The two-line message: large centred lines; Escape closes it, and after
// tempo(n) it also closes by itself n seconds later.
#include "frontend/common/uAcoCfe.h"
#include "frontend/dialogs/uDlgBase.h"

class QLabel;
class QTimer;

class TfMessQPara : public TDlgBase {
  public:
    explicit TfMessQPara(QWidget* pai = nullptr);

    QLabel* labLin1 = nullptr;
    QLabel* labLin2 = nullptr;
    QLabel* labTecla = nullptr;  // the key that closes it, always shown
    void tempo(int segundos);
    int LeiturasRecusadas() const { return aviso_.Recusadas(); }

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;

  private:
    QTimer* timer_ = nullptr;
    TAvisoLeitura aviso_;
};
