#include "backoffice/uDMRetaguarda.h"

#include <memory>

#include "backoffice/uDMServicos.h"
#include "store/uDM.h"

namespace {
// The data module passes itself; the balance is asked with its own branch,
// terminal and fiscal-device kind.
class TRetaguardaDM : public IDMRetaguarda {
  public:
    int PegaSaldoCliente(TDM& dm, int cliente, double& saldo) override {
        return ::PegaSaldoCliente(cliente, saldo, dm.fil, dm.ecf, dm.DspFiscal);
    }
    int InitTerm(TDM&, int filial, int terminal, std::string& dataHora) override {
        return ::InitTerm(filial, terminal, dataHora);
    }
    int PegaHoraServ(TDM&, int filial, int terminal) override { return ::PegaHoraServ(filial, terminal); }
};
}  // namespace

void InstalaRetaguardaDM() { DefineRetaguardaDM(std::make_shared<TRetaguardaDM>()); }
