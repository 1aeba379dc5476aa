/*
 * Runs the sale payment dialog modally over an adapter wrapping the given terminal, installs the
 * screen-clearing callback, and returns acceptance plus the three usage flags.
 */
#include "frontend/pagamento/uAbrePagamento.h"

#include "frontend/pagamento/ecf/uEcfPag.h"
#include "frontend/pagamento/uPagVnd.h"

TResultadoPag AbrePagamento(TEcf& ecf, QWidget* pai, int topo, std::function<void()> limpaTela) {
    TEcfPag porta(ecf);
    TfPagVnd f(porta, pai, topo);
    f.Regras().LimpaTelaPrincipal = std::move(limpaTela);
    TResultadoPag r;
    r.ok = f.exec() == QDialog::Accepted;
    r.UsouCrt = f.UsouCrt();
    r.UsouCpf = f.UsouCpf();
    r.UsouCor = f.UsouCor();
    return r;
}
