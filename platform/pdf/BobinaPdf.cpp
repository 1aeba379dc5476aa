#include "platform/pdf/BobinaPdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "platform/pdf/Code128.h"

namespace zorbal::pdf {
namespace {

constexpr double kPontosPorMm = 72.0 / 25.4;
constexpr const char* kFace = "DejaVu Sans Mono";
// DejaVu Sans Mono advances 1233/2048 of an em per character; the face actually found
// is measured (fontconfig may stand another monospaced face in).
constexpr double kAvancoDejaVu = 1233.0 / 2048.0;
constexpr double kFonteNominal = 7.5;     // points
constexpr double kCondensado = 0.8;       // <c> against the normal size
constexpr double kEntrelinha = 1.25;      // line height against the size
constexpr double kQrLateral = 0.42;       // share of the width the QR code takes beside the text
constexpr double kQrAbaixoMaxMm = 40;     // the QR code below the text, at most this wide
constexpr double kModuloBarrasMm = 0.25;  // CODE 128 module (two dots of an 8 dots/mm head)
constexpr double kAlturaBarrasMm = 10;
constexpr int kColunasMinimas = 20;
constexpr double kEncolheAte = 1.15;  // a line up to this much too long is set smaller, not wrapped

struct TLinha {
    std::string texto;
    bool centro = false, negrito = false, condensado = false;
};

bool tira(std::string& s, const std::string& tag) {
    if (s.rfind(tag, 0) != 0) return false;
    s.erase(0, tag.size());
    return true;
}

void tiraTodas(std::string& s, const std::string& tag) {
    for (auto p = s.find(tag); p != std::string::npos; p = s.find(tag)) s.erase(p, tag.size());
}

TLinha leLinha(std::string s) {
    TLinha l;
    for (bool achou = true; achou;) {
        achou = false;
        if (tira(s, "<ce>")) l.centro = achou = true;
        if (tira(s, "<n>")) l.negrito = achou = true;
        if (tira(s, "<c>")) l.condensado = achou = true;
    }
    for (const char* t : {"</ce>", "</n>", "</c>"}) tiraTodas(s, t);
    l.texto = s;
    return l;
}

// Whether `s` is <tag>...</tag>; its inside into `dentro`.
bool conteudo(const std::string& s, const std::string& tag, std::string& dentro) {
    const std::string a = "<" + tag + ">", f = "</" + tag + ">";
    if (s.rfind(a, 0) != 0) return false;
    dentro = s.substr(a.size());
    if (dentro.size() >= f.size() && dentro.compare(dentro.size() - f.size(), f.size(), f) == 0)
        dentro.resize(dentro.size() - f.size());
    return true;
}

// UTF-8 characters of `s`, each as its bytes.
std::vector<std::string> caracteres(const std::string& s) {
    std::vector<std::string> r;
    for (unsigned char c : s) {
        if ((c & 0xC0) == 0x80 && !r.empty())
            r.back() += char(c);
        else
            r.emplace_back(1, char(c));
    }
    return r;
}

// `s` broken into pieces of at most `colunas` characters, at spaces where it can.
std::vector<std::string> quebra(const std::string& s, int colunas) {
    const auto cs = caracteres(s);
    std::vector<std::string> r;
    size_t i = 0;
    while (i < cs.size()) {
        size_t fim = std::min(cs.size(), i + size_t(std::max(1, colunas)));
        if (fim < cs.size()) {
            size_t espaco = fim;
            while (espaco > i && cs[espaco] != " ") --espaco;
            if (espaco > i) fim = espaco;
        }
        std::string pedaco;
        for (size_t k = i; k < fim; ++k) pedaco += cs[k];
        r.push_back(pedaco);
        i = fim;
        while (i < cs.size() && cs[i] == " ") ++i;
    }
    if (r.empty()) r.emplace_back();
    return r;
}

struct Cairo {
    cairo_surface_t* sup = nullptr;
    cairo_t* cr = nullptr;
    ~Cairo() {
        if (cr) cairo_destroy(cr);
        if (sup) cairo_surface_destroy(sup);
    }
};

cairo_status_t acrescenta(void* destino, const unsigned char* dados, unsigned int n) {
    static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(dados), n);
    return CAIRO_STATUS_SUCCESS;
}

// Lays the document out on `cr` (drawing only when `desenha`); answers its height in points.
class Diagramador {
  public:
    Diagramador(cairo_t* cr, const TPaginaBobina& p, int colunas, double fonte, double avanco, bool lateral,
                bool desenha)
        : cr_(cr), colunas_(colunas), fonte_(fonte), avanco_(avanco), lateral_(lateral), desenha_(desenha) {
        x0_ = p.esquerda * kPontosPorMm;
        largura_ = (p.largura - p.esquerda - p.direita) * kPontosPorMm;
        y_ = p.topo * kPontosPorMm;
    }

    double Executa(const std::vector<std::string>& linhas) {
        for (size_t i = 0; i < linhas.size(); ++i) {
            std::string dentro;
            if (linhas[i] == "<linha>") {
                regua();
            } else if (conteudo(linhas[i], "code128", dentro)) {
                barras(dentro);
            } else if (conteudo(linhas[i], "qrcode", dentro)) {
                if (!lateral_) {
                    const double lado = std::min(largura_ * 0.6, kQrAbaixoMaxMm * kPontosPorMm);
                    qr(dentro, x0_ + (largura_ - lado) / 2, y_, lado);
                    y_ += lado + fonte_ * 0.5;
                    continue;
                }
                // Beside: the text lines up to the next rule go into the right column.
                size_t fim = i + 1;
                while (fim < linhas.size() && linhas[fim] != "<linha>" &&
                       linhas[fim].rfind("<qrcode>", 0) != 0 && linhas[fim].rfind("<code128>", 0) != 0)
                    ++fim;
                const double lado = largura_ * kQrLateral;
                const double topo = y_;
                qr(dentro, x0_, topo, lado);
                const double margem = fonte_ * avanco_;
                const double xTexto = x0_ + lado + margem;
                const int cols = std::max(8, int((x0_ + largura_ - xTexto) / (fonte_ * avanco_)));
                for (size_t k = i + 1; k < fim; ++k) texto(leLinha(linhas[k]), xTexto, cols, false);
                y_ = std::max(y_, topo + lado + fonte_ * 0.5);
                i = fim - 1;
            } else {
                texto(leLinha(linhas[i]), x0_, colunas_, true);
            }
        }
        return y_;
    }

  private:
    void fonte(const TLinha& l, double escala) {
        cairo_select_font_face(cr_, kFace, CAIRO_FONT_SLANT_NORMAL,
                               l.negrito ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, tamanho(l) * escala);
    }
    double tamanho(const TLinha& l) const { return l.condensado ? fonte_ * kCondensado : fonte_; }

    // One line of text at `x`, `cols` wide (condensed text holds more); a line a little
    // longer (a table heading of the 48 columns of an ESC/POS roll) is set smaller to keep
    // it whole, a longer one is wrapped. Centred in the whole width or in its column.
    void texto(const TLinha& l, double x, int cols, bool larguraToda) {
        const double tam = tamanho(l);
        const int cabe = l.condensado ? int(cols / kCondensado) : cols;
        const double largura = larguraToda ? largura_ : cols * fonte_ * avanco_;
        const size_t n = caracteres(l.texto).size();
        double escala = 1;
        std::vector<std::string> pedacos;
        if (n > size_t(cabe) && double(n) <= cabe * kEncolheAte) {
            escala = double(cabe) / double(n);
            pedacos.push_back(l.texto);
        } else {
            pedacos = quebra(l.texto, cabe);
        }
        for (const auto& pedaco : pedacos) {
            y_ += tam * kEntrelinha;
            if (!desenha_) continue;
            fonte(l, escala);
            double xi = x;
            if (l.centro) {
                cairo_text_extents_t e;
                cairo_text_extents(cr_, pedaco.c_str(), &e);
                xi = x + std::max(0.0, (largura - e.x_advance) / 2);
            }
            cairo_move_to(cr_, xi, y_ - tam * (kEntrelinha - 1) - tam * 0.2);
            cairo_show_text(cr_, pedaco.c_str());
        }
    }

    void regua() {
        y_ += fonte_ * 0.6;
        if (desenha_) {
            cairo_set_line_width(cr_, 0.5);
            cairo_set_dash(cr_, nullptr, 0, 0);
            const double d[] = {2, 1.5};
            cairo_set_dash(cr_, d, 2, 0);
            cairo_move_to(cr_, x0_, y_);
            cairo_line_to(cr_, x0_ + largura_, y_);
            cairo_stroke(cr_);
            cairo_set_dash(cr_, nullptr, 0, 0);
        }
        y_ += fonte_ * 0.2;
    }

    void barras(const std::string& dados) {
        const std::string l = Code128Larguras(dados);
        int modulos = 0;
        for (char c : l) modulos += c - '0';
        const double modulo = std::min(kModuloBarrasMm * kPontosPorMm, largura_ / modulos);
        const double altura = kAlturaBarrasMm * kPontosPorMm;
        y_ += fonte_ * 0.4;
        if (desenha_) {
            double x = x0_ + (largura_ - modulos * modulo) / 2;
            bool barra = true;
            for (char c : l) {
                const double w = (c - '0') * modulo;
                if (barra) cairo_rectangle(cr_, x, y_, w, altura);
                x += w;
                barra = !barra;
            }
            cairo_fill(cr_);
        }
        y_ += altura + fonte_ * 0.4;
    }

    void qr(const std::string& dados, double x, double y, double lado) {
        if (!desenha_) return;
        std::unique_ptr<QRcode, void (*)(QRcode*)> q(QRcode_encodeString8bit(dados.c_str(), 0, QR_ECLEVEL_M),
                                                     QRcode_free);
        if (!q)
            throw std::runtime_error("QR code do extrato não gerado (" + std::to_string(dados.size()) +
                                     " bytes)");
        // One pixel per module, scaled without smoothing: a small image in the PDF (a path
        // of thousands of squares costs cairo a quarter of a second).
        const int w = q->width;
        std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> img(
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, w), cairo_surface_destroy);
        if (cairo_surface_status(img.get()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("QR code do extrato: imagem não criada");
        cairo_surface_flush(img.get());
        unsigned char* px = cairo_image_surface_get_data(img.get());
        const int passo = cairo_image_surface_get_stride(img.get());
        for (int r = 0; r < w; ++r) {
            auto* linha = reinterpret_cast<uint32_t*>(px + r * passo);
            for (int c = 0; c < w; ++c) linha[c] = (q->data[r * w + c] & 1) ? 0x000000u : 0xFFFFFFu;
        }
        cairo_surface_mark_dirty(img.get());
        cairo_save(cr_);
        cairo_translate(cr_, x, y);
        cairo_scale(cr_, lado / w, lado / w);
        cairo_set_source_surface(cr_, img.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }

    cairo_t* cr_;
    int colunas_;
    double fonte_;
    double avanco_;  // advance of one character per point of size
    bool lateral_, desenha_;
    double x0_ = 0, largura_ = 0, y_ = 0;
};

// The advance of one character of the monospaced face, per point of size.
double avancoDaFace() {
    Cairo c;
    c.sup = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    c.cr = cairo_create(c.sup);
    cairo_select_font_face(c.cr, kFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // The PDF's metrics are unhinted; the scratch surface's would be rounded to pixels.
    std::unique_ptr<cairo_font_options_t, void (*)(cairo_font_options_t*)> o(cairo_font_options_create(),
                                                                             cairo_font_options_destroy);
    cairo_font_options_set_hint_metrics(o.get(), CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(c.cr, o.get());
    cairo_set_font_size(c.cr, 100);
    cairo_text_extents_t e;
    cairo_text_extents(c.cr, "0", &e);
    return e.x_advance > 0 ? e.x_advance / 100 : kAvancoDejaVu;
}

}  // namespace

TBobinaPdf::TBobinaPdf(TPaginaBobina pagina) : pagina_(pagina), avanco_(avancoDaFace()) {
    const double util = std::max(1.0, (pagina_.largura - pagina_.esquerda - pagina_.direita) * kPontosPorMm);
    colunas_ = std::max(kColunasMinimas, int(util / (kFonteNominal * avanco_)));
    fonte_ = util / (colunas_ * avanco_);
}

std::string TBobinaPdf::Gera(const std::vector<std::string>& linhas, bool qrCodeLateral) const {
    // First the height (laid out on a scratch surface), then the page of that height.
    double altura = 0;
    {
        Cairo c;
        c.sup = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        c.cr = cairo_create(c.sup);
        altura = Diagramador(c.cr, pagina_, colunas_, fonte_, avanco_, qrCodeLateral, false).Executa(linhas);
    }
    altura += (pagina_.fundo + pagina_.espacoFinal) * kPontosPorMm;
    std::string pdf;
    {
        Cairo c;
        c.sup = cairo_pdf_surface_create_for_stream(acrescenta, &pdf, pagina_.largura * kPontosPorMm, altura);
        if (cairo_surface_status(c.sup) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(std::string("PDF do extrato: ") +
                                     cairo_status_to_string(cairo_surface_status(c.sup)));
        c.cr = cairo_create(c.sup);
        cairo_set_source_rgb(c.cr, 0, 0, 0);
        Diagramador(c.cr, pagina_, colunas_, fonte_, avanco_, qrCodeLateral, true).Executa(linhas);
        cairo_show_page(c.cr);
        const cairo_status_t st = cairo_status(c.cr);
        if (st != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(std::string("PDF do extrato: ") + cairo_status_to_string(st));
        cairo_destroy(c.cr);
        c.cr = nullptr;
        cairo_surface_finish(c.sup);
    }
    return pdf;
}

}  // namespace zorbal::pdf
