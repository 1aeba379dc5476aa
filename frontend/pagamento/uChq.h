#pragma once
// TFPegChq, "Captura Dados do Cheque": issuer CPF/CNPJ, bank, cheque number and date.
// An empty CPF/CNPJ on Enter, or Escape anywhere, abandons (the CPF comes back empty).
// The date may not be before today.
#include "frontend/dialogs/uDlgBase.h"
#include "frontend/pagamento/core/uPagVndCore.h"

class TFPegChq : public TDlgBase {
  public:
    explicit TFPegChq(QWidget* pai = nullptr);

    // What the fields held when the dialog closed.
    TChq Resposta() const;

    QLineEdit *edtCpf, *edtBco, *edtDoc;
    TEdtData* edtVnc;

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void aoMostrar() override;

  private:
    void abandona();
};
