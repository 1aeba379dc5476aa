#include "frontend/main/uMain.h"

#include <QLabel>

TFMain::TFMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(kCaption);
    setObjectName("FMain");
    auto* l = new QLabel(kCaption, this);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPointSize(28);
    f.setBold(true);
    l->setFont(f);
    setCentralWidget(l);
    resize(1024, 768);
}

void TFMain::TrazParaFrente() {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized | Qt::WindowActive);
    showMaximized();
    raise();
    activateWindow();
}
