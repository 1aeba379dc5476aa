// Renders one SVG picture to PNG or JPEG at its own size (or scaled).
// Usage: zorbal_svg2img <in.svg> <out.png|out.jpg> [scale]
// Used by resources/gerar.sh; the rendered files are committed so the build
// does not depend on the fonts of the building machine.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "uso: zorbal_svg2img <in.svg> <out.png|out.jpg> [escala]\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "SVG inválido: %s\n", argv[1]);
        return 1;
    }
    const double escala = argc > 3 ? QString(argv[3]).toDouble() : 1.0;
    const QString saida = QString::fromLocal8Bit(argv[2]);
    const bool jpeg = saida.endsWith(".jpg", Qt::CaseInsensitive);
    QSize tam = (QSizeF(svg.defaultSize()) * escala).toSize();
    QImage img(tam, jpeg ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    img.fill(jpeg ? Qt::white : Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    svg.render(&p);
    p.end();
    if (!img.save(saida, jpeg ? "JPG" : "PNG", jpeg ? 92 : -1)) {
        std::fprintf(stderr, "não foi possível gravar %s\n", argv[2]);
        return 1;
    }
    return 0;
}
