#pragma once
// Driving a dialog as the cashier does: show it, wait until it has the
// keyboard, type into whichever field holds the focus; and a picture of it for
// docs/screens/.
#include <QDialog>
#include <QString>

// Shows the dialog and waits until it is the active window; false when it never was.
bool Mostra(QDialog& d);
// One key (or a text) into the field that has the focus (the dialog itself when none).
void Aperta(QDialog& d, int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier);
void Digita(QDialog& d, const QString& texto);
// docs/screens/dlg-<nome>.png of the build tree; false when it could not be written.
bool SalvaTela(QWidget& w, const QString& nome);
