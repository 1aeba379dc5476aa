#include "frontend/dialogs/logic/RegrasDialogos.h"

#include "common/Funcoes.h"
#include "common/Paths.h"

namespace RegrasDialogos {

double QuantidadeNoEnter(double qtd) { return qtd <= 0 ? 1.0 : qtd; }

Currency ValorNoEnter(Currency v) { return v <= Currency() ? Currency() : v; }

bool DocAlcoolAceito(const std::string& doc) { return Caracteres(doc) >= kMinDocAlcool; }

bool DocConsumidorValido(const std::string& doc) { return ChkCpf(doc) || ChkCgc(doc); }

uint32_t CorDoEstado(const std::string& sta) {
    if (sta == "F") return 0xFF0000;                              // red
    if (sta == "O") return 0x008000;                              // green
    if (sta == "H" || sta == "I" || sta == "C") return 0x800000;  // maroon
    return 0x000080;                                              // navy
}

std::string PastaVoz(int sorteio, const std::string& palavras) {
    const bool segunda = sorteio < 5 || palavras.find("Dezenove") != std::string::npos;
    return Caminhos::Dat() + (segunda ? "VOZ/VOZ2" : "VOZ/VOZ1");
}

int Caracteres(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string Maiusculas(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = s[i];
        if (c >= 'a' && c <= 'z') {
            r += char(c - 32);
        } else if (c == 0xC3 && i + 1 < s.size()) {
            // Latin-1 letters U+00E0..U+00FE (except ÷) have their capitals 0x20 below.
            unsigned char d = s[i + 1];
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7) d -= 0x20;
            r += char(c);
            r += char(d);
            ++i;
        } else {
            r += char(c);
        }
    }
    return r;
}

}  // namespace RegrasDialogos
