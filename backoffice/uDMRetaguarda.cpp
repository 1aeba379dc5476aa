#include "backoffice/uDMRetaguarda.h"

#include <memory>

#include "backoffice/uDMServicos.h"
#include "store/uDM.h"

namespace {
// The data module passes itself; the balance is asked with its own branch,
// terminal and fiscal-device kind.
class TRetaguardaDM : public IDMRetaguarda {
  public:
    TRetaguardaDM(ISistema& sistema, TPastas pastas) : FSistema(sistema), FPastas(std::move(pastas)) {}
    int PegaSaldoCliente(TDM& dm, int cliente, double& saldo) override {
        std::string erro;
        const int r = ::PegaSaldoCliente(cliente, saldo, dm.fil, dm.ecf, dm.DspFiscal, FSistema, &erro);
        // No token: the caller tells the operator there is no communication; the log keeps why.
        if (r < 0)
            dm.GravaLog("saldo do cliente " + std::to_string(cliente) + " sem acesso à retaguarda: " + erro);
        return r;
    }
    int InitTerm(TDM&, int filial, int terminal, std::string& dataHora) override {
        return ::InitTerm(filial, terminal, dataHora);
    }
    int PegaHoraServ(TDM&, int filial, int terminal) override {
        return ::PegaHoraServ(filial, terminal, FSistema, FPastas);
    }

  private:
    ISistema& FSistema;
    TPastas FPastas;
};
}  // namespace

void InstalaRetaguardaDM(ISistema& sistema, TPastas pastas) {
    DefineRetaguardaDM(std::make_shared<TRetaguardaDM>(sistema, std::move(pastas)));
}
