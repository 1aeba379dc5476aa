/*
 * Turns the argument list into one action and builds the two texts printed for it. LeOpcoesLinha
 * decides, and the caller prints TextoAjuda or TextoVersao for the action it returns.
 */
#include "app/OpcoesLinha.h"

#ifndef ZORBAL_VERSAO
// A build that does not define the version still compiles, and TextoVersao then puts nothing
// between the name and the line end.
#define ZORBAL_VERSAO ""
#endif

// Scans left to right, and an empty list stays Iniciar. A help or version flag after another is
// still checked but does not change the action, while any other argument stops the scan at once.
// For example, {"-h","-V"} gives Ajuda, and {"-V","x"} gives Erro for 'x'.
TOpcoesLinha LeOpcoesLinha(const std::vector<std::string>& args) {
    TOpcoesLinha r;
    for (const std::string& a : args) {
        TOpcoesLinha::Acao pedida;
        if (a == "--help" || a == "-h")
            pedida = TOpcoesLinha::Acao::Ajuda;
        else if (a == "--version" || a == "-V")
            pedida = TOpcoesLinha::Acao::Versao;
        else {
            r.acao = TOpcoesLinha::Acao::Erro;
            // A leading '-' marks an unknown option. Anything else, the empty string included, is
            // a stray argument.
            r.erro = !a.empty() && a[0] == '-' ? "opção desconhecida: '" + a + "'"
                                               : "argumento inesperado: '" + a + "'";
            return r;
        }
        // The first of --help and --version wins, as in the usual tools.
        if (r.acao == TOpcoesLinha::Acao::Iniciar) r.acao = pedida;
    }
    return r;
}

std::string TextoAjuda(const std::string& programa) {
    return "Uso: " + programa +
           " [OPÇÃO]\n"
           "Inicia o terminal de ponto de venda ZORBAL PDV em tela cheia.\n"
           "\n"
           "  -h, --help     mostra esta ajuda e sai\n"
           "  -V, --version  mostra a versão e sai\n"
           "\n"
           "Ambiente:\n"
           "  TAVRI_PDV_ROOT   pasta da instalação (padrão: ~/tavri/pdv); criada na\n"
           "                   primeira partida, com dat/config.ini e os bancos de dados\n"
           "  QT_QPA_PLATFORM  plataforma de tela do Qt (offscreen: sem tela)\n"
           "\n"
           "Configuração: <instalação>/dat/config.ini, descrita em\n"
           "/usr/share/doc/zorbal-pdv/configuracao.md (nos fontes: docs/configuracao.md).\n"
           "Registro: <instalação>/log/pdv.log.\n"
           "\n"
           "Saída: 0 quando o terminal é fechado normalmente, 1 quando a partida falha,\n"
           "2 com uma opção errada.\n";
}

std::string TextoVersao(const std::string& programa) {
    return programa + " (ZORBAL PDV) " + ZORBAL_VERSAO + "\n";
}
