#pragma once
// What the payment screens (the sale payment TfPagVnd and the receivables TfPagRec)
// ask of the fiscal core. TEcfPag (frontend/pagamento/ecf) forwards every call to TEcf;
// the rules of the screens only see this port, so they are tested without a device.
//
// Answers as TEcf's (fiscal/uEcfResultados.h), each acted on by the screens; the
// operator has already been told of a failure.
#include <memory>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "common/ports/IOperador.h"
#include "common/uStructs.h"
#include "fiscal/uEcfReceber.h"
#include "fiscal/uEcfResultados.h"
#include "fiscal/uPagVenda.h"

class IEcfPag {
  public:
    virtual ~IEcfPag() = default;

    // The operator port of the fiscal core (its TDependenciasEcf): the screens' rules tell
    // the operator through the same port as the core they drive.
    virtual IOperador& Op() = 0;

    // ---- the sale's running state ---------------------------------------------------
    virtual Currency TotCup() = 0;  // sale total (T)
    virtual Currency TotPag() = 0;  // paid so far, the discount included (P)
    virtual Currency Desconto() = 0;
    virtual std::string DHA() = 0;     // the cash session's opening "yyyymmddhhnnss"
    virtual int Trn() = 0;             // transaction number
    virtual int Cupom() = 0;           // coupon number
    virtual std::string Tip() = 0;     // transaction kind: "V" sale, "R" receivable
    virtual int Pdv() = 0;             // terminal number
    virtual std::string IdCod() = 0;   // operator code
    virtual int IdNiv() = 0;           // operator level
    virtual TIdCons Consumidor() = 0;  // the consumer attached to the sale

    // ---- settings (config.ini, read by IdEcf) ---------------------------------------
    virtual bool TemDin() = 0;
    virtual bool TemChq() = 0;
    virtual bool TemCrt() = 0;
    virtual bool TemTef() = 0;
    virtual bool TemTkt() = 0;
    virtual bool TemCor() = 0;
    virtual std::string CrtObr() = 0;     // "S": card authentication mandatory
    virtual std::string CliPsq() = 0;     // customer search shows the name ("N") or trade name
    virtual std::string PsqCliNum() = 0;  // "CPF": numeric search in the CPF
    virtual bool CPFCliNFP() = 0;
    virtual std::string TipoGaveta() = 0;
    virtual std::string GavVerif() = 0;
    virtual int tmpEsp() = 0;          // steps of 60 ms the change stays on screen
    virtual std::string RecREC() = 0;  // "S": print the receivables receipt
    // True when the fiscal device and the current one are a fiscal printer in the
    // online state 21 (F7 then first re-runs the open sale on it).
    virtual bool PrecisaReImprimirTEF() = 0;

    // ---- operations ---------------------------------------------------------------
    virtual void SetDesc(Currency v) = 0;
    [[nodiscard]] virtual TResIniciaPag IniciaPag(int _MOD_) = 0;
    [[nodiscard]] virtual TResPagar pagar(const std::string& esp, int _MOD_, Currency valor) = 0;
    // A tender stored in cdpag000 first and then handed to the device (pagar); one the
    // device refuses is taken out of the records again. 0 accepted; 1 refused; -1 not
    // stored (the operator told, nothing sent to the device).
    [[nodiscard]] virtual TResRegistraPag RegistraPagamento(const TPagVenda& p, int _MOD_) = 0;
    // The discount ("DSC") and change ("TRC") rows.
    [[nodiscard]] virtual TResGravaPag GravaPagamento(const TPagVenda& p) = 0;
    [[nodiscard]] virtual TResJaPago JaPago(int _MOD_) = 0;
    virtual int AbreGav() = 0;  // always 0
    [[nodiscard]] virtual int VerifGav(int forcado) = 0;
    [[nodiscard]] virtual TResFechamento FechaCupom(int _MOD_) = 0;
    [[nodiscard]] virtual TResConclusao ConcluirVenda() = 0;
    // A card through the card route; the core stores its cdtef000 row. Result -1: refused.
    virtual TRespTEF pagaTEF(Currency valor) = 0;
    // An approved card whose tender was not taken: undone. 0, or -1 (the operator told).
    virtual int DesfazPagamentoTef(const TRespTEF& r) = 0;
    virtual void ReImprimeTEF() = 0;
    // Attach (or, with 0 and empty texts, detach) the consumer.
    virtual void SetConsumidor(int cli, const std::string& nom, const std::string& ender,
                               const std::string& cpf, Currency lim) = 0;

    // ---- receivables (mode 5) -----------------------------------------------------
    virtual void SetTip(const std::string& tip) = 0;
    virtual int LimparCupomVenda() = 0;
    [[nodiscard]] virtual TResAbertura ImpCab(int _MOD_, const std::string& forcado) = 0;
    virtual void SetTot(Currency v) = 0;
    virtual void SetPag(Currency v) = 0;
    [[nodiscard]] virtual int ImpRecibo(const std::vector<std::string>& linhas, const std::string& tipo) = 0;
    // The receivable's writer of the fiscal core (TEcf, uEcf_receber.cpp).
    virtual TSaldoCliente SaldoCliente(int cliente) = 0;
    [[nodiscard]] virtual TResRecebimento RegistraRecebimento(const TPagVenda& p) = 0;
    [[nodiscard]] virtual TResRecebimento ConcluiRecebimento(Currency saldo) = 0;
    [[nodiscard]] virtual TResRecebimento DescartaRecebimento() = 0;
};

using IEcfPagPtr = std::shared_ptr<IEcfPag>;
