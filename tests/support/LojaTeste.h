#pragma once
// What the tests that ring sales up through the real core put into a fresh installation
// (tests/support/Instalacao.h) before the terminal starts: the catalogue's items under the
// 18% ICMS rate, the operators, the customers; and the small file chores around config.ini.
#include <cstdint>
#include <string>
#include <vector>

namespace loja_teste {

// A file's whole text replaced by `texto`; the text of a file (empty when it cannot be read).
void GravaTexto(const std::string& caminho, const std::string& texto);
std::string LeTexto(const std::string& caminho);

// A catalogue item sold by the unit, taxed at the shop's 18% ICMS rate (IcmCod 1).
struct TItemLoja {
    int64_t cod;  // bar code
    int cint;     // internal code
    std::string dsc;
    double vnd;  // price
    std::string ncm = "22030000";
};
// Writes the ICMS row (once) and the items into the item database of the current root.
void CadastraItens(const std::vector<TItemLoja>& itens);

// An operator of the current root's transaction database (no password).
void CadastraOperador(const std::string& cod, const std::string& nome, int nivel);

// A customer with a credit limit and a balance (negative: owes), as the customer load writes it.
struct TClienteLoja {
    int cod;
    std::string nome, ender, bairro, cpf;
    double limite = 0, saldo = 0;
};
void CadastraCliente(const TClienteLoja& c);

// config.ini of the current root pointed at the back-office stand-in on 127.0.0.1:porta
// (ApontaRetaguarda) with the shop's own service account in [SERVER], not the terminal's
// built-in one.
void ApontaRetaguardaComConta(int porta, const std::string& usuario, const std::string& senha);

// Runs a program of the installation (the transfer program, tools/concilia) as the terminal
// would, with TAVRI_PDV_ROOT at the current root, and waits for it: its exit status, 128 + n
// when signal n ended it, 127 when it could not be started.
int ExecutaNaRaiz(const std::vector<std::string>& args);

// The tools/concilia line for the current root (and the SEFAZ stand-in's control address).
std::vector<std::string> Concilia(const std::string& sefaz = "");

}  // namespace loja_teste
