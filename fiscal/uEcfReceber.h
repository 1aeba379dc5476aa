#pragma once
// What the receivables writer of TEcf (uEcf_receber.cpp) answers. Header only, so the
// screen cores' port (IEcfPag) uses the same types without linking the fiscal core.
#include "common/Currency.h"

// A customer's account balance, with the account's sign: negative when the customer owes,
// positive for a credit. The back office answers it with that sign ("Saldo" of
// "ClientesSaldoCC") and the customers table keeps it the same way (cdcli000.CliSal).
struct TSaldoCliente {
    enum class Origem { Retaguarda, Local };
    Currency saldo;
    Origem origem = Origem::Retaguarda;
    // This customer's movements the back office refused (transfer flag "R"): they are in
    // `saldo` but not at the back office until someone puts them right there.
    int recusados = 0;
    // What the customer owes: -saldo, never below zero.
    Currency Devido() const { return saldo < Currency() ? -saldo : Currency(); }
};

// One write of a receivable (a row, the conclusion, the discard).
enum class TResRecebimento : int {
    Gravado = 0,
    NaoGravado = -1,  // nothing kept; the operator was told
};
