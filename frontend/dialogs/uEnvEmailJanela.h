#pragma once
// The small "ENVIANDO EMAIL" window (caption "Enviando Email") shown while an e-mail goes
// out: borderless, 240 x 186, translucent, centred on the display, the picture, the
// recipients' address (labEma) and the caption (labAss). Not modal: the send runs on a
// worker thread and the screen thread keeps pumping events, so it paints.
#include <QWidget>

class QLabel;

class TfEnvEmailJanela : public QWidget {
  public:
    explicit TfEnvEmailJanela(QWidget* pai = nullptr);

    QLabel* imgEma = nullptr;
    QLabel* labEma = nullptr;
    QLabel* labAss = nullptr;

    // Shows the window with the address and lets it paint.
    void mostra(const QString& endereco);
};
