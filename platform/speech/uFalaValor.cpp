/*
 * Turns an amount into space-joined words, splits the text back at the separators, maps each word
 * to an existing file in the sound folder, and hands those files to the player.
 */
#include "platform/speech/uFalaValor.h"

#include <filesystem>
#include <system_error>

#include "platform/speech/Extenso.h"

void TFalaValor::ValorFalar(Currency v) {
    FValor = v;
    FStrFalar.clear();
    for (const std::string& p : Extenso::PalavrasDoValor(v)) {
        // Words are joined with a space, so Palavras splits them apart again only while a space is
        // among the Separadores.
        if (!FStrFalar.empty()) FStrFalar += ' ';
        FStrFalar += p;
    }
}

std::vector<std::string> TFalaValor::Palavras() const {
    std::vector<std::string> r;
    std::string atual;
    for (char c : FStrFalar) {
        if (FSeparadores.find(c) != std::string::npos) {
            if (!atual.empty()) r.push_back(std::move(atual));
            atual.clear();
        } else {
            atual += c;
        }
    }
    if (!atual.empty()) r.push_back(std::move(atual));
    return r;
}

std::vector<std::string> TFalaValor::Arquivos() const {
    std::vector<std::string> r;
    std::string pasta = FOrigem;
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';
    for (const std::string& p : Palavras()) {
        std::string arq = pasta + p + FExtensao;
        std::error_code ec;
        // The error_code overload reports a missing or unreadable path as false instead of
        // throwing, so that word is just skipped.
        if (std::filesystem::is_regular_file(arq, ec)) r.push_back(std::move(arq));
    }
    return r;
}

void TFalaValor::Falar() {
    if (!FReprodutor) return;
    std::vector<std::string> arquivos = Arquivos();
    // Stopping here keeps an earlier amount from still being heard when the new one has no files.
    if (arquivos.empty()) {
        FReprodutor->Parar();
        return;
    }
    FReprodutor->Tocar(arquivos);
}

void TFalaValor::Parar() {
    if (FReprodutor) FReprodutor->Parar();
}
