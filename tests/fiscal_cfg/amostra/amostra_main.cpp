// Prints a sample non-fiscal receipt through TEcf into an ESC/POS file.
// Usage: fiscal-recibo-amostra <saida.bin>
// A throw-away installation is made in a temp folder (the real one is never touched).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/Paths.h"
#include "entities/uAtualizaBanco.h"
#include "fiscal/uEcf.h"
#include "store/uInstalacao.h"
#include "tests/support/DependenciasTeste.h"

namespace fs = std::filesystem;

// Without an output argument the program prints usage and exits with 2. Otherwise it exits 0 only
// when nfFimCup answered 0. Any exception is printed and gives exit 1, and the temporary
// installation is removed in every case.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s <saida.bin>\n", argv[0]);
        return 2;
    }
    // The process id in the folder name keeps concurrent runs from sharing an installation.
    const fs::path raiz = fs::temp_directory_path() / ("zorbal-amostra-" + std::to_string(::getpid()));
    // DefineRaiz must come before CriaSeNecessario so every Caminhos path, and the installation
    // itself, lands in the temporary folder.
    Caminhos::DefineRaiz((raiz / "pdv").string());
    // r stays 1 when anything in the try block throws.
    int r = 1;
    try {
        Instalacao::CriaSeNecessario();
        TAtualizaBanco a;
        a.AtualizaDat();
        a.AtualizaIte();
        std::ofstream(Caminhos::CabecDat(), std::ios::trunc)
            << "MERCADO ZORBAL\nRua das Palmeiras, 123 - Centro\n"
               "Campinas - SP\nCNPJ 12.345.678/0001-95\n-- ass --\n";
        // The output path is made absolute because a relative FILE: port is resolved below the
        // installation root, which is deleted at the end.
        std::ofstream(Caminhos::ConfigIni(), std::ios::trunc)
            << "[ECF]\nMARCA=NFISC\n[NCF]\nMARCA=POSPRINTER\nLINFIMCUP=2\n[POSPRINTER]\nPORTA=FILE:"
            << fs::absolute(argv[1]).string() << "\nESPACO ENTRE CUPONS=0\n";
        TEcf ecf(DependenciasDoProcesso());
        if (ecf.IdEcf() != 0) throw std::runtime_error("IdEcf falhou");
        ecf.SetIdOpe("MARIA");
        auto prod = std::make_shared<TProdutoSimples>();
        ecf.DefineProd(prod);
        ecf.nfAbreCupom("123.456.789-09", "JOSE DA SILVA", "");
        struct Item {
            const char* cod;
            const char* dsc;
            const char* und;
            int64_t preco;
            double qtd;
        } itens[] = {{"7891000100103", "LEITE INTEGRAL 1L", "UN", 549, 2},
                     {"2000150", "PÃO FRANCÊS", "KG", 1899, 0.456},
                     {"7896004000015", "CAFÉ TORRADO E MOÍDO 500G", "UN", 1790, 1}};
        Currency total;
        for (const auto& i : itens) {
            // prod->total is set before each nfVendeItem, and the same values are summed into
            // total, which SetTotCup then receives.
            prod->total = (Currency::FromCents(i.preco) * i.qtd).Trunc2();
            total += prod->total;
            ecf.nfVendeItem(i.cod, i.dsc, "A", "$", i.und, Currency(), Currency::FromCents(i.preco), i.qtd,
                            "18");
        }
        ecf.SetTotCup(total);
        ecf.nfSubTotalizacupom(Currency());
        ecf.nfEfetuaPagamento("CARTAO DEBITO", Currency(20));
        ecf.SetTotPag(Currency(20));
        ecf.nfEfetuaPagamento("DINHEIRO", Currency(20));
        ecf.nfFechaCupom("");
        r = ecf.nfFimCup();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    // The root is reset before the folder is removed. The error_code overload keeps remove_all
    // from throwing on the way out.
    Caminhos::DefineRaiz("");
    std::error_code ec;
    fs::remove_all(raiz, ec);
    return r == 0 ? 0 : 1;
}
