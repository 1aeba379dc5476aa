#pragma once
// TFPegCrt, "Captura Dados do Cartão": the card of a hand-entered card tender —
// administrator, kind (credit/debit), brand, instalments and authentication.
// Enter moves to the next field, the arrows between edit fields; Escape abandons
// (FCrt.Cod -1). A list with one entry is skipped.
#include "frontend/dialogs/uDlgBase.h"
#include "frontend/pagamento/core/uPagVndCore.h"
#include "frontend/pagamento/core/uPegCrtDados.h"

class QComboBox;
class QFrame;

class TFPegCrt : public TDlgBase {
  public:
    explicit TFPegCrt(QWidget* pai = nullptr);

    TCrt FCrt;
    std::string CrtObr = "N";

    QComboBox *cmbAdm, *cmbTip, *cmbCrt;
    QLineEdit *edtPrc, *edtAut;

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void saiuDe(QObject* campo) override;
    void aoMostrar() override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void entrouEm(QObject* campo);
    void cinza(QWidget* w, bool sim);
    std::vector<TItemCrt> FAdm, FTip, FBan;
};
