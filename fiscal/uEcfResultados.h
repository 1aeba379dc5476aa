#pragma once
// The answers of the sale-flow operations of TEcf, one type per operation.
//
// The numbers are the terminal's own (they are what the operations have always answered
// and what logs and older callers know), but the operations grew three conventions over
// the years: `vender` answers 1 when done, `ImpCab` and `SalvarItemNoCupom` 0, `JaPago` 1
// when paid. A bare int let a caller test the wrong one (`ImpCab(...) == 1` let a refused
// opening through). Each operation now answers its own enum, marked [[nodiscard]] where it
// is declared, so the compiler refuses a comparison with the wrong convention and warns on
// an answer dropped.
//
// Header only and free of every other unit: the screen cores' ports (IEcfPag) use the
// same types without linking the fiscal core.

// ImpCab: opening a sale (or a receivable in mode 5).
enum class TResAbertura : int {
    Aberta = 0,       // header stored, transaction number taken (or mode 99: nothing to store)
    ErroDevice = 1,   // the device refused to open the coupon (operator told)
    NaoGravada = -1,  // the header was not stored; nothing left open on the device
};

// vender: ringing up the current line.
enum class TResVenda : int {
    Recusada = 0,    // quantity, price or total zero, or the device refused (operator told)
    Registrada = 1,  // on the device and in the running totals
};

// SalvarItemNoCupom: storing the line just rung up.
enum class TResItem : int {
    Gravado = 0,
    NaoGravado = -1,  // not stored: the line was taken off the device and the totals again
};

// CncIte: cancelling a line of the open sale.
enum class TResCncIte : int {
    Cancelado = 0,
    NaoCancelado = 1,  // no such line, the device refused, or the store refused
};

// IniciaPag: entering the payment phase.
enum class TResIniciaPag : int {
    Iniciado = 0,
    ErroDevice = 1,
};

// pagar: one tender on the device and in the paid total.
enum class TResPagar : int {
    Aceito = 0,
    Recusado = 1,  // refused or unknown to the device; nothing counted
};

// JaPago: is the sale paid?
enum class TResJaPago : int {
    Falta = 0,  // something still due
    Pago = 1,   // paid; the change is in UltTrc
};

// GravaPagamento: one payment row (also the discount "DSC" and change "TRC" rows).
enum class TResGravaPag : int {
    Gravado = 0,
    NaoGravado = -1,  // operator told
};

// RegistraPagamento: a tender stored, then handed to the device.
enum class TResRegistraPag : int {
    Aceito = 0,
    Recusado = 1,     // the device refused it; its row was taken out again
    NaoGravado = -1,  // not stored (operator told); the device never saw it
};

// FechaCupom: closing the coupon.
enum class TResFechamento : int {
    Fechado = 0,
    NaoFechado = 1,  // header totals not stored, or the device failed to close (operator told)
};

// ConcluirVenda: concluding the sale in the records.
enum class TResConclusao : int {
    Concluida = 0,
    NaoGravada = -1,  // the transaction was rolled back (operator told)
};

// ReImprime: replaying a stored sale (reprint, second copy, fiscal document).
enum class TResReImprime : int {
    Feito = 0,        // done, or nothing to do (cancelled, zero, already printed)
    NaoEmitido = -1,  // the document or the replay did not go through
};

// LigaComanda: the link between an imported comanda and the open sale.
enum class TResLigaComanda : int {
    Ligada = 0,
    SemVenda = 1,     // no sale open on the current box: nothing to link to
    JaLigada = 2,     // the comanda is already in this sale: not linked (nor rung up) again
    NaoGravada = -1,  // the row was not stored (operator told)
};

// The number an answer has always had, for logs and messages.
template <typename E>
constexpr int CodigoResultado(E e) {
    return static_cast<int>(e);
}
