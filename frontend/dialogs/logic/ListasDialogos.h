#pragma once
// What the choosers list: cancellation reasons, the transactions of a cash
// session, the lines of one transaction, the sales people. Each reads through
// the entity or the data module and answers plain rows.
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/uStructs.h"
#include "entities/tavri.controller.entity.Cupons.h"
#include "entities/tavri.controller.entity.Motivos.h"

// ---- cancellation reasons (TfConfCncCup) -----------------------------------
struct TMotivoLista {
    int cod = 0;
    std::string dsc;
};
inline constexpr const char* kMotivoFixo = "CANCELAMENTO DE CUPOM APROVADO";

struct TMotivosCnc {
    std::vector<TMotivoLista> itens;
    bool escolher = false;  // false: the single fixed entry, the list disabled
};
// The reasons marked for cancellation when the caller asks for one
// (pedirMotivo "S") and there are any; otherwise the fixed entry, code 0. A
// failed read counts as no rows.
TMotivosCnc MotivosCancelamento(iControllerEntityMotivos& motivos, const std::string& pedirMotivo);

// ---- transactions of a session (TfPsqRmp) ------------------------------------
struct TLinhaTrn {
    int trn = 0;
    std::string sta;  // PagSta
    std::string hor;  // PagHor "hh:nn:ss"
    std::string nom;  // PagNom
    Currency tot;     // PagTot
};
// One row per transaction, in the listing's order; empty on any error.
std::vector<TLinhaTrn> ListaTransacoes(iControllerEntityCupons& cup, const std::string& dha,
                                       const std::string& modEcf, const std::string& operacao);

// ---- lines of a transaction (TEscDev) ------------------------------------------
struct TLinhaItem {
    int seq = 0;       // CupSeq
    double qtd = 0;    // CupQtd
    std::string und;   // CupUnd
    std::string dsc;   // CupDsc
    std::string dsd;   // CupDsd, when the listing has it
    Currency vnd;      // CupVnd
    Currency tot;      // CupTot
    bool dev = false;  // CupDev "S": already cancelled
};
std::vector<TLinhaItem> ListaItens(iControllerEntityCupons& cup, int pdv, const std::string& dha, int trn);

// ---- sales people (TFTrcVen) -----------------------------------------------------
// Reopens the data module's qrVen and answers its rows (UsuCod, UsuNom).
std::vector<TIdOper> ListaVendedores();
