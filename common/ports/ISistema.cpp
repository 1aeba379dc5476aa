#include "common/ports/ISistema.h"

#include <mutex>

std::chrono::system_clock::time_point ISistema::Agora() const { return std::chrono::system_clock::now(); }

namespace {
std::mutex g_mutex;
ISistemaPtr& instancia() {
    static ISistemaPtr s = std::make_shared<ISistema>();
    return s;
}
}  // namespace

ISistema& Sistema() {
    std::lock_guard<std::mutex> lk(g_mutex);
    return *instancia();
}

void DefineSistema(ISistemaPtr s) {
    std::lock_guard<std::mutex> lk(g_mutex);
    instancia() = s ? std::move(s) : std::make_shared<ISistema>();
}
