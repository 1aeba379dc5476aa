#pragma once
// Connects the main sale screen to the windows it opens: the payment screen
// (F10), the receivables screen (F5), the comanda screen (F8) and the two command menus
// (Alt+F10, Alt+F11).
class TFMain;

void LigaTelas(TFMain& tela);
