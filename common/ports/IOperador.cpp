#include "common/ports/IOperador.h"

#include <chrono>
#include <thread>

void IOperador::Espera(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {
class OperadorSilencioso : public IOperador {
  public:
    void ProcessMessages() override {}
    bool KeyIsDown(int) override { return false; }
};
IOperadorPtr& instancia() {
    static IOperadorPtr op = std::make_shared<OperadorSilencioso>();
    return op;
}
}  // namespace

IOperador& Operador() { return *instancia(); }
void DefineOperador(IOperadorPtr op) {
    instancia() = op ? std::move(op) : std::make_shared<OperadorSilencioso>();
}
