// The Qt player of the spoken price check: a sequence always comes to an end
// and never holds up the event loop, with or without an audio output (the test
// machines have none; a workstation has one).
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>

#include "frontend/speech/uFalaConsulta.h"
#include "frontend/speech/uReprodutorQt.h"

namespace {

// A short PCM WAV of silence: 16-bit mono, 22050 Hz, as espeak-ng writes them.
void escreveWav(const std::string& arq, int amostras) {
    // Little-endian writers, the byte order of the WAV header fields.
    auto u32 = [](std::ofstream& f, uint32_t v) {
        for (int i = 0; i < 4; ++i) f.put(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [](std::ofstream& f, uint16_t v) {
        f.put(char(v & 0xFF));
        f.put(char(v >> 8));
    };
    // Each 16-bit mono sample takes two bytes. The RIFF size is the 36 header bytes after the
    // first eight, plus the data.
    const uint32_t dados = uint32_t(amostras) * 2;
    std::ofstream f(arq, std::ios::binary);
    f.write("RIFF", 4);
    u32(f, 36 + dados);
    f.write("WAVEfmt ", 8);
    u32(f, 16);
    u16(f, 1);  // PCM
    u16(f, 1);  // mono
    u32(f, 22050);
    // The byte rate is 22050 samples a second times 2 bytes, and each block is 2 bytes of 16-bit
    // samples.
    u32(f, 22050 * 2);
    u16(f, 2);
    u16(f, 16);
    f.write("data", 4);
    u32(f, dados);
    for (int i = 0; i < amostras; ++i) u16(f, 0);
}

}  // namespace

class TstReprodutorQt : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::string arq(const char* nome) { return (dir_.path() + "/" + nome).toStdString(); }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // 2205 samples at 22050 Hz is a tenth of a second each.
        escreveWav(arq("Um.wav"), 2205);
        escreveWav(arq("Real.wav"), 2205);
        // Text that is not a WAV, used to put a broken file in the middle of a sequence.
        std::ofstream(arq("quebrado.wav")) << "isto nao e um wav";
        qInfo() << "audio output:" << TReprodutorQt::TemSaidaDeAudio();
    }

    void sequenciaTerminaSempre_data() {
        QTest::addColumn<QStringList>("nomes");
        QTest::newRow("dois sons") << QStringList{"Um.wav", "Real.wav"};
        QTest::newRow("mesmo som repetido") << QStringList{"Um.wav", "Real.wav", "Um.wav"};
        QTest::newRow("arquivo quebrado no meio") << QStringList{"Um.wav", "quebrado.wav", "Real.wav"};
        QTest::newRow("arquivo que nao existe") << QStringList{"nao-existe.wav", "Real.wav"};
    }
    // Without audio output, Tocar starts nothing and terminou is never sent, even after a wait.
    // With output, the sequence must end within four times the per-word limit per file and send
    // terminou exactly once, whatever the files hold.
    void sequenciaTerminaSempre() {
        QFETCH(QStringList, nomes);
        TReprodutorQt r;
        QSignalSpy fim(&r, &TReprodutorQt::terminou);
        std::vector<std::string> arquivos;
        for (const QString& n : nomes) arquivos.push_back(arq(n.toUtf8().constData()));
        r.Tocar(arquivos);
        if (!TReprodutorQt::TemSaidaDeAudio()) {
            // Silent: nothing under way, nothing reported.
            QVERIFY(!r.Tocando());
            QTest::qWait(50);
            QCOMPARE(fim.count(), 0);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!r.Tocando(), 4 * TReprodutorQt::kMaxPorPalavraMs * int(nomes.size()));
        QCOMPARE(fim.count(), 1);
    }

    // Parar ends playback at once and suppresses terminou.
    void pararNaoAvisaFim() {
        TReprodutorQt r;
        QSignalSpy fim(&r, &TReprodutorQt::terminou);
        r.Tocar({arq("Um.wav"), arq("Real.wav")});
        r.Parar();
        QVERIFY(!r.Tocando());
        QTest::qWait(100);
        QCOMPARE(fim.count(), 0);
    }

    // The second Tocar replaces the first, so only one terminou arrives. Both calls run before the
    // skip, so the replacement is exercised even without audio.
    void novaSequenciaSubstituiAAnterior() {
        TReprodutorQt r;
        QSignalSpy fim(&r, &TReprodutorQt::terminou);
        r.Tocar({arq("Um.wav"), arq("Real.wav")});
        r.Tocar({arq("Real.wav")});
        if (!TReprodutorQt::TemSaidaDeAudio()) QSKIP("no audio output here");
        QTRY_VERIFY_WITH_TIMEOUT(!r.Tocando(), 4 * TReprodutorQt::kMaxPorPalavraMs);
        QCOMPARE(fim.count(), 1);
    }

    // The price check's hook: the voice chooser gets a draw of 0..9 and the words.
    void falaConsultaEscolheAVozPelasPalavras() {
        // The chooser records each draw and word string and returns the folder holding the test
        // WAVs.
        QList<int> sorteios;
        QStringList palavras;
        auto falar = FalaConsulta([&](int s, const std::string& p) {
            sorteios << s;
            palavras << QString::fromStdString(p);
            return dir_.path().toStdString();
        });
        for (int i = 0; i < 40; ++i) falar(Currency::FromCents(1990));
        QCOMPARE(palavras.first(), QString("Dezenove Reais e Noventa Centavos"));
        QCOMPARE(palavras.size(), 40);
        for (int s : sorteios) QVERIFY(s >= 0 && s <= 9);
        // adjacent_find with not_equal_to finds the first pair of differing neighbours, so this
        // fails only when all 40 draws are equal.
        QVERIFY2(
            std::adjacent_find(sorteios.begin(), sorteios.end(), std::not_equal_to<>()) != sorteios.end(),
            "the draw never changes");
        falar(Currency(1));
        QCOMPARE(palavras.last(), QString("Um Real"));
    }

    // An empty list leaves nothing playing.
    void listaVaziaNaoFazNada() {
        TReprodutorQt r;
        r.Tocar({});
        QVERIFY(!r.Tocando());
    }
};

QTEST_MAIN(TstReprodutorQt)
#include "tst_reprodutor_qt.moc"
