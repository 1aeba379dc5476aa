/*
 * Declares the adapter that lets the payment screen drive a TEcf through the IEcfPag interface,
 * overriding the interface's methods one for one. It holds only a reference to the terminal, so
 * the TEcf must outlive the adapter. In AbrePagamento both live for the length of one dialog.
 */
#pragma once
// IEcfPag over the terminal's TEcf: every call forwards. The card route (pagaTEF) is
// not in the fiscal core yet: it answers failure after telling the operator.
#include "frontend/pagamento/core/IEcfPag.h"

// A forward declaration suffices because only a reference is stored; the full type is needed only
// where the calls are made.
class TEcf;

class TEcfPag : public IEcfPag {
  public:
    // Explicit, so a TEcf never converts into an adapter implicitly; it only binds the reference.
    explicit TEcfPag(TEcf& ecf) : F(ecf) {}
    IOperador& Op() override;

    Currency TotCup() override;
    Currency TotPag() override;
    Currency Desconto() override;
    std::string DHA() override;
    int Trn() override;
    int Cupom() override;
    std::string Tip() override;
    int Pdv() override;
    std::string IdCod() override;
    int IdNiv() override;
    TIdCons Consumidor() override;
    bool TemDin() override;
    bool TemChq() override;
    bool TemCrt() override;
    bool TemTef() override;
    bool TemTkt() override;
    bool TemCor() override;
    std::string CrtObr() override;
    std::string CliPsq() override;
    std::string PsqCliNum() override;
    bool CPFCliNFP() override;
    std::string TipoGaveta() override;
    std::string GavVerif() override;
    int tmpEsp() override;
    std::string RecREC() override;
    bool PrecisaReImprimirTEF() override;
    void SetDesc(Currency v) override;
    TResIniciaPag IniciaPag(int m) override;
    // The parameter order here is the interface's (tender, mode, amount); the implementation
    // reorders the parameters for the terminal.
    TResPagar pagar(const std::string& esp, int m, Currency v) override;
    TResRegistraPag RegistraPagamento(const TPagVenda& p, int m) override;
    TResGravaPag GravaPagamento(const TPagVenda& p) override;
    TResJaPago JaPago(int m) override;
    int AbreGav() override;
    int VerifGav(int f) override;
    TResFechamento FechaCupom(int m) override;
    TResConclusao ConcluirVenda() override;
    TRespTEF pagaTEF(Currency v) override;
    int DesfazPagamentoTef(const TRespTEF& r) override;
    void ReImprimeTEF() override;
    void SetConsumidor(int cli, const std::string& nom, const std::string& ender, const std::string& cpf,
                       Currency lim) override;
    void SetTip(const std::string& t) override;
    int LimparCupomVenda() override;
    TResAbertura ImpCab(int m, const std::string& f) override;
    void SetTot(Currency v) override;
    void SetPag(Currency v) override;
    int ImpRecibo(const std::vector<std::string>& l, const std::string& t) override;
    TSaldoCliente SaldoCliente(int cliente) override;
    TResRecebimento RegistraRecebimento(const TPagVenda& p) override;
    TResRecebimento ConcluiRecebimento(Currency saldo) override;
    TResRecebimento DescartaRecebimento() override;

  private:
    // Non-owning reference bound once in the constructor; because of it the adapter cannot be
    // reassigned by copy.
    TEcf& F;
};
