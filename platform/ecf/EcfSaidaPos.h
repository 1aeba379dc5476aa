#pragma once
// The virtual fiscal printer printing on the shop's ESC/POS printer.
#include <memory>

#include "platform/ecf/EcfSaida.h"

namespace zorbal::escpos {
class TPosPrinter;
}

class EcfSaidaPos : public IEcfSaida {
  public:
    // The printer must be configured (model, port, code page, columns); it is
    // activated on the first line if it is not active yet.
    explicit EcfSaidaPos(std::shared_ptr<zorbal::escpos::TPosPrinter> impressora);
    void Linha(const std::string& texto, EcfFormato formato = {}) override;
    void Corta(bool parcial) override;
    void PulsoGaveta() override;
    void Descarrega() override;

  private:
    void ativa();
    std::shared_ptr<zorbal::escpos::TPosPrinter> imp_;
};
