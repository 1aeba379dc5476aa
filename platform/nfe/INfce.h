#pragma once
// The NFC-e engine as the fiscal core sees it: composing, signing and sending live beside
// this file; the core only holds this interface.
#include <memory>
#include <string>

#include "common/uStructs.h"

// ---- NFC-e ----------------------------------------------------------------------------

struct TNfceParametros {
    std::string envio;  // "LOCAL" or other
    TSATImp imp;        // the printout's ESC/POS printer
    std::string reg;
    TCli emitente;
};

class INfce {
  public:
    virtual ~INfce() = default;
    virtual bool Disponivel() const = 0;
    virtual void Configura(const TNfceParametros& p) = 0;
    virtual const TNfceParametros& Parametros() const = 0;
    // 0 ready, -1 certificate with problems, -2 certificate expired.
    virtual int ConfigCertDig() = 0;
};
using INfcePtr = std::shared_ptr<INfce>;
