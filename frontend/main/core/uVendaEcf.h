#pragma once
// The calls of the fiscal core that the main sale screen makes, gathered in one
// place. Each forwards to TEcf; a call the core does not have yet answers the
// failure the screen already handles (see the .cpp), never a success.
#include <string>

#include "common/Currency.h"
#include "fiscal/uEcfResultados.h"

class TEcf;
class TProduto;

class TVendaEcf {
  public:
    explicit TVendaEcf(TEcf& ecf) : FEcf(ecf) {}
    TEcf& ecf() { return FEcf; }

    // ---- sale flow ----------------------------------------------------------------
    // "Livre" when no sale is open.
    std::string Estado();
    // Opens a sale.
    [[nodiscard]] TResAbertura ImpCab(int modo, const std::string& dav);
    // Hands the item lookup's line to the core and registers it.
    [[nodiscard]] TResVenda vender(const TProduto& p);
    // Stores the registered line with its tax data. A line not stored has already been
    // taken off the receipt and the totals by the core (the operator told).
    [[nodiscard]] TResItem SalvarItemNoCupom();
    // Cancels a line of the open sale.
    [[nodiscard]] TResCncIte CncIte(int item);
    [[nodiscard]] TResReImprime ReImprime(int trn, int modo, const std::string& segundaVia);
    void TrocaVendedor(const std::string& cod, const std::string& nom);
    void AbreGav();
    void LimparCupomVenda();
    void SetConsCli(int cli);
    void SetConsCpf(const std::string& v);
    void SetConsNom(const std::string& v);
    void SetConsEnd(const std::string& v);
    void SetConsDoc(const std::string& v);
    void SetPag(Currency v);
    [[nodiscard]] int SwitchDual(int forcado);
    [[nodiscard]] int ConsultDual();
    // True when switched (false: the terminal has no such device and the current one stays).
    [[nodiscard]] bool ToFisc();
    [[nodiscard]] bool ToNFisc();
    // Back to the device current before the last switch (nothing when there was none).
    void ToAntes();
    std::string QualReg();
    [[nodiscard]] int ContarTransacoes(const std::string& tipo);
    [[nodiscard]] int ContingenciaSemEnviar();
    void TransfContingencia();

    // ---- cash operations ------------------------------------------------------------
    // Identifies the operator of the open cash session (nothing stored).
    [[nodiscard]] int IdOper(const std::string& cod, const std::string& nom, int niv);
    // Makes the box current in the fiscal core (its open sale comes back): the box now current.
    [[nodiscard]] int TrocaCaixa(int caixa);
    // The open transaction of a box (0 when none).
    [[nodiscard]] int GetTrn4Cx(int caixa);

  private:
    TEcf& FEcf;
};
