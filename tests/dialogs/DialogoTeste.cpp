#include "tests/dialogs/DialogoTeste.h"

#include <QDir>
#include <QtTest>

#include "tests/support/PastaTelas.h"

bool Mostra(QDialog& d) {
    d.show();
    d.activateWindow();
    return QTest::qWaitForWindowActive(&d);
}

static QWidget* alvo(QDialog& d) {
    QWidget* f = d.focusWidget();
    return f ? f : &d;
}

void Aperta(QDialog& d, int tecla, Qt::KeyboardModifiers mod) {
    QTest::keyClick(alvo(d), Qt::Key(tecla), mod);
    QCoreApplication::processEvents();
}

void Digita(QDialog& d, const QString& texto) {
    for (const QChar c : texto) {
        if (c.unicode() < 128)
            QTest::keyClicks(alvo(d), QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, alvo(d), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCoreApplication::processEvents();
    }
}

bool SalvaTela(QWidget& w, const QString& nome) {
    const QString pasta = QString::fromStdString(PastaTelas());
    QDir().mkpath(pasta);
    QCoreApplication::processEvents();
    return w.grab().save(pasta + "/dlg-" + nome + ".png");
}
