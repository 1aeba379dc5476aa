#include "frontend/base/KeyTracker.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <memory>

#include "common/ports/IOperador.h"
#include "common/ports/ISistema.h"
#include "platform/os/SistemaLinux.h"

TKeyTracker& TKeyTracker::instancia() {
    static TKeyTracker t;
    return t;
}

void TKeyTracker::instala() {
    if (instalado_ || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(this);
    instalado_ = true;
}

bool TKeyTracker::KeyIsDown(int tecla) const { return baixas_.contains(tecla); }

void TKeyTracker::define(int tecla, bool baixo) {
    if (baixo)
        baixas_.insert(tecla);
    else
        baixas_.remove(tecla);
}

int TKeyTracker::ParaVK(int k) {
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return Tecla::F1 + (k - Qt::Key_F1);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    switch (k) {
        case Qt::Key_Escape:
            return Tecla::Escape;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return Tecla::Enter;
        case Qt::Key_Space:
            return Tecla::Space;
        case Qt::Key_Shift:
            return Tecla::Shift;
        case Qt::Key_Control:
            return Tecla::Control;
        case Qt::Key_Alt:
            return Tecla::Alt;
        default:
            return 0;
    }
}

bool TKeyTracker::eventFilter(QObject* o, QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->isAutoRepeat()) break;
            if (int vk = ParaVK(k->key())) define(vk, e->type() == QEvent::KeyPress);
            if (auto* s = dynamic_cast<TSistemaLinux*>(&Sistema())) s->RegistraEntrada();
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            if (auto* s = dynamic_cast<TSistemaLinux*>(&Sistema())) s->RegistraEntrada();
            break;
        case QEvent::ApplicationDeactivate:
            // Keys released while another window had the focus never reach us.
            baixas_.clear();
            break;
        default:
            break;
    }
    return QObject::eventFilter(o, e);
}
