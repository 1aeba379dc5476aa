#pragma once
// Chooses a line of a transaction to cancel; lines already cancelled are red
// and cannot be chosen.
#include <string>
#include <vector>

#include "common/Currency.h"
#include "entities/tavri.controller.entity.Cupons.h"
#include "frontend/dialogs/logic/ListasDialogos.h"
#include "frontend/dialogs/uDlgBase.h"

class TEscDev : public TDlgBase {
  public:
    explicit TEscDev(QWidget* pai = nullptr);

    int PDV = 0;
    std::string DHA;
    int Trn = 0;
    int seqItem = 0;   // chosen line, 0 when none
    Currency totItem;  // its total

    QTableWidget* grdIte = nullptr;

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void aoMostrar() override;

  private:
    iControllerEntityCuponsPtr FEntityCupons;
    std::vector<TLinhaItem> linhas_;
};
