#pragma once
// The installation root and its folders.
//
// The root is TAVRI_PDV_ROOT when set, else ~/tavri/pdv. Below it: dat/ (config.ini,
// tavri.dat, tavri.ite, cabec.dat, SCHEMAS), bin/, log/, tmp/, CFe/, NFP/. The
// exported XML lives beside the root, in <root>/../XML.
#include <string>

namespace Caminhos {
// Root folder, without a trailing slash.
std::string Raiz();
// Overrides the root for this process (tests, tools). Empty restores the default.
void DefineRaiz(const std::string& raiz);

std::string Dat();  // <root>/dat/
std::string Bin();  // <root>/bin/
std::string Log();  // <root>/log/
std::string Tmp();  // <root>/tmp/
std::string CFe();  // <root>/CFe/
std::string NFP();  // <root>/NFP/
std::string XML();  // <root>/../XML/

std::string ConfigIni();  // <root>/dat/config.ini
std::string TavriDat();   // <root>/dat/tavri.dat
std::string TavriIte();   // <root>/dat/tavri.ite
std::string CabecDat();   // <root>/dat/cabec.dat
}  // namespace Caminhos
