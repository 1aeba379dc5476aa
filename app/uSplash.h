#pragma once
// The start-up window: a picture, an error picture hidden until an error is
// shown, and a status line along the bottom.
#include <QLabel>
#include <QWidget>

class TFSplash : public QWidget {
    Q_OBJECT
  public:
    explicit TFSplash(QWidget* parent = nullptr);
    // Shows a status text (green; red for an error text).
    void Mostra(const QString& texto, bool erro);
    // Shows the exclamation picture.
    void MostraErro();
    QString texto() const { return panMensagem->text(); }

  private:
    QLabel* Image1;
    QLabel* imgExcl;
    QLabel* panMensagem;
};
