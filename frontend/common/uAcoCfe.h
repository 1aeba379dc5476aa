#pragma once
// The progress window shown while a SAT CF-e or an NFC-e is produced: a
// borderless window that stays on top, centred on its parent, with the device
// picture, a header line, a status line, the certificate line (navy on silver)
// and the return line (silver; red with white text while it holds a message).
// The colour rules live in common/uAcoCfe.h.
#include <QDialog>
#include <QString>

#include "common/DateTime.h"
#include "common/uAcoCfe.h"

class QLabel;
class QKeyEvent;

// A key that belongs to a code being typed or scanned (a letter or digit, or the Enter
// that ends it).
bool EhTeclaDeLeitura(const QKeyEvent* k);
// Beeps for a reading refused, at most once per burst (a scan is a dozen keys).
class TAvisoLeitura {
  public:
    void Recusada();
    int Recusadas() const { return n_; }

  private:
    qint64 ultima_ = -1;
    int n_ = 0;
};

class TfAcoCfe : public QDialog {
    Q_OBJECT
  public:
    explicit TfAcoCfe(QWidget* parent = nullptr);

    void Setar(const QString& kind);
    void mostra(const QString& texto, const QString& linha);
    void MostraCrt(const QString& texto);
    void MostraCrt(const QString& texto, TDateTime validade);
    // For MostraCrt with an expiry; by default the clock of the system port.
    void DefineHoje(TDateTime hoje) { hoje_ = hoje; }

    QString oque;

    QLabel* img = nullptr;
    QLabel* panCab = nullptr;
    QLabel* panSta = nullptr;
    QLabel* panCrt = nullptr;
    QLabel* panSef = nullptr;
    // Shown when a key arrives while the window works: the code was not taken.
    QLabel* labLeitura = nullptr;
    int LeiturasRecusadas() const { return aviso_.Recusadas(); }

    // Colour of the certificate line's text (for tests and the paint).
    QColor CorCrt() const { return corCrt_; }
    bool SefEmErro() const { return sefErro_; }

  protected:
    // Keys typed meanwhile (the next item scanned while the document goes) are not taken:
    // a beep and a line say so. Escape does not close the window while it works.
    void keyPressEvent(QKeyEvent* e) override;

  private:
    TAvisoLeitura aviso_;
    void pintaCrt();
    void pintaSef();
    void repinta();

    QColor corCrt_;
    bool sefErro_ = false;
    TDateTime hoje_ = -1;
};
