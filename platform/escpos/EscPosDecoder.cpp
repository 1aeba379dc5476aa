/*
 * Turns a stream of ESC/POS printer bytes into a list of events that TDecodificacao can render as
 * tagged text, as plain text or as counts. TLeitor walks the bytes once with a cursor. Printable
 * bytes pile up as raw text, and each control byte first flushes that text as one event. The
 * control byte is then dispatched by its lead byte (ESC, GS, FS, DLE) to a handler that consumes
 * its parameters. Style, code page, UTF-8 mode and the QR and bar-code settings live in the reader
 * and are stamped onto each event it emits.
 */
#include "platform/escpos/EscPosDecoder.h"

#include <cstdio>

#include "platform/escpos/EscPosCommands.h"

namespace zorbal::escpos {
namespace {
using namespace cmd;

// Maps the table number of ESC t to a code page; a number not listed gives Nenhuma, and the
// following events carry that page.
TPaginaCodigo PaginaEpson(int n) {
    switch (n) {
        case kEpsonPC437:
            return TPaginaCodigo::Cp437;
        case kEpsonPC850:
            return TPaginaCodigo::Cp850;
        case kEpsonPC860:
            return TPaginaCodigo::Cp860;
        case kEpsonWPC1252:
            return TPaginaCodigo::Cp1252;
        case kEpsonPC852:
            return TPaginaCodigo::Cp852;
        default:
            return TPaginaCodigo::Nenhuma;
    }
}

// Renders bytes as upper-case hex pairs separated by one space, e.g. bytes 0x1B 0x78 give "1B 78";
// h holds one separator, two digits and the terminator.
std::string Hex(std::string_view b) {
    std::string s;
    char h[4];
    for (unsigned char c : b) {
        std::snprintf(h, sizeof h, "%s%02X", s.empty() ? "" : " ", c);
        s += h;
    }
    return s;
}

// Single-pass reader: i_ is the cursor into b_, and every handler is entered with i_ on the byte
// right after the lead control byte, so B(0) is the function byte and B(k) the k-th byte after it.
class TLeitor {
  public:
    TLeitor(std::string_view b, TPaginaCodigo p) : b_(b), pagina_(p) {}

    // Moves the events out of the reader, so Ler gives a useful result only on its first call.
    TDecodificacao Ler() {
        while (i_ < b_.size()) {
            const auto c = static_cast<unsigned char>(b_[i_]);
            // Every byte from space up except DEL counts as text, including 0x80..0xFF, so
            // code-page and UTF-8 characters are collected raw and decoded only when the run ends.
            if (c >= 0x20 && c != 0x7F) {
                texto_ += b_[i_++];
                continue;
            }
            // The pending text is flushed before the command is read, so it keeps the style and
            // page it was printed in.
            FecharTexto();
            const size_t inicio = i_++;
            if (c == kLF) {
                Evento(TTipoEvento::FimDeLinha);
                continue;
            }
            // CR prints nothing on its own; only LF ends a line.
            if (c == kCR) continue;
            bool ok = false;
            if (c == static_cast<unsigned char>(kESC))
                ok = Esc();
            else if (c == static_cast<unsigned char>(kGS))
                ok = Gs();
            else if (c == static_cast<unsigned char>(kFS))
                ok = Fs();
            else if (c == static_cast<unsigned char>(kDLE))
                ok = Dle();
            if (!ok) {
                // Not understood (or cut short at the end): show one byte and go on.
                i_ = inicio + 1;
                auto& e = Evento(TTipoEvento::Desconhecido);
                e.texto = Hex(b_.substr(inicio, 1));
            }
        }
        FecharTexto();
        return std::move(r_);
    }

  private:
    // True when n more bytes, counted from the cursor, are available.
    bool Tem(size_t n) const { return i_ + n <= b_.size(); }
    int B(size_t k) const { return static_cast<unsigned char>(b_[i_ + k]); }

    // Stamps the event with the current style and page; the returned reference is good only until
    // the next event is added, since push_back may reallocate the vector.
    TEventoEscPos& Evento(TTipoEvento t) {
        TEventoEscPos e;
        e.tipo = t;
        e.estilo = estilo_;
        e.pagina = pagina_;
        r_.eventos.push_back(std::move(e));
        return r_.eventos.back();
    }

    // Decodes the collected run with the page in effect now, which is the page it was printed in,
    // because the run is flushed before any command can change the page.
    void FecharTexto() {
        if (texto_.empty()) return;
        auto& e = Evento(TTipoEvento::Texto);
        e.texto = Decodificar(texto_, pagina_);
        texto_.clear();
    }

    // Adds an Estilo event only when something actually changed, so repeating the same style
    // command adds nothing.
    void NovoEstilo(const TEstiloTexto& n) {
        if (n == estilo_) return;
        estilo_ = n;
        Evento(TTipoEvento::Estilo);
    }

    // um checks that one parameter is present, hands it to aplicar and consumes the function byte
    // and the parameter together.
    bool Esc() {
        if (!Tem(1)) return false;
        const char f = b_[i_];
        TEstiloTexto n = estilo_;
        auto um = [&](auto aplicar) {
            if (!Tem(2)) return false;
            aplicar(B(1));
            i_ += 2;
            return true;
        };
        switch (f) {
            case kInicializar:
                ++i_;
                // ESC @ goes back to PC437 whatever page the reader started with, and leaves UTF-8
                // mode.
                estilo_ = {};
                pagina_ = TPaginaCodigo::Cp437;
                utf8_ = false;
                Evento(TTipoEvento::Inicializar);
                return true;
            case kNegrito:
                return um([&](int v) {
                    n.negrito = v & 1;
                    NovoEstilo(n);
                });
            case kSublinhado:
                return um([&](int v) {
                    // Underline is on for 1, 2, '1' or '2' and off for 0 and '0'; the thickness is
                    // not kept.
                    n.sublinhado = (v & 3) != 0 && v != '0';
                    NovoEstilo(n);
                });
            case kFonte:
                return um([&](int v) {
                    // 1 or '1' selects the condensed font; any other value selects the normal one.
                    n.condensado = (v == 1 || v == '1');
                    NovoEstilo(n);
                });
            case kAlinhamento:
                return um([&](int v) {
                    // Accepts both the binary and the ASCII digit forms: '1' (0x31) becomes 1 and
                    // gives Centro, 2 gives Direita, and anything else gives Esquerda.
                    v = v >= '0' ? v - '0' : v;
                    n.alinhamento = v == 1   ? TAlinhamento::Centro
                                    : v == 2 ? TAlinhamento::Direita
                                             : TAlinhamento::Esquerda;
                    NovoEstilo(n);
                });
            case kModoImpressao:
                return um([&](int v) {
                    // ESC ! sets all five attributes at once from its bit mask, so any bit that is
                    // clear turns its attribute off.
                    n.condensado = v & kModoFonteB;
                    n.negrito = v & kModoNegrito;
                    n.alturaDupla = v & kModoAlturaDupla;
                    n.larguraDupla = v & kModoLarguraDupla;
                    n.sublinhado = v & kModoSublinhado;
                    NovoEstilo(n);
                });
            case kTabelaCaracteres:
                return um([&](int v) {
                    pagina_ = PaginaEpson(v);
                    // In UTF-8 mode ESC t is consumed without an event and the text stays UTF-8.
                    if (!utf8_) Evento(TTipoEvento::PaginaCodigo);
                    if (utf8_) pagina_ = TPaginaCodigo::Utf8;
                });
            case kEspacoPadrao:
                ++i_;
                // valor stays 0, which Texto shows as ESPACO PADRAO.
                Evento(TTipoEvento::EspacoLinhas);
                return true;
            case kEspacoLinhas:
                return um([&](int v) { Evento(TTipoEvento::EspacoLinhas).valor = v; });
            case kAvancarLinhas:
                return um([&](int v) { Evento(TTipoEvento::Avanco).valor = v; });
            case kPulsoGaveta: {
                // ESC p m t1 t2: the low bit of m selects drawer 2, and each time is a count of
                // kGavetaUnidadeMs units.
                if (!Tem(4)) return false;
                auto& e = Evento(TTipoEvento::Gaveta);
                e.gaveta = (B(1) & 1) ? 2 : 1;
                e.ligadoMs = B(2) * kGavetaUnidadeMs;
                e.desligadoMs = B(3) * kGavetaUnidadeMs;
                i_ += 4;
                return true;
            }
            default:
                return false;
        }
    }

    bool Gs() {
        if (!Tem(1)) return false;
        const char f = b_[i_];
        TEstiloTexto n = estilo_;
        switch (f) {
            case kTamanho:
                if (!Tem(2)) return false;
                // Any non-zero multiplier counts as double, e.g. GS ! 0x11 sets both width and
                // height, while 0x10 sets only the width.
                n.larguraDupla = (B(1) >> 4) & 0x07;
                n.alturaDupla = B(1) & 0x07;
                i_ += 2;
                NovoEstilo(n);
                return true;
            case kInvertido:
                if (!Tem(2)) return false;
                n.invertido = B(1) & 1;
                i_ += 2;
                NovoEstilo(n);
                return true;
            case kCorte: {
                if (!Tem(2)) return false;
                const int m = B(1);
                // The feed variants carry one more byte, the feed amount, which goes into valor.
                const bool comAvanco = m == kCorteTotalComAvanco || m == kCorteParcialComAvanco;
                if (comAvanco && !Tem(3)) return false;
                auto& e = Evento(TTipoEvento::Corte);
                e.parcial = m == kCorteParcial || m == kCorteParcialASCII || m == kCorteParcialComAvanco;
                if (comAvanco) e.valor = B(2);
                i_ += comAvanco ? 3 : 2;
                return true;
            }
            case kStatus:
                if (!Tem(2)) return false;
                Evento(TTipoEvento::Status).texto = "GS r " + std::to_string(B(1));
                i_ += 2;
                return true;
            case kSimbolo2D:
                return Simbolo2D();
            case kAlturaCodBarras:
            // Bar-code height and HRI position are consumed and dropped.
            case kPosicaoHri:
                if (!Tem(2)) return false;
                i_ += 2;
                return true;
            case kLarguraCodBarras:
                if (!Tem(2)) return false;
                // Kept for the bar codes that follow, until the next GS w.
                barrasModulo_ = B(1);
                i_ += 2;
                return true;
            case kCodBarras:
                return CodBarras();
            default:
                return false;
        }
    }

    bool CodBarras() {
        // GS k m: m 0..6 data up to NUL; m 65..73 n then n bytes (73 = CODE128).
        if (!Tem(2)) return false;
        const int m = B(1);
        // Function A form: the data runs up to a NUL; without a NUL the command counts as cut
        // short.
        if (m <= 6) {
            const size_t fim = b_.find('\0', i_ + 2);
            if (fim == std::string_view::npos) return false;
            Evento(TTipoEvento::Desconhecido).texto = "GS k " + std::to_string(m);
            i_ = fim + 1;
            return true;
        }
        if (!Tem(3)) return false;
        // Function B form: the byte after m is the data length.
        const size_t n = B(2);
        if (!Tem(3 + n)) return false;
        const std::string_view d = b_.substr(i_ + 3, n);
        i_ += 3 + n;
        if (m != kCode128) {
            Evento(TTipoEvento::Desconhecido).texto = "GS k " + std::to_string(m);
            return true;
        }
        std::string texto;
        // CODE128 data starts with a code-set selector. In set C each byte stands for two digits,
        // e.g. "{C" followed by bytes 12 and 5 gives "1205". For other selectors the two bytes are
        // dropped, so "{BABC" gives "ABC".
        if (d.size() >= 2 && d[0] == '{' && d[1] == 'C') {
            for (size_t k = 2; k < d.size(); ++k) {
                const int v = static_cast<unsigned char>(d[k]);
                texto += static_cast<char>('0' + v / 10 % 10);
                texto += static_cast<char>('0' + v % 10);
            }
        } else {
            texto = std::string(d.size() >= 2 && d[0] == '{' ? d.substr(2) : d);
        }
        auto& e = Evento(TTipoEvento::CodBarras);
        e.texto = texto;
        e.valor = barrasModulo_;
        return true;
    }

    bool Simbolo2D() {
        // GS ( k pL pH cn fn [parameters]
        if (!Tem(4) || b_[i_ + 1] != kSimbolo2D_k) return false;
        // The parameter length is little-endian, e.g. pL 3 with pH 0 gives 3; it must cover at
        // least cn and fn.
        const size_t len = static_cast<size_t>(B(2) | (B(3) << 8));
        if (!Tem(4 + len) || len < 2) return false;
        const std::string_view p = b_.substr(i_ + 4, len);
        i_ += 4 + len;
        const auto cn = static_cast<unsigned char>(p[0]);
        const auto fn = static_cast<unsigned char>(p[1]);
        if (cn != kQrCn) {
            Evento(TTipoEvento::Desconhecido).texto = "GS ( k cn " + std::to_string(cn);
            return true;
        }
        // These settings persist across symbols, so a print uses the last stored data, module size
        // and level. Store skips cn, fn and the byte after them, and keeps the rest as the data.
        if (fn == kQrFnTamanhoModulo && len >= 3)
            qrModulo_ = static_cast<unsigned char>(p[2]);
        else if (fn == kQrFnCorrecao && len >= 3) {
            // Levels arrive as offsets from kQrCorrecaoL; anything outside 0..3 falls back to the
            // enum value 0.
            const int v = static_cast<unsigned char>(p[2]) - kQrCorrecaoL;
            qrCorrecao_ = static_cast<TQrCorrecao>(v < 0 || v > 3 ? 0 : v);
        } else if (fn == kQrFnArmazenar && len >= 3)
            qrDados_ = std::string(p.substr(3));
        else if (fn == kQrFnImprimir) {
            auto& e = Evento(TTipoEvento::QRCode);
            e.texto = qrDados_;
            e.valor = qrModulo_;
            e.correcao = qrCorrecao_;
        }
        return true;
    }

    bool Fs() {
        // FS ( C pL pH fn m: character encoding.
        if (!Tem(4) || b_[i_] != kCodificacao || b_[i_ + 1] != kCodificacao_C) return false;
        const size_t len = static_cast<size_t>(B(2) | (B(3) << 8));
        if (!Tem(4 + len)) return false;
        // A one-byte select turns UTF-8 on for kCodUtf8 or '2' and otherwise goes back to PC437;
        // any other FS ( C function is reported in hex with its parameters.
        if (len == 2 && B(4) == kCodFnSelecionar) {
            utf8_ = B(5) == kCodUtf8 || B(5) == '2';
            pagina_ = utf8_ ? TPaginaCodigo::Utf8 : TPaginaCodigo::Cp437;
            Evento(TTipoEvento::PaginaCodigo);
        } else {
            Evento(TTipoEvento::Desconhecido).texto = "FS ( C " + Hex(b_.substr(i_ + 4, len));
        }
        i_ += 4 + len;
        return true;
    }

    // Only DLE EOT n, a real-time status request, is understood.
    bool Dle() {
        if (!Tem(2) || b_[i_] != kEOT) return false;
        Evento(TTipoEvento::Status).texto = "DLE EOT " + std::to_string(B(1));
        i_ += 2;
        return true;
    }

    std::string_view b_;
    size_t i_ = 0;
    // Starts as the page passed to DecodificarEscPos.
    TPaginaCodigo pagina_;
    // Set by FS ( C and cleared by ESC @; while it is set, ESC t cannot leave UTF-8.
    bool utf8_ = false;
    TEstiloTexto estilo_;
    std::string texto_;
    // Module sizes default to 3 until GS ( k or GS w sets them.
    int qrModulo_ = 3;
    int barrasModulo_ = 3;
    TQrCorrecao qrCorrecao_ = TQrCorrecao::L;
    std::string qrDados_;
    TDecodificacao r_;
};

// Appends the tags that take the text from style de to style para, in a fixed order, e.g. going
// from bold to bold plus underline adds "<s>". Alignment has no closing tag; only the tag of the
// new side is written.
void Marcas(std::string& s, const TEstiloTexto& de, const TEstiloTexto& para) {
    auto par = [&](bool a, bool b, const char* tag) {
        if (a != b) s += std::string(b ? "<" : "</") + tag + ">";
    };
    par(de.negrito, para.negrito, "n");
    par(de.larguraDupla, para.larguraDupla, "e");
    par(de.alturaDupla, para.alturaDupla, "a");
    par(de.sublinhado, para.sublinhado, "s");
    par(de.invertido, para.invertido, "i");
    par(de.condensado, para.condensado, "c");
    if (de.alinhamento != para.alinhamento)
        s += para.alinhamento == TAlinhamento::Centro    ? "<ce>"
             : para.alinhamento == TAlinhamento::Direita ? "<ad>"
                                                         : "<ae>";
}

// "?" covers a value outside the four levels.
const char* NomeCorrecao(TQrCorrecao c) {
    switch (c) {
        case TQrCorrecao::L:
            return "L";
        case TQrCorrecao::M:
            return "M";
        case TQrCorrecao::Q:
            return "Q";
        case TQrCorrecao::H:
            return "H";
    }
    return "?";
}

}  // namespace

TDecodificacao DecodificarEscPos(std::string_view bytes, TPaginaCodigo paginaInicial) {
    return TLeitor(bytes, paginaInicial).Ler();
}

std::string TDecodificacao::Texto() const {
    std::string s;
    TEstiloTexto atual;
    // A command always starts on a fresh line and ends one, so the text after it begins a new
    // line.
    auto comando = [&](const std::string& c) {
        if (!s.empty() && s.back() != '\n') s += '\n';
        s += "[" + c + "]\n";
    };
    for (const auto& e : eventos) {
        switch (e.tipo) {
            case TTipoEvento::Texto:
                s += e.texto;
                break;
            case TTipoEvento::FimDeLinha:
                s += '\n';
                break;
            case TTipoEvento::Estilo:
                Marcas(s, atual, e.estilo);
                atual = e.estilo;
                break;
            case TTipoEvento::Inicializar:
                // Closes every open tag before the bracket, so text after a reset starts from
                // plain style.
                if (atual != TEstiloTexto{}) Marcas(s, atual, TEstiloTexto{});
                atual = {};
                comando("INICIALIZAR");
                break;
            case TTipoEvento::PaginaCodigo:
                comando("PAGINA " + std::string(NomeDaPagina(e.pagina)));
                break;
            case TTipoEvento::EspacoLinhas:
                comando(e.valor ? "ESPACO " + std::to_string(e.valor) : std::string("ESPACO PADRAO"));
                break;
            case TTipoEvento::Avanco:
                comando("AVANCO " + std::to_string(e.valor));
                break;
            case TTipoEvento::Corte:
                comando(e.parcial ? "CORTE PARCIAL" : "CORTE TOTAL");
                break;
            case TTipoEvento::Gaveta:
                comando("GAVETA " + std::to_string(e.gaveta) + " " + std::to_string(e.ligadoMs) + "ms/" +
                        std::to_string(e.desligadoMs) + "ms");
                break;
            case TTipoEvento::QRCode:
                comando(std::string("QRCODE ") + NomeCorrecao(e.correcao) + " " + std::to_string(e.valor) +
                        ": " + e.texto);
                break;
            case TTipoEvento::Status:
                comando("STATUS " + e.texto);
                break;
            case TTipoEvento::CodBarras:
                // Only CODE128 data produces CodBarras events, so the label is fixed.
                comando("CODE128 " + e.texto);
                break;
            case TTipoEvento::Desconhecido:
                comando("?? " + e.texto);
                break;
        }
    }
    return s;
}

std::string TDecodificacao::TextoPlano() const {
    std::string s;
    for (const auto& e : eventos) {
        if (e.tipo == TTipoEvento::Texto)
            s += e.texto;
        else if (e.tipo == TTipoEvento::FimDeLinha)
            s += '\n';
    }
    return s;
}

// Number of events of type t.
int TDecodificacao::Contar(TTipoEvento t) const {
    int n = 0;
    for (const auto& e : eventos) n += e.tipo == t;
    return n;
}

}  // namespace zorbal::escpos
