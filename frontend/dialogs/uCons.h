#pragma once
// Identifies the consumer of the sale: CPF or CNPJ, name and address.
#include "frontend/dialogs/uDlgBase.h"

class TFCons : public TDlgBase {
  public:
    explicit TFCons(QWidget* pai = nullptr);

    QLineEdit* edtCpf = nullptr;  // digits only
    QLineEdit* edtNom = nullptr;  // upper case
    QLineEdit* edtEnd = nullptr;  // upper case; all three empty when abandoned

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void saiuDe(QObject* campo) override;
    void aoMostrar() override;

  private:
    void limpaEFecha();
    // False (and the focus kept) when the document is neither a CPF nor a CNPJ.
    bool edtCpfExit();
};
