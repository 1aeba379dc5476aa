#include "frontend/base/OperadorQt.h"

#include <QCoreApplication>
#include <QThread>

#include "frontend/base/KeyTracker.h"

void TOperadorQt::Status(const std::string& texto) {
    if (aoStatus) aoStatus(texto);
}

void TOperadorQt::MostraErro() {
    if (aoErro) aoErro();
}

void TOperadorQt::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

bool TOperadorQt::KeyIsDown(int tecla) { return TKeyTracker::instancia().KeyIsDown(tecla); }

void TOperadorQt::Espera(int ms) { QThread::msleep(ms); }
