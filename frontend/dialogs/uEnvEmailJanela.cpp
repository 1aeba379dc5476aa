#include "frontend/dialogs/uEnvEmailJanela.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "frontend/common/uRecurso.h"
#include "frontend/dialogs/uDlgBase.h"

namespace {
constexpr int kLargura = 240;
constexpr int kAltura = 186;
constexpr double kOpacidade = 210.0 / 255.0;  // the window's alpha, 210 of 255
}  // namespace

TfEnvEmailJanela::TfEnvEmailJanela(QWidget* pai) : QWidget(pai) {
    setObjectName("TfEnvEmail");
    setWindowTitle("Enviando Email");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(kOpacidade);
    setFixedSize(kLargura, kAltura);
    setAutoFillBackground(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(8, 8, 8, 8);
    imgEma = new QLabel(this);
    imgEma->setObjectName("imgEma");
    imgEma->setAlignment(Qt::AlignCenter);
    try {
        CarregaRecursoPNG("Rd_Mens", imgEma);
        imgEma->setPixmap(imgEma->pixmap().scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } catch (const ERecurso&) {
    }
    labEma = Visual::Rotulo("", 9, this);
    labEma->setObjectName("labEma");
    labEma->setAlignment(Qt::AlignCenter);
    labEma->setWordWrap(true);
    labAss = Visual::Rotulo("ENVIANDO EMAIL", 12, this);
    labAss->setObjectName("labAss");
    labAss->setAlignment(Qt::AlignCenter);
    l->addWidget(imgEma, 1);
    l->addWidget(labEma);
    l->addWidget(labAss);
}

void TfEnvEmailJanela::mostra(const QString& endereco) {
    labEma->setText(endereco);
    const QScreen* tela = QGuiApplication::primaryScreen();
    if (tela) move(tela->geometry().center() - QPoint(kLargura / 2, kAltura / 2));
    show();
    raise();
    QCoreApplication::processEvents();
}
