#include "frontend/carga/uCrgIni.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include "common/ports/IOperador.h"
#include "frontend/common/uRecurso.h"
#include "store/uDM.h"

namespace {
constexpr int kLargura = 473;
constexpr int kAltura = 265;
constexpr int kAlfa = 190;
// The run pumps messages once per row; a million rows need not mean a million
// passes of the event loop: one every few milliseconds keeps the screen live.
constexpr qint64 kIntervaloBombeioMs = 15;
}  // namespace

TFCrgIni::TFCrgIni(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), FCore(*this, DM()) {
    setObjectName("FCrgIni");
    setFixedSize(kLargura, kAltura);
    setWindowOpacity(kAlfa / 255.0);

    imgFundo = new QLabel(this);
    imgFundo->setGeometry(0, 0, kLargura, kAltura);
    imgFundo->setScaledContents(true);
    try {
        CarregaRecursoJPG("IMG_MOLDURA", imgFundo);
    } catch (const ERecurso&) {
        // Without the picture the window still works: plain background.
    }

    labCrg = new QLabel(this);
    labCrg->setObjectName("labCrg");
    labCrg->setGeometry(20, 90, kLargura - 40, 40);
    labCrg->setAlignment(Qt::AlignCenter);
    QFont f("Tahoma");
    f.setPixelSize(16);
    labCrg->setFont(f);
    QPalette p = labCrg->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));  // navy
    labCrg->setPalette(p);

    pgCrg = new QProgressBar(this);
    pgCrg->setObjectName("pgCrg");
    pgCrg->setGeometry(30, 150, kLargura - 60, 22);
    pgCrg->setRange(0, 100);
    pgCrg->setValue(0);
    FBombeio.start();
}

void TFCrgIni::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    QWidget* sobre = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area = sobre ? sobre->geometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid()) move(area.center() - rect().center());
    if (!FIniciou) {
        FIniciou = true;
        // The run starts once the window is up and painted.
        QTimer::singleShot(0, this, &TFCrgIni::Executa);
    }
}

void TFCrgIni::Executa() {
    FCore.crg = crg;
    FCore.fil = fil;
    FCore.ecf = ecf;
    FCore.DspFiscal = DspFiscal.toStdString();
    FRodando = true;
    FResultado = FCore.Executa();
    FRodando = false;
    // A run that failed half-way tells the cashier what and why before the
    // window goes; the tables it did not finish keep their old rows.
    if (FResultado != 0 && FCore.FechaTela() && !FCore.OQueFalhou().empty()) {
        std::string motivo = FCore.Motivo();
        if (motivo.size() > 120) {
            size_t n = 117;
            while (n > 0 && (static_cast<unsigned char>(motivo[n]) & 0xC0) == 0x80) --n;
            motivo = motivo.substr(0, n) + "...";
        }
        Operador().TfMessQPara("Carga não concluída: " + FCore.OQueFalhou() + " (dados anteriores mantidos)",
                               motivo);
    }
    if (FCore.FechaTela()) done(FResultado == 0 ? QDialog::Accepted : QDialog::Rejected);
}

void TFCrgIni::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (!FRodando) QDialog::reject();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFCrgIni::reject() {
    // The screen only closes when the run has returned.
    if (!FRodando) QDialog::reject();
}

void TFCrgIni::closeEvent(QCloseEvent* e) {
    if (FRodando)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

void TFCrgIni::Texto(const std::string& texto) {
    QString t = QString::fromStdString(texto);
    labCrg->setText(t);
    FBombeio.invalidate();  // the next pump runs whatever the interval
    emit textoMostrado(t);
}

void TFCrgIni::BarraMax(int64_t maximo) { pgCrg->setMaximum(int(std::min<int64_t>(maximo, INT32_MAX))); }

void TFCrgIni::BarraPos(int64_t posicao) {
    pgCrg->setValue(int(std::min<int64_t>(posicao, pgCrg->maximum())));
}

void TFCrgIni::ProcessMessages() {
    if (FBombeio.isValid() && FBombeio.elapsed() < kIntervaloBombeioMs) return;
    FBombeio.start();
    QCoreApplication::processEvents();
}
