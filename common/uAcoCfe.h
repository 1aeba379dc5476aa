#pragma once
// The progress window of an electronic fiscal document (SAT CF-e or NFC-e):
// the rules the window follows, kept free of any screen so they are tested
// alone, and the handle through which the fiscal core shows the window.
#include <string>

#include "common/DateTime.h"

namespace AcoCfe {

enum class Cor { Navy, Amarelo, Vermelho, Mantida };

// Colour of the certificate line for the days left until expiry: more than 60
// navy, fewer than 60 yellow, fewer than 30 red; at exactly 60 the colour is left
// as it was (Mantida).
Cor CorValidade(long long diasRestantes);
// Whole calendar days from `hoje` to `validade` (negative once expired).
long long DiasRestantes(TDateTime validade, TDateTime hoje);

// Header and status text and picture of a document kind: "NFC" and "SAT";
// any other kind leaves them empty.
struct Aparencia {
    std::string cabecalho;
    std::string figura;
};
Aparencia AparenciaDe(const std::string& oque);

}  // namespace AcoCfe

// Shows the window through the operator port for as long as it lives:
//   TAcoCfeTela tela("SAT"); tela.mostra("Enviando...", "C"); ...
class TAcoCfeTela {
  public:
    explicit TAcoCfeTela(const std::string& oque);
    ~TAcoCfeTela();
    TAcoCfeTela(const TAcoCfeTela&) = delete;
    TAcoCfeTela& operator=(const TAcoCfeTela&) = delete;

    // Line "C": the status line; "T": the return line (red when not empty).
    void mostra(const std::string& texto, const std::string& linha);
    void MostraCrt(const std::string& texto);
    void MostraCrt(const std::string& texto, TDateTime validade);
};
