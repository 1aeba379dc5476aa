#pragma once
// The main screen's entry to the sale payment screen (F10, mode 2).
//
//   auto r = AbrePagamento(*ecf, this, topo, [this] { limpaLabelsDaVenda(); });
//   if (r.ok) ... r.UsouCrt, r.UsouCpf, r.UsouCor
//
// `topo`: 10 pixels below the salesperson picture (imgVen) when visible, else below the
// terminal picture (imgPDV), in the main screen's coordinates. `limpaTela` empties the
// main screen's description, quantity, unit price, line total, sale total and item count
// once the sale is concluded.
#include <functional>

class QWidget;
class TEcf;

struct TResultadoPag {
    bool ok = false;  // paid, closed and concluded
    bool UsouCrt = false;
    bool UsouCpf = false;
    bool UsouCor = false;
};

TResultadoPag AbrePagamento(TEcf& ecf, QWidget* pai, int topo, std::function<void()> limpaTela);
