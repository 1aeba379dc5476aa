#include "fiscal/uReciboTexto.h"

#include <vector>

#include "common/CodePage.h"

namespace recibo {

int Largura(std::string_view s) { return int(CodePage::Utf8ParaU32(s).size()); }

std::string Espacos(int n) { return n > 0 ? std::string(size_t(n), ' ') : std::string(); }

std::string Corta(std::string_view s, int n) {
    std::u32string u = CodePage::Utf8ParaU32(s);
    // Bytes that are not UTF-8 (a Windows-1252 name from an old file) were counted as the
    // Windows-1252 characters they are; they come back as those characters in UTF-8.
    if (int(u.size()) > n)
        u.resize(size_t(n < 0 ? 0 : n));
    else if (CodePage::Utf8Valido(s))
        return std::string(s);
    return CodePage::U32ParaUtf8(u);
}

std::array<std::string, 5> LinhasCabecalho(std::string_view bytes, int largura) {
    const std::string texto = CodePage::ParaUtf8(bytes);
    std::vector<std::string> linhas;
    std::string atual;
    for (size_t i = 0; i < texto.size(); ++i) {
        char c = texto[i];
        if (c == '\r' || c == '\n') {
            linhas.push_back(atual);
            atual.clear();
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        } else {
            atual += c;
        }
    }
    if (!atual.empty()) linhas.push_back(atual);
    if (!linhas.empty()) linhas.pop_back();  // the signature line

    std::array<std::string, 5> cab;
    for (size_t i = 0; i < cab.size() && i < linhas.size(); ++i) {
        const std::string& l = linhas[i];
        std::string centrada = Espacos((largura - Largura(l)) / 2) + l;
        cab[i] = centrada + Espacos(largura - Largura(centrada));
    }
    return cab;
}

std::string LinhaCheiaTexto(std::string_view linha, int largura) {
    std::string l = Corta(linha, largura);
    return l + Espacos(largura - Largura(l));
}

}  // namespace recibo
