#include "common/ports/IOperador.h"

#include <chrono>
#include <thread>

void IOperador::Espera(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
