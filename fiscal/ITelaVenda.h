#pragma once
// The main sale screen's controls that the fiscal core writes to: the on-screen
// receipt of the open sale (CupVnd), the paper-low picture (SemPap) and the
// device-busy label (LabMen). The main screen implements it over its widgets and
// hands it to TEcf; without one (tests, tools) nothing is shown.
#include <memory>
#include <string>

class ITelaVenda {
  public:
    virtual ~ITelaVenda() = default;

    // The receipt memo.
    virtual void CupVndVisivel(bool visivel) {}
    virtual void CupVndAdiciona(const std::string& linha) {}
    virtual void CupVndLimpa() {}
    // The paper-low picture.
    virtual void SemPapVisivel(bool visivel) {}
    // The device-busy label.
    virtual void LabMenTexto(const std::string& texto) {}
    virtual void LabMenVisivel(bool visivel) {}
    // A text of several lines in a box over the screen, closed by the operator (the SAT's
    // status with trace on).
    virtual void MostraTexto(const std::string& texto) {}
};

using ITelaVendaPtr = std::shared_ptr<ITelaVenda>;
