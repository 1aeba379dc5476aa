#pragma once
// Payload hung on list and grid entries (card administrators, card brands,
// cancellation reasons, transactions in the picker). Owned by the control's
// owner and freed with it.
#include <string>

class TGener {
  public:
    TGener() = default;
    TGener(int Int, std::string Str, int int2 = 0, std::string Str2 = {})
        : FIPar(Int), FIPar2(int2), FSPar(std::move(Str)), FSPar2(std::move(Str2)) {}

    int ipar() const { return FIPar; }
    int ipar2() const { return FIPar2; }
    const std::string& spar() const { return FSPar; }
    const std::string& spar2() const { return FSPar2; }
    void ipar(int v) { FIPar = v; }
    void ipar2(int v) { FIPar2 = v; }
    void spar(std::string v) { FSPar = std::move(v); }
    void spar2(std::string v) { FSPar2 = std::move(v); }

  private:
    int FIPar = 0;
    int FIPar2 = 0;
    std::string FSPar;
    std::string FSPar2;
};
