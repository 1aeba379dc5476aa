#pragma once
// Confirms a withdrawal: reason, person responsible and amount; S or N answers.
#include <string>

#include "frontend/dialogs/uDlgBase.h"

class QLabel;

class TFMessageSan : public TDlgBase {
  public:
    explicit TFMessageSan(QWidget* pai = nullptr);

    QLabel* labMens = nullptr;
    QLabel* labMot = nullptr;
    QLabel* labRsp = nullptr;
    QLabel* labDin = nullptr;
    std::string Resultado = "N";

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
};
