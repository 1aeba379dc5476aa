#pragma once
// Keeps the state of held keys and the time of the last input, for the core's
// polled key checks (Escape ends a scale reading or an error wait) and the
// idle-time rule. Installed once on the application object.
#include <QObject>
#include <QSet>

class TKeyTracker : public QObject {
    Q_OBJECT
  public:
    static TKeyTracker& instancia();
    void instala();
    // Virtual-key code (Tecla::*) held down now.
    bool KeyIsDown(int tecla) const;
    // Marks a key as down or up by hand (tests).
    void define(int tecla, bool baixo);

    // Virtual-key code for a Qt key, or 0.
    static int ParaVK(int qtKey);

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    QSet<int> baixas_;
    bool instalado_ = false;
};
