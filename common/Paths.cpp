#include "common/Paths.h"

#include <cstdlib>
#include <mutex>

#include "common/Pastas.h"

namespace {
std::mutex g_mutex;
std::string g_raiz;

std::string semBarraFinal(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}
}  // namespace

namespace Caminhos {

std::string Raiz() {
    std::lock_guard<std::mutex> lk(g_mutex);
    if (!g_raiz.empty()) return g_raiz;
    if (const char* env = std::getenv("TAVRI_PDV_ROOT"); env && *env) return semBarraFinal(env);
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/tavri/pdv";
}

void DefineRaiz(const std::string& raiz) {
    std::lock_guard<std::mutex> lk(g_mutex);
    g_raiz = raiz.empty() ? std::string() : semBarraFinal(raiz);
}

std::string Dat() { return TPastas(Raiz()).Dat(); }
std::string Bin() { return TPastas(Raiz()).Bin(); }
std::string Log() { return TPastas(Raiz()).Log(); }
std::string Tmp() { return TPastas(Raiz()).Tmp(); }
std::string CFe() { return TPastas(Raiz()).CFe(); }
std::string NFP() { return TPastas(Raiz()).NFP(); }
std::string XML() { return TPastas(Raiz()).XML(); }

std::string ConfigIni() { return TPastas(Raiz()).ConfigIni(); }
std::string TavriDat() { return TPastas(Raiz()).TavriDat(); }
std::string TavriIte() { return TPastas(Raiz()).TavriIte(); }
std::string CabecDat() { return TPastas(Raiz()).CabecDat(); }

}  // namespace Caminhos

TPastas::TPastas(std::string raiz) : raiz_(semBarraFinal(std::move(raiz))) {}
