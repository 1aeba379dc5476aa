#pragma once
// The operator port on the Qt screens. Status texts go to whichever window
// shows them (the splash at start-up); dialogs are added by the screens.
#include <functional>
#include <string>

#include "common/ports/IOperador.h"

class TOperadorQt : public IOperador {
public:
    std::function<void(const std::string&)> aoStatus;
    std::function<void()> aoErro;

    void Status(const std::string& texto) override;
    void MostraErro() override;
    void ProcessMessages() override;
    bool KeyIsDown(int tecla) override;
    void Espera(int ms) override;
};
