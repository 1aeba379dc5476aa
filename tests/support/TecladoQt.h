#pragma once
// The cashier's keys for Qt screen tests and the soak: characters typed one at a time as
// keys, and an attendant that serves whatever modal window comes up by its kind.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "frontend/dialogs/uMsgQPara.h"

namespace teclado {

inline QWidget* foco(QWidget* w) { return w->focusWidget() ? w->focusWidget() : w; }
// Where a key for that window lands: its widget with the focus, else the window itself.
inline QWidget* alvoEm(QWidget* janela) {
    QWidget* a = QApplication::focusWidget();
    return a && a->window() == janela ? a : janela;
}
inline void tecla(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(foco(w), k, m);
}
// One character as a key: printable ASCII through its key; anything else (control
// characters, accented letters, halves of an emoji) as a key event that carries only the
// text, as an input method or a scanner with another keymap delivers it.
inline void caractere(QWidget* alvo, QChar c) {
    if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
        QTest::keyClicks(alvo, QString(c));
        return;
    }
    QKeyEvent p(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(alvo, &p);
    QKeyEvent s(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(alvo, &s);
}
inline void digita(QWidget* w, const QString& t) {
    for (QChar c : t) caractere(foco(w), c);
}

// Whoever comes up is served by the handler of its kind; a window with none is noted and
// closed with Escape. Order does not matter here: a refused text may or may not bring a
// message, and either is right as long as nothing else happens.
class Atendente : public QObject {
  public:
    using Faz = std::function<void(QWidget*)>;
    std::vector<std::pair<std::function<bool(QWidget*)>, Faz>> tipos;
    QStringList atendidos, inesperados;

    Atendente() {
        t_.setInterval(15);
        connect(&t_, &QTimer::timeout, this, [this] { olha(); });
        t_.start();
    }
    template <class T>
    void quando(std::function<void(T&)> faz) {
        tipos.push_back({[](QWidget* w) { return dynamic_cast<T*>(w) != nullptr; },
                         [faz](QWidget* w) { faz(*dynamic_cast<T*>(w)); }});
    }
    // A message box: its two lines are kept, Enter closes it.
    QStringList mensagens;
    void aceitaMensagens() {
        quando<TfMessQPara>([this](TfMessQPara& m) {
            mensagens << (m.labLin1->text() + " " + m.labLin2->text()).trimmed();
            // The box closes on Escape (or its time); pressed until it is gone.
            QPointer<TfMessQPara> p(&m);
            auto* t = new QTimer(&m);
            connect(t, &QTimer::timeout, &m, [p] {
                if (p && p->isVisible()) tecla(p, Qt::Key_Escape);
            });
            t->start(50);
        });
    }

  private:
    void olha() {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == atual_) return;
        atual_ = m;
        if (qEnvironmentVariableIsSet("TECLADO_DEBUG")) qDebug("janela: %s", typeid(*m).name());
        for (auto& [serve, faz] : tipos) {
            if (!serve(m)) continue;
            atendidos << m->metaObject()->className();
            QPointer<QWidget> alvo = m;
            Faz f = faz;
            QTimer::singleShot(0, m, [f, alvo] {
                if (alvo) f(alvo);
            });
            return;
        }
        QStringList textos;
        for (QLabel* l : m->findChildren<QLabel*>())
            if (!l->text().isEmpty()) textos << l->text();
        inesperados << (QString(m->metaObject()->className()) + ": " + textos.join(" / "));
        QTest::keyClick(m->focusWidget() ? m->focusWidget() : m, Qt::Key_Escape);
    }
    QTimer t_;
    QPointer<QWidget> atual_;
};

}  // namespace teclado
