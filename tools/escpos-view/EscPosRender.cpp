#include "tools/escpos-view/EscPosRender.h"

#include <qrencode.h>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <vector>

#include "platform/pdf/Code128.h"

namespace zorbal::escpos {
namespace {

struct TTrecho {
    QString texto;
    TEstiloTexto estilo;
};

// One thing on the paper, top to bottom.
struct TBloco {
    enum { Linha, QR, Barras, Corte, Nota, Branco } tipo = Linha;
    std::vector<TTrecho> trechos;
    TAlinhamento alinhamento = TAlinhamento::Esquerda;
    QString texto;  // QR data, note text
    bool parcial = false;
    int modulo = 4;
    TQrCorrecao correcao = TQrCorrecao::L;
    int linhas = 1;
};

std::vector<TBloco> Montar(const TDecodificacao& d) {
    std::vector<TBloco> blocos;
    TBloco atual;
    bool temAlgo = false;
    TEstiloTexto estilo;
    auto fecharLinha = [&](bool forcar) {
        if (temAlgo || forcar) {
            atual.tipo = TBloco::Linha;
            blocos.push_back(atual);
        }
        atual = TBloco{};
        atual.alinhamento = estilo.alinhamento;
        temAlgo = false;
    };
    for (const auto& e : d.eventos) {
        switch (e.tipo) {
            case TTipoEvento::Texto:
                if (!temAlgo) atual.alinhamento = e.estilo.alinhamento;
                atual.trechos.push_back(
                    {QString::fromUtf8(e.texto.data(), static_cast<int>(e.texto.size())), e.estilo});
                temAlgo = true;
                break;
            case TTipoEvento::FimDeLinha:
                fecharLinha(true);
                break;
            case TTipoEvento::Estilo:
                estilo = e.estilo;
                if (!temAlgo) atual.alinhamento = estilo.alinhamento;
                break;
            case TTipoEvento::Inicializar:
                estilo = {};
                break;
            case TTipoEvento::Avanco: {
                fecharLinha(false);
                TBloco b;
                b.tipo = TBloco::Branco;
                b.linhas = e.valor;
                blocos.push_back(b);
                break;
            }
            case TTipoEvento::QRCode: {
                fecharLinha(false);
                TBloco b;
                b.tipo = TBloco::QR;
                b.texto = QString::fromUtf8(e.texto.data(), static_cast<int>(e.texto.size()));
                b.modulo = std::max(1, e.valor);
                b.correcao = e.correcao;
                b.alinhamento = e.estilo.alinhamento;
                blocos.push_back(b);
                break;
            }
            case TTipoEvento::CodBarras: {
                fecharLinha(false);
                TBloco b;
                b.tipo = TBloco::Barras;
                b.texto = QString::fromStdString(e.texto);
                b.modulo = std::max(1, e.valor);
                b.alinhamento = TAlinhamento::Centro;
                blocos.push_back(b);
                break;
            }
            case TTipoEvento::Corte: {
                fecharLinha(false);
                TBloco b;
                b.tipo = TBloco::Corte;
                b.parcial = e.parcial;
                blocos.push_back(b);
                break;
            }
            case TTipoEvento::Gaveta: {
                fecharLinha(false);
                TBloco b;
                b.tipo = TBloco::Nota;
                b.texto = QString("gaveta %1 (pulso %2 ms)").arg(e.gaveta).arg(e.ligadoMs);
                blocos.push_back(b);
                break;
            }
            case TTipoEvento::Desconhecido: {
                fecharLinha(false);
                TBloco b;
                b.tipo = TBloco::Nota;
                b.texto = QString("comando desconhecido: %1").arg(QString::fromStdString(e.texto));
                blocos.push_back(b);
                break;
            }
            default:
                break;
        }
    }
    fecharLinha(false);
    return blocos;
}

QRecLevel Nivel(TQrCorrecao c) {
    switch (c) {
        case TQrCorrecao::M:
            return QR_ECLEVEL_M;
        case TQrCorrecao::Q:
            return QR_ECLEVEL_Q;
        case TQrCorrecao::H:
            return QR_ECLEVEL_H;
        default:
            return QR_ECLEVEL_L;
    }
}

}  // namespace

QImage RenderizarRecibo(const TDecodificacao& d, const TOpcoesRender& o) {
    QFont base("DejaVu Sans Mono");
    base.setStyleHint(QFont::Monospace);
    base.setPixelSize(o.pixelsFonte);
    const QFontMetrics fm(base);
    const int cw = fm.horizontalAdvance(QLatin1Char('M'));
    const int lh = fm.height() + 2;
    const int margem = 24;
    const int largura = o.colunas * cw;  // printable width
    // A printer dot is 1/8 mm at 203 dpi; 576 dots across 72 mm of print.
    const double pxPorPonto = static_cast<double>(largura) / 576.0;
    const auto blocos = Montar(d);

    QImage img(largura + 2 * margem, 30000, QImage::Format_RGB32);
    img.fill(QColor(0xE8, 0xE8, 0xE8));
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    int y = margem;
    auto alinhar = [&](TAlinhamento a, int w) {
        return margem + (a == TAlinhamento::Centro    ? (largura - w) / 2
                         : a == TAlinhamento::Direita ? largura - w
                                                      : 0);
    };
    // Paper first, text on top; the paper is trimmed to what was printed at the end.
    p.fillRect(QRect(margem / 2, 0, largura + margem, img.height()), Qt::white);

    for (const auto& b : blocos) {
        if (b.tipo == TBloco::Linha) {
            bool alta = false;
            int w = 0;
            for (const auto& t : b.trechos) {
                alta |= t.estilo.alturaDupla;
                const double fator = (t.estilo.larguraDupla ? 2.0 : 1.0) * (t.estilo.condensado ? 0.75 : 1.0);
                w += static_cast<int>(t.texto.size() * cw * fator);
            }
            const int h = alta ? 2 * lh : lh;
            int x = alinhar(b.alinhamento, w);
            for (const auto& t : b.trechos) {
                const double sx = (t.estilo.larguraDupla ? 2.0 : 1.0) * (t.estilo.condensado ? 0.75 : 1.0);
                const double sy = t.estilo.alturaDupla ? 2.0 : 1.0;
                QFont f = base;
                f.setBold(t.estilo.negrito);
                f.setUnderline(t.estilo.sublinhado);
                const int tw = static_cast<int>(t.texto.size() * cw * sx);
                if (t.estilo.invertido) p.fillRect(QRect(x, y, tw, h), Qt::black);
                p.save();
                p.setFont(f);
                p.setPen(t.estilo.invertido ? Qt::white : Qt::black);
                p.translate(x, y + h - fm.descent() * sy - 1);
                p.scale(sx, sy);
                // Cell by cell, so double width and condensed keep the columns exact.
                for (int i = 0; i < t.texto.size(); ++i) p.drawText(QPointF(i * cw, 0), QString(t.texto[i]));
                p.restore();
                x += tw;
            }
            y += h;
        } else if (b.tipo == TBloco::Branco) {
            y += b.linhas * lh;
        } else if (b.tipo == TBloco::QR) {
            const QByteArray dados = b.texto.toUtf8();
            QRcode* qr = QRcode_encodeString8bit(dados.constData(), 0, Nivel(b.correcao));
            if (!qr) {
                p.drawText(margem, y + lh, "QR Code inválido");
                y += lh;
                continue;
            }
            const int mod = std::max(1, static_cast<int>(b.modulo * pxPorPonto * 1.5));
            const int lado = qr->width * mod;
            const int x0 = alinhar(b.alinhamento, lado);
            y += lh / 2;
            for (int r = 0; r < qr->width; ++r)
                for (int c = 0; c < qr->width; ++c)
                    if (qr->data[r * qr->width + c] & 1)
                        p.fillRect(x0 + c * mod, y + r * mod, mod, mod, Qt::black);
            y += lado + lh / 2;
            QRcode_free(qr);
        } else if (b.tipo == TBloco::Barras) {
            const std::string larguras = zorbal::pdf::Code128Larguras(b.texto.toStdString());
            int total = 0;
            for (char c : larguras) total += c - '0';
            const int mod = std::max(1, static_cast<int>(b.modulo * pxPorPonto * 1.5));
            const int alto = static_cast<int>(60 * pxPorPonto * 1.5);
            int x = alinhar(b.alinhamento, total * mod);
            y += lh / 4;
            bool barra = true;
            for (char c : larguras) {
                const int w = (c - '0') * mod;
                if (barra) p.fillRect(x, y, w, alto, Qt::black);
                x += w;
                barra = !barra;
            }
            y += alto + lh / 4;
        } else if (b.tipo == TBloco::Corte) {
            y += lh / 2;
            QPen pen(QColor(0xC0, 0x20, 0x20));
            pen.setStyle(b.parcial ? Qt::DotLine : Qt::DashLine);
            pen.setWidth(2);
            p.setPen(pen);
            p.drawLine(0, y, img.width(), y);
            QFont f = base;
            f.setPixelSize(o.pixelsFonte * 3 / 4);
            p.setFont(f);
            p.drawText(margem, y - 4, b.parcial ? "✂ corte parcial" : "✂ corte total");
            y += lh / 2;
        } else if (b.tipo == TBloco::Nota) {
            QFont f = base;
            f.setPixelSize(o.pixelsFonte * 3 / 4);
            f.setItalic(true);
            p.setFont(f);
            p.setPen(QColor(0x20, 0x60, 0xB0));
            p.drawText(margem, y + lh - 6, "[" + b.texto + "]");
            y += lh;
        }
        if (y > img.height() - 4 * lh) break;  // a receipt longer than this is cut short
    }
    p.end();
    return img.copy(0, 0, img.width(), y + margem);
}

}  // namespace zorbal::escpos
