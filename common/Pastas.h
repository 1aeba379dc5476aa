#pragma once
// The folders of one installation root (common/Paths.h has them for the process's root).
#include <string>

// The same folders below a given root (without a trailing slash). Caminhos:: answers
// them for the process's root.
class TPastas {
  public:
    explicit TPastas(std::string raiz);
    const std::string& Raiz() const { return raiz_; }
    std::string Dat() const { return raiz_ + "/dat/"; }
    std::string Bin() const { return raiz_ + "/bin/"; }
    std::string Log() const { return raiz_ + "/log/"; }
    std::string Tmp() const { return raiz_ + "/tmp/"; }
    std::string CFe() const { return raiz_ + "/CFe/"; }
    std::string NFP() const { return raiz_ + "/NFP/"; }
    std::string XML() const { return raiz_ + "/../XML/"; }
    std::string ConfigIni() const { return Dat() + "config.ini"; }
    std::string TavriDat() const { return Dat() + "tavri.dat"; }
    std::string TavriIte() const { return Dat() + "tavri.ite"; }
    std::string CabecDat() const { return Dat() + "cabec.dat"; }

  private:
    std::string raiz_;
};
