#pragma once
// The command line of the terminal. It is read before Qt starts, so --help,
// --version and a wrong option answer without a display and without touching
// the installation.
#include <string>
#include <vector>

struct TOpcoesLinha {
    enum class Acao { Iniciar, Ajuda, Versao, Erro };
    Acao acao = Acao::Iniciar;
    std::string erro;  // with Acao::Erro: what was wrong, one line
};

// Reads the arguments after the program's name.
[[nodiscard]] TOpcoesLinha LeOpcoesLinha(const std::vector<std::string>& args);

// The texts printed for --help and --version (`programa` is the name it was called by).
[[nodiscard]] std::string TextoAjuda(const std::string& programa);
[[nodiscard]] std::string TextoVersao(const std::string& programa);

// Exit status of a wrong command line (the usual one of command-line tools).
constexpr int kSaidaUsoErrado = 2;
