#pragma once
// TFImpCom: the comanda screen. A borderless 800-pixel-wide window centred on the main
// screen: the caption "COMANDA" over the number box (edtOrc: digits only, at most 6,
// centred), the order's lines in the grid (dbgOrcDet, whole rows) and, while a comanda
// is shown, the strip "CONFIRMA IMPORTAÇÃO ?" between "SIM" and "NÃO" at the bottom.
// 435 pixels tall while a number is typed, 500 while a comanda is shown.
//
// Keys: Enter in the number box looks the comanda up, Escape closes the screen; in the
// grid "S" imports the comanda into the open sale, "N" goes back to the number, Escape
// closes. The work is TImpCom's (core/uImpComCore.h); the window draws what it is told.
#include <QString>
#include <memory>

#include "frontend/comanda/core/uImpComCore.h"
#include "frontend/dialogs/uDlgBase.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;

class TFImpCom : public TDlgBase, private IImpComTela {
  public:
    TFImpCom(IVendaComanda& venda, QWidget* pai = nullptr);
    ~TFImpCom() override;

    // Set by the caller before exec().
    int pFil = 0;
    int pEcf = 0;
    QString pDspFiscal;

    TImpCom& core() { return FCore; }

    QLabel* labCom = nullptr;
    QLineEdit* edtOrc = nullptr;
    QTableWidget* dbgOrcDet = nullptr;
    QWidget* panConf = nullptr;
    QLabel *labConf = nullptr, *labSim = nullptr, *labNao = nullptr;

  protected:
    bool teclaEm(QObject* campo, QKeyEvent* e) override;
    void aoMostrar() override;
    void reject() override;

  private:
    // IImpComTela
    void Altura(int px) override;
    void TextoNumero(const std::string& t) override;
    void FocaNumero() override;
    void FocaGrade() override;
    void MostraLinhas(const std::vector<TLinhaOrc>& linhas) override;
    void Fecha() override;

    TImpCom FCore;
    bool FMostrou = false;
};

class TMainVenda;
// F8 of the main screen: the comanda screen over `pai` for the main screen's sale, given
// the branch, the terminal number and the fiscal device's name.
void AbreComandas(TMainVenda& venda, QWidget* pai);
