#pragma once
// Picks a transaction of the cash session, to cancel ("CNC") or reprint ("RMP").
#include <memory>
#include <string>
#include <vector>

#include "entities/tavri.controller.entity.Cupons.h"
#include "frontend/dialogs/logic/ListasDialogos.h"
#include "frontend/dialogs/uDlgBase.h"

// What each row of the grid carries: the transaction number and its state letter.
struct TGener {
    int trn = 0;
    std::string sta;
};

class TfPsqRmp : public TDlgBase {
  public:
    explicit TfPsqRmp(QWidget* pai = nullptr);

    std::string operacao = "CNC";
    std::string DHA;
    std::string mod_ecf;
    int trn = 0;  // chosen transaction, 0 when none

    // True when the session has something to cancel (any error answers false); trn := 0.
    bool TemCupom();

    QTableWidget* grdTrn = nullptr;
    // The rows' payloads, in grid order (owned here).
    const std::vector<std::unique_ptr<TGener>>& Payloads() const { return payloads_; }

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void aoMostrar() override;
    void showEvent(QShowEvent* e) override;

  private:
    iControllerEntityCuponsPtr FEntityCupons;
    std::vector<std::unique_ptr<TGener>> payloads_;
    bool vazio_ = false;
};
