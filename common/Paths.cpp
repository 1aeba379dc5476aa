#include "common/Paths.h"

#include <cstdlib>
#include <mutex>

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

std::string Dat() { return Raiz() + "/dat/"; }
std::string Bin() { return Raiz() + "/bin/"; }
std::string Log() { return Raiz() + "/log/"; }
std::string Tmp() { return Raiz() + "/tmp/"; }
std::string CFe() { return Raiz() + "/CFe/"; }
std::string NFP() { return Raiz() + "/NFP/"; }
std::string XML() { return Raiz() + "/../XML/"; }

std::string ConfigIni() { return Dat() + "config.ini"; }
std::string TavriDat() { return Dat() + "tavri.dat"; }
std::string TavriIte() { return Dat() + "tavri.ite"; }
std::string CabecDat() { return Dat() + "cabec.dat"; }

}  // namespace Caminhos
