#pragma once
// Yes/no confirmation with a title and two lines: S or N answers, Escape does nothing.
#include <string>

#include "frontend/dialogs/uDlgBase.h"

class QLabel;

class TFMessageFec : public TDlgBase {
  public:
    explicit TFMessageFec(QWidget* pai = nullptr);

    QLabel* labTit = nullptr;
    QLabel* labLi1 = nullptr;
    QLabel* labLi2 = nullptr;
    std::string Resultado = "N";

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
};
