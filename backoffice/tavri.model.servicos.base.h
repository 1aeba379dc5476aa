#pragma once
// The call pattern shared by every service object.
#include <functional>
#include <string>

#include "backoffice/tavri.model.conexao.servicos.interfaces.h"
#include "backoffice/tavri.model.servicos.interfaces.h"

// Removes one double quote at the start and one at the end, where present.
std::string UnquotedStr(const std::string& s);

class TModelServicoBase : public iModelServico {
  public:
    explicit TModelServicoBase(iModelServicoComponentPtr servico) : FServico(std::move(servico)) {}

    void Native(std::string& v) const override { v = FNative; }
    void Erro(std::string& v) const override { v = FErro; }
    void lista(std::string& v) const override { v.clear(); }
    bool Executou() const override { return FExecutou; }

  protected:
    using Preenche = std::function<void(rest::TDWParams&)>;
    // Steps 2 to 8 of the pattern; returns FExecutou. `prepara` sets the
    // in-parameters (and sinks), `le` reads the out-parameters after success.
    bool Chama(const std::string& evento, const std::string& flag, int timeoutMs, const Preenche& prepara,
               const Preenche& le);

    iModelServicoComponentPtr FServico;
    bool FExecutou = false;
    std::string FNative;
    std::string FErro;
};
