#include "frontend/dialogs/logic/PesquisaItem.h"

#include "frontend/dialogs/logic/RegrasDialogos.h"
#include "frontend/dialogs/logic/SenhaOperador.h"

bool ComecaComLetra(const std::string& t) {
    if (t.empty()) return false;
    const unsigned char c = t[0];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // UTF-8 of U+00C0..U+00FF, but not × (U+00D7) and ÷ (U+00F7).
    if (c == 0xC3 && t.size() > 1) {
        const unsigned char d = t[1];
        return d >= 0x80 && d <= 0xBF && d != 0x97 && d != 0xB7;
    }
    return false;
}

TAcaoDigitacao AcaoDigitacao(const std::string& texto) {
    if (texto.empty()) return TAcaoDigitacao::Desliga;
    if (!ComecaComLetra(texto)) return TAcaoDigitacao::Nada;
    return RegrasDialogos::Caracteres(texto) < 2 ? TAcaoDigitacao::Desliga : TAcaoDigitacao::ListaInicio;
}

TPesquisaItens::TPesquisaItens(iControllerEntityProdutosPtr produtos) : FProdutos(std::move(produtos)) {}

TResultSetPtr TPesquisaItens::ListaInicio(const std::string& texto) { return lista(TrimBrancos(texto), ""); }

TResultSetPtr TPesquisaItens::ListaContendo(const std::string& texto) {
    return lista("", TrimBrancos(texto));
}

TResultSetPtr TPesquisaItens::lista(const std::string& inicio, const std::string& parte) {
    try {
        // Both filters every time: a previous search must not narrow this one.
        return FProdutos->Parametros().Dsc(inicio).PorParte(parte).EndParametros().Listar();
    } catch (const std::exception&) {
        return nullptr;
    }
}
