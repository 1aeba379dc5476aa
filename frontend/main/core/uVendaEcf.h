#pragma once
// The calls of the fiscal core that the main sale screen makes, gathered in one
// place. Each forwards to TEcf; a call the core does not have yet answers the
// failure the screen already handles (see the .cpp), never a success.
#include <string>

#include "common/Currency.h"

class TEcf;
class TProduto;

class TVendaEcf {
public:
    explicit TVendaEcf(TEcf& ecf) : FEcf(ecf) {}
    TEcf& ecf() { return FEcf; }

    // ---- sale flow ----------------------------------------------------------------
    // "Livre" when no sale is open.
    std::string Estado();
    // Opens a sale: 0, 1 on failure.
    int ImpCab(int modo, const std::string& dav);
    // Hands the item lookup's line to the core and registers it: 1 when registered.
    int vender(const TProduto& p);
    // Stores the registered line with its tax data: 1 asks for another try.
    int SalvarItemNoCupom();
    // Cancels a line of the open sale: 0 when cancelled.
    int CncIte(int item);
    int ReImprime(int trn, int modo, const std::string& segundaVia);
    void TrocaVendedor(const std::string& cod, const std::string& nom);
    void AbreGav();
    void LimparCupomVenda();
    void SetConsCli(int cli);
    void SetConsCpf(const std::string& v);
    void SetConsNom(const std::string& v);
    void SetConsEnd(const std::string& v);
    void SetConsDoc(const std::string& v);
    void SetPag(Currency v);
    int SwitchDual(int forcado);
    int ConsultDual();
    void ToFisc();
    void ToNFisc();
    void ToAntes();
    std::string QualReg();
    int ContarTransacoes(const std::string& tipo);
    int ContingenciaSemEnviar();
    void TransfContingencia();

    // ---- cash operations ------------------------------------------------------------
    // Identifies the operator of the open cash session (nothing stored).
    int IdOper(const std::string& cod, const std::string& nom, int niv);
    // Makes the box current in the fiscal core.
    int TrocaCaixa(int caixa);
    // The open transaction of a box (0 when none).
    int GetTrn4Cx(int caixa);

private:
    TEcf& FEcf;
};
