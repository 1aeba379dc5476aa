#pragma once
// The receivables payment's rules (TfPagRec draws them): a payment towards a customer's
// current account, taken in one or more tenders in receivable mode 5 (transaction kind
// "R"), with a receipt.
//
// The customer's balance B follows the account's sign: negative when the customer owes
// (the screen offers -B, and nothing for a customer in credit). The fiscal core asks the
// back office for it and, when the back office cannot be reached, takes the customer's
// local balance (cdcli000.CliSal, the same sign); the operator is then told so. Every row
// and header update is the fiscal core's (RegistraRecebimento, ConcluiRecebimento,
// DescartaRecebimento); an amount of zero or less is refused.
//
// Flow: Abre (customer search) -> ConfirmaValor (the amount) -> Tecla F4..F8 opens a
// tender entry -> Enter(value) takes it -> paid: concluded, receipt, drawer wait, OK.
// Escape before any payment cancels; Escape in the tender entry after payments
// discards them (their rows are deleted) and cancels.
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/uStructs.h"
#include "frontend/pagamento/core/IEcfPag.h"
#include "frontend/pagamento/core/uPagVndCore.h"

struct TPagRecEstado {
    std::string labRecCliCod, labRecCliNom, labRecCliend;
    bool edtRecTotCupVisivel = true;
    Currency edtRecTotCup;  // the amount entry's value
    std::string labRecTotCup, labRecTotPag, labRecRstVal;
    std::string labRecRst = "RESTA";
    std::vector<std::string> memRecPag;
    std::string labRecEsp;       // tender being entered; empty: entry hidden
    bool EfesAtivo = false;      // payment keys active
    bool teclasLigadas = false;  // the payment-key handler is attached (amount confirmed)
    std::string aviso;           // a notice shown under the customer (balance source)
    enum Resultado { Nenhum, OK, Cancel } resultado = Nenhum;
};

class TPagRecCore {
  public:
    static constexpr int kModo = 5;
    static constexpr int kPassoEspera = 60;

    TPagRecCore(IEcfPag& ecf, IDialogosPag& dlg);

    // On activation: customer search, balance, amount offered. False when no customer
    // was chosen (the screen closes).
    bool Abre();
    // The amount entry lost the focus with this value. False when a credit was refused
    // (the entry shows |B| again and keeps the focus).
    bool ConfirmaValor(Currency valor);
    // A key previewed by the form; true when consumed.
    bool Tecla(int tecla);
    // Enter in the tender value.
    void Enter(Currency valor);
    // Escape in the tender value.
    void EscapeEntrada();

    const TPagRecEstado& Estado() const { return FEst; }
    // The keys that act now, for the strip under the screen.
    std::vector<std::string> TeclasAtivas();
    const TCli& Cliente() const { return aCliente; }
    // The receipt lines for balance B, amount T and the customer's name.
    static std::vector<std::string> Recibo(Currency B, Currency T, const std::string& nome);

  private:
    // The tender keys on offer (F1's list).
    std::vector<std::string> opcoes();
    void limpa();
    void mostraCliente();
    void exibeRec(const std::string& esp);
    void iniciaPagamento();
    void conclui();
    void esperaGaveta();
    Currency B() const { return aCliente.Saldo; }

    IEcfPag& FEcf;
    IDialogosPag& FDlg;
    TCli aCliente;
    TSaldoCliente FSaldo;
    TPagRecEstado FEst;
};
