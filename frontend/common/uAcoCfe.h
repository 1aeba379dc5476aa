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

    // Colour of the certificate line's text (for tests and the paint).
    QColor CorCrt() const { return corCrt_; }
    bool SefEmErro() const { return sefErro_; }

  private:
    void pintaCrt();
    void pintaSef();
    void repinta();

    QColor corCrt_;
    bool sefErro_ = false;
    TDateTime hoje_ = -1;
};
