/*
 * Builds the start-up window at a fixed size and fills its two pictures from the resource bundle,
 * or from pictures drawn in code when that fails. The caller can then restyle the bottom status
 * line and reveal the error picture.
 */
#include "app/uSplash.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {
// Draws the picture used when the resource bundle cannot be read.
QPixmap logoDesenhado(QSize s) {
    // The gradient covers the whole rectangle, so the pixmap's unset contents never show. The
    // title is moved 30 px up and the subtitle 40 px down from the centre so the two do not
    // overlap.
    QPixmap p(s);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient grad(0, 0, 0, s.height());
    grad.setColorAt(0, QColor(0x0b, 0x3d, 0x6b));
    grad.setColorAt(1, QColor(0x06, 0x23, 0x3f));
    g.fillRect(p.rect(), grad);
    QFont f("DejaVu Sans", 34, QFont::Bold);
    g.setFont(f);
    g.setPen(Qt::white);
    g.drawText(p.rect().adjusted(0, -30, 0, -30), Qt::AlignCenter, "ZORBAL PDV");
    g.setFont(QFont("DejaVu Sans", 11));
    g.setPen(QColor(0xc8, 0xdc, 0xf0));
    g.drawText(p.rect().adjusted(0, 40, 0, 40), Qt::AlignCenter, "Ponto de Venda");
    return p;
}

QPixmap exclamacaoDesenhada(QSize s) {
    QPixmap p(s);
    // Transparent first, so only the triangle covers the logo beneath it.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPolygonF tri;
    tri << QPointF(s.width() / 2.0, 2) << QPointF(s.width() - 2, s.height() - 2)
        << QPointF(2, s.height() - 2);
    g.setBrush(QColor(0xf2, 0xb7, 0x05));
    g.setPen(QPen(QColor(0x80, 0x50, 0x00), 2));
    g.drawPolygon(tri);
    g.setPen(Qt::black);
    // The mark scales with the picture. At 64 px high the font is int(28.8) = 28 points and its
    // box starts 64/5 = 12 px down, lowering the mark into the wide part of the triangle.
    g.setFont(QFont("DejaVu Sans", int(s.height() * 0.45), QFont::Black));
    g.drawText(QRect(0, s.height() / 5, s.width(), s.height()), Qt::AlignHCenter | Qt::AlignVCenter, "!");
    return p;
}

// Tries the .jpg, then the .png under the resource prefix, and keeps the first that loads. Only
// when both fail is the fallback drawn, at size s.
QPixmap carrega(const char* nome, QPixmap (*desenho)(QSize), QSize s) {
    QPixmap p;
    for (const char* ext : {".jpg", ".png"})
        if (p.load(QString(":/ZorbalPDVImg/") + nome + ext)) return p;
    return desenho(s);
}
}  // namespace

TFSplash::TFSplash(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle("Tavri");
    setObjectName("FSplash");
    // 290 px is the 258 px picture plus the 32 px status line below it.
    setFixedSize(507, 290);
    setWindowOpacity(210.0 / 255.0);

    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 507, 258);
    Image1->setScaledContents(true);
    Image1->setPixmap(carrega("ZORBLG01", logoDesenhado, QSize(507, 258)));

    imgExcl = new QLabel(this);
    imgExcl->setGeometry(16, 16, 64, 64);
    imgExcl->setScaledContents(true);
    imgExcl->setPixmap(carrega("exclamac", exclamacaoDesenhada, QSize(64, 64)));
    imgExcl->hide();

    panMensagem = new QLabel(" Aguarde, Carregando o Sistema...", this);
    panMensagem->setObjectName("panMensagem");
    panMensagem->setGeometry(0, 258, 507, 32);
    panMensagem->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panMensagem->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f("Tahoma", 13, QFont::Bold);
    f.setItalic(true);
    panMensagem->setFont(f);
    panMensagem->setStyleSheet("color: #008000; background: #f0f0f0;");

    // Without a primary screen the window keeps its default position.
    if (auto* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TFSplash::Mostra(const QString& texto, bool erro) {
    // Only the text colour changes, and the background is the same in both styles.
    panMensagem->setStyleSheet(erro ? "color: #d00000; background: #f0f0f0;"
                                    : "color: #008000; background: #f0f0f0;");
    panMensagem->setText(texto);
}

// Mostra does not hide this picture again.
void TFSplash::MostraErro() { imgExcl->show(); }
