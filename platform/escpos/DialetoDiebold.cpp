// Diebold Procomp (IM433/IM453 family): ESC/POS text commands, with the cutter and
// drawer sequences these printers take on the shop's raw path (shared with the
// raw printer's table in platform/rawprint/RawSequences.h):
//   cut       LF DC1
//   drawer    ESC & '0' FF '0'
#include "platform/escpos/DialetoEpson.h"
#include "platform/escpos/EscPosCommands.h"

namespace zorbal::escpos {
namespace {
using namespace cmd;
using bytes::Seq;

inline constexpr char kDieboldDC1 = 0x11;

class TDialetoDiebold final : public TDialetoEpson {
  public:
    TDialetoDiebold() : TDialetoEpson("DIEBOLD") {}
    std::string Corte(bool) const override { return Seq({kLF, kDieboldDC1}); }
    std::string Gaveta(int, int, int) const override { return Seq({kESC, '&', '0', kFF, '0'}); }
};
}  // namespace

std::unique_ptr<IDialetoPos> CriarDialetoDiebold() { return std::make_unique<TDialetoDiebold>(); }

}  // namespace zorbal::escpos
