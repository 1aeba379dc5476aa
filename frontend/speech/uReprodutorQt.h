#pragma once
// The player of the spoken price check: QSoundEffect, one short WAV after the
// other, driven by the event loop (nothing here blocks or starts a thread).
//
// QSoundEffect is Qt's player for short uncompressed sounds: it decodes a WAV
// once and starts it with little delay, which is what a sequence of one-word
// files needs. Each file is loaded once and kept, so the words of the next
// price start at once.
//
// A machine without an audio output plays nothing and says nothing. A file
// that fails to load is skipped. A sound whose end is never reported (a device
// that went away mid-word) is given up after kMaxPorPalavraMs, so the rest of
// the sequence and the next one are never held back.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "platform/speech/IReprodutorSom.h"

class QSoundEffect;

class TReprodutorQt : public QObject, public IReprodutorSom {
    Q_OBJECT
  public:
    static constexpr int kMaxPorPalavraMs = 5000;

    explicit TReprodutorQt(QObject* pai = nullptr);
    ~TReprodutorQt() override;

    void Tocar(const std::vector<std::string>& arquivos) override;
    void Parar() override;

    // A sequence is still being played.
    bool Tocando() const { return FAtivo; }
    // An audio output exists on this machine.
    static bool TemSaidaDeAudio();

  signals:
    // The sequence ended (played through, or every file skipped); not after Parar.
    void terminou();

  private:
    void proximo();
    void comeca(QSoundEffect* e);
    void acabou(QSoundEffect* e);
    QSoundEffect* efeito(const QString& arquivo);

    QStringList FFila;
    QSoundEffect* FAtual = nullptr;
    bool FIniciado = false;  // FAtual was asked to play
    bool FAtivo = false;     // a sequence is under way
    quint64 FSequencia = 0;  // advanced by Parar: late callbacks of the old sequence do nothing
    QHash<QString, QSoundEffect*> FEfeitos;
    QTimer FGuarda;
};
