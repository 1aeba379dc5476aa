#pragma once
// TFMessageCli, "Confirmação de Lançamento em Conta Corrente": the customer about to
// be charged on the account. Without a supervisor: S or N (either case), or the SIM
// and NÃO buttons. With a supervisor (Autorizar "S"): the buttons are hidden and the
// six-character password of a person of level above 2 answers "S". Escape answers "N".
#include "common/uStructs.h"
#include "frontend/dialogs/uDlgBase.h"

class QLabel;
class QPushButton;

class TFMessageCli : public TDlgBase {
  public:
    explicit TFMessageCli(QWidget* pai = nullptr);

    std::string Autorizar = "N";
    std::string Resultado = "N";
    TIdOper aut;
    QLabel *labCpf, *labNom, *labEnd, *labAut;
    QPushButton *btnSim, *btnNao;
    QLineEdit* edtAut;

    void Mostra(const std::string& cpf, const std::string& nom, const std::string& ender);

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void aoMostrar() override;
};
