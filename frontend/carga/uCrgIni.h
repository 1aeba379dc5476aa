#pragma once
// The download screen: a borderless, translucent 473 x 265 window centred on
// its parent, the picture "IMG_MOLDURA" behind a status line (labCrg) and a
// progress bar (pgCrg). It runs the download (TCrgIni) by itself once it is
// shown and closes itself when the run returns. Escape closes it when no run is
// in progress; during a run it is noted and the run still goes to its end.
//
// The caller sets DspFiscal, ecf, fil and crg, calls exec() and reads
// Resultado() (0 when every selected download went through).
#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include "backoffice/uCrgIni_core.h"

class QLabel;
class QProgressBar;

class TFCrgIni : public QDialog, private ICrgIniTela {
    Q_OBJECT
  public:
    explicit TFCrgIni(QWidget* parent = nullptr);

    int crg = 0;
    int fil = 0;
    int ecf = 0;
    QString DspFiscal;

    QLabel* imgFundo = nullptr;
    QLabel* labCrg = nullptr;
    QProgressBar* pgCrg = nullptr;

    int Resultado() const { return FResultado; }
    bool Rodando() const { return FRodando; }
    const std::string& FToken() const { return FCore.FToken; }

  signals:
    // Every status text, as shown (for whoever watches the run).
    void textoMostrado(const QString& texto);

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

  private:
    void Executa();

    // ICrgIniTela
    void Texto(const std::string& texto) override;
    void BarraMax(int64_t maximo) override;
    void BarraPos(int64_t posicao) override;
    void ProcessMessages() override;

    TCrgIni FCore;
    bool FIniciou = false;
    bool FRodando = false;
    int FResultado = -1;
    QElapsedTimer FBombeio;
};
