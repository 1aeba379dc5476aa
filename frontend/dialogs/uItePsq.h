#pragma once
// Searches the catalogue by description: by the start while typing, by any
// part on Enter; Enter or a double click on a row answers its code.
#include <string>

#include "entities/tavri.controller.entity.Produtos.h"
#include "frontend/dialogs/logic/PesquisaItem.h"
#include "frontend/dialogs/uDlgBase.h"

class TFItePsq : public TDlgBase {
  public:
    explicit TFItePsq(QWidget* pai = nullptr);

    QLineEdit* edtIte = nullptr;  // optionally preset with the first letter
    QTableWidget* grdIte = nullptr;
    std::string IteCod;  // chosen item code, empty when none

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void aoMostrar() override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void edtIteChange();
    void edtIteKeyPress(QKeyEvent* e, bool& tratada);
    void grdIteEscolhe();
    // Shows the rows (nullptr or empty: the grid detached and empty).
    void liga(const TResultSetPtr& rs);
    void desliga();

    iControllerEntityProdutosPtr FEntityProdutos;
    TPesquisaItens pesquisa_;
    bool cursorNoFim_ = false;  // the letter typed on the main screen stays, the cursor after it
};
