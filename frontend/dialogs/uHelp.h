#pragma once
// The help overlay: thirteen lines filled by the screen that opens it; Escape
// or Enter closes it.
#include "frontend/dialogs/uDlgBase.h"

class QLabel;

class TFHelp : public TDlgBase {
  public:
    explicit TFHelp(QWidget* pai = nullptr);

    QLabel *labF1, *labF2, *labF3, *labF4, *labF5, *labF6, *labF7, *labF8, *labF9, *labF0, *labF11, *labF12,
        *labAF12;

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    QPoint posicao() const override;
};
