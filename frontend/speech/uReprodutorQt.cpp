#include "frontend/speech/uReprodutorQt.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

TReprodutorQt::TReprodutorQt(QObject* pai) : QObject(pai) {
    FGuarda.setSingleShot(true);
    connect(&FGuarda, &QTimer::timeout, this, [this] {
        if (FAtual) acabou(FAtual);
    });
}

TReprodutorQt::~TReprodutorQt() { Parar(); }

bool TReprodutorQt::TemSaidaDeAudio() { return !QMediaDevices::audioOutputs().isEmpty(); }

void TReprodutorQt::Tocar(const std::vector<std::string>& arquivos) {
    Parar();
    if (arquivos.empty() || !TemSaidaDeAudio()) return;
    for (const std::string& a : arquivos) FFila << QString::fromStdString(a);
    FAtivo = true;
    proximo();
}

void TReprodutorQt::Parar() {
    ++FSequencia;
    FAtivo = false;
    FFila.clear();
    FGuarda.stop();
    if (FAtual) {
        QSoundEffect* e = FAtual;
        FAtual = nullptr;
        e->stop();
    }
    FIniciado = false;
}

QSoundEffect* TReprodutorQt::efeito(const QString& arquivo) {
    auto it = FEfeitos.find(arquivo);
    if (it != FEfeitos.end()) return it.value();
    auto* e = new QSoundEffect(this);
    connect(e, &QSoundEffect::statusChanged, this, [this, e] {
        if (e != FAtual) return;
        if (e->status() == QSoundEffect::Ready && !FIniciado)
            comeca(e);
        else if (e->status() == QSoundEffect::Error)
            acabou(e);
    });
    connect(e, &QSoundEffect::playingChanged, this, [this, e] {
        if (e == FAtual && FIniciado && !e->isPlaying()) acabou(e);
    });
    e->setSource(QUrl::fromLocalFile(arquivo));
    FEfeitos.insert(arquivo, e);
    return e;
}

void TReprodutorQt::proximo() {
    while (!FFila.isEmpty()) {
        QSoundEffect* e = efeito(FFila.takeFirst());
        if (e->status() == QSoundEffect::Error) continue;  // skipped, as a missing file is
        FAtual = e;
        FIniciado = false;
        FGuarda.start(kMaxPorPalavraMs);
        if (e->status() == QSoundEffect::Ready) comeca(e);
        // else: loading; statusChanged starts it or skips it
        return;
    }
    FAtual = nullptr;
    FGuarda.stop();
    FAtivo = false;
    emit terminou();
}

void TReprodutorQt::comeca(QSoundEffect* e) {
    FIniciado = true;
    e->play();
}

void TReprodutorQt::acabou(QSoundEffect* e) {
    if (e != FAtual) return;
    FAtual = nullptr;
    FIniciado = false;
    e->stop();
    // Out of the signal of the effect that just ended.
    const quint64 seq = FSequencia;
    QMetaObject::invokeMethod(
        this,
        [this, seq] {
            if (seq == FSequencia && FAtivo && !FAtual) proximo();
        },
        Qt::QueuedConnection);
}
