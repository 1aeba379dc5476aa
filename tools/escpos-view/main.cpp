// escpos-view: shows what an ESC/POS byte file would print.
// Usage: escpos-view <input.bin> <output.png> [--colunas N] [--pagina 850] [--texto out.txt]
// Runs without a display (QT_QPA_PLATFORM=offscreen is set when none is given).
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/escpos/EscPosDecoder.h"
#include "tools/escpos-view/EscPosRender.h"

using namespace zorbal::escpos;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "uso: %s <entrada.bin> <saida.png> [--colunas N] [--pagina 437] [--texto saida.txt]\n",
                     argv[0]);
        return 2;
    }
    TOpcoesRender o;
    TPaginaCodigo pagina = TPaginaCodigo::Cp437;  // an ESC/POS printer's power-on page
    QString texto;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--colunas")
            o.colunas = std::max(8, std::atoi(argv[i + 1]));
        else if (a == "--pagina")
            pagina = PaginaPorNome(argv[i + 1]).value_or(TPaginaCodigo::Cp437);
        else if (a == "--texto")
            texto = QString::fromLocal8Bit(argv[i + 1]);
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "não foi possível ler %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = in.readAll();
    const auto d =
        DecodificarEscPos(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), pagina);
    if (!texto.isEmpty()) {
        QFile t(texto);
        if (!t.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(texto));
            return 1;
        }
        const std::string s = d.Texto();
        t.write(s.data(), static_cast<qint64>(s.size()));
    }
    if (!RenderizarRecibo(d, o).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "não foi possível gravar %s\n", argv[2]);
        return 1;
    }
    return 0;
}
