#include "frontend/common/uAcoCfe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "frontend/common/uRecurso.h"

namespace {
const QColor kNavy(0, 0, 128);
const QColor kSilver(192, 192, 192);
const QColor kAmarelo(255, 255, 0);
const QColor kVermelho(255, 0, 0);

QLabel* linha(QWidget* pai, int altura, int ponto, bool negrito) {
    auto* l = new QLabel(pai);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(altura);
    l->setAutoFillBackground(true);
    QFont f = l->font();
    f.setPointSize(ponto);
    f.setBold(negrito);
    l->setFont(f);
    return l;
}

void cores(QLabel* l, const QColor& fundo, const QColor& texto) {
    QPalette p = l->palette();
    p.setColor(QPalette::Window, fundo);
    p.setColor(QPalette::WindowText, texto);
    l->setPalette(p);
}
}  // namespace

TfAcoCfe::TfAcoCfe(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog), corCrt_(kNavy) {
    setObjectName("fAcoCfe");
    setFixedWidth(520);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->setSpacing(4);
    img = new QLabel(this);
    img->setAlignment(Qt::AlignCenter);
    img->setMinimumHeight(110);
    panCab = linha(this, 34, 14, true);
    panSta = linha(this, 30, 12, false);
    panCrt = linha(this, 26, 10, true);
    panSef = linha(this, 30, 11, true);
    cores(panCab, QColor(11, 60, 110), Qt::white);
    cores(panSta, Qt::white, Qt::black);
    panSef->setWordWrap(true);
    for (QWidget* w :
         {static_cast<QWidget*>(img), static_cast<QWidget*>(panCab), static_cast<QWidget*>(panSta),
          static_cast<QWidget*>(panCrt), static_cast<QWidget*>(panSef)})
        lay->addWidget(w);
    labLeitura = linha(this, 26, 11, true);
    labLeitura->setObjectName("labLeitura");
    cores(labLeitura, kAmarelo, Qt::black);
    labLeitura->setText(QString::fromUtf8("LEITURA NÃO ACEITA - AGUARDE E PASSE DE NOVO"));
    labLeitura->setVisible(false);
    lay->addWidget(labLeitura);
    pintaCrt();
    pintaSef();
}

bool EhTeclaDeLeitura(const QKeyEvent* k) {
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
           (!k->text().isEmpty() && k->text()[0].isLetterOrNumber());
}

void TAvisoLeitura::Recusada() {
    static QElapsedTimer relogio;
    if (!relogio.isValid()) relogio.start();
    const qint64 agora = relogio.elapsed();
    if (ultima_ < 0 || agora - ultima_ > 1000) QApplication::beep();
    ultima_ = agora;
    ++n_;
}

void TfAcoCfe::keyPressEvent(QKeyEvent* e) {
    if (EhTeclaDeLeitura(e)) {
        aviso_.Recusada();
        labLeitura->setVisible(true);
    }
    e->accept();  // Escape included: the document is still being produced
}

void TfAcoCfe::Setar(const QString& kind) {
    oque = kind;
    AcoCfe::Aparencia a = AcoCfe::AparenciaDe(kind.toStdString());
    panCab->setText(QString::fromStdString(a.cabecalho));
    panSta->setText(QString::fromStdString(a.cabecalho));
    if (!a.figura.empty()) {
        QPixmap p;
        CarregaRecursoPNG(QString::fromStdString(a.figura), p);
        img->setPixmap(p);
    }
    // Centred on the main screen (the parent), else on the screen.
    adjustSize();
    QRect area = parentWidget() ? parentWidget()->frameGeometry()
                                : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
    move(area.center() - rect().center());
}

void TfAcoCfe::mostra(const QString& texto, const QString& linhaAlvo) {
    if (linhaAlvo == "C") {
        panSta->setText(texto);
    } else if (linhaAlvo == "T") {
        panSef->setText(texto);
        sefErro_ = !texto.isEmpty();
        pintaSef();
    }
    repinta();
}

void TfAcoCfe::MostraCrt(const QString& texto) {
    panCrt->setText(texto);
    corCrt_ = kNavy;
    pintaCrt();
    repinta();
}

void TfAcoCfe::MostraCrt(const QString& texto, TDateTime validade) {
    panCrt->setText(texto);
    TDateTime hoje = hoje_ >= 0 ? hoje_ : Date();
    switch (AcoCfe::CorValidade(AcoCfe::DiasRestantes(validade, hoje))) {
        case AcoCfe::Cor::Navy:
            corCrt_ = kNavy;
            break;
        case AcoCfe::Cor::Amarelo:
            corCrt_ = kAmarelo;
            break;
        case AcoCfe::Cor::Vermelho:
            corCrt_ = kVermelho;
            break;
        case AcoCfe::Cor::Mantida:
            break;
    }
    pintaCrt();
    repinta();
}

void TfAcoCfe::pintaCrt() { cores(panCrt, kSilver, corCrt_); }

void TfAcoCfe::pintaSef() {
    if (sefErro_)
        cores(panSef, kVermelho, Qt::white);
    else
        cores(panSef, kSilver, Qt::black);
}

void TfAcoCfe::repinta() {
    update();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
