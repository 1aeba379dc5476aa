#pragma once
#include "backoffice/tavri.model.servicos.base.h"

class TModelServicoSistema : public TModelServicoBase,
                             public iModelServicoSistema,
                             public iModelServicoServidor {
  public:
    using TModelServicoBase::TModelServicoBase;
    iModelServicoServidor& getServidor() override { return *this; }
    void getSrvDH(std::string& v) const override { v = FSrvDH; }
    void getSrvVersao(std::string& v) const override { v = FSrvVersao; }
    iModelServico& Servico() override { return *this; }
    bool Servidor() override;

  private:
    std::string FSrvDH, FSrvVersao;
};
